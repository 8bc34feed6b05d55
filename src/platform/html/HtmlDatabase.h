// The page table reader: the stand-in for the database engine's HTML import. It opens a
// downloaded page and offers its HTML tables by position (from 0, in the order of their start
// tags), each with its column headings and its rows, through a record set that gives them one
// by one or all at once.
//
// Everything is read when the page is opened: the database holds the tables, not the file, so
// an update that rewrites or deletes an open page does not disturb a reader of it. A database,
// its record sets and their row arrays share the table data; each may outlive the others.
//
// Failures are DaoError values carrying the engine's numbers (see DaoError below). A page that
// cannot be read as tables is a failure at open; any page that can be opened is read in full,
// however broken its markup.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct DaoError : std::runtime_error {
  static constexpr int SubscriptOutOfRange = 9;   // a row array indexed past its columns or rows
  static constexpr int FileNotFound = 53;         // for readers that open a page file as a file
  static constexpr int ObjectNotFound = 3011;     // no such page file, or no table of that name
  static constexpr int NoCurrentRecord = 3021;    // a record set read or moved at its end
  static constexpr int ItemNotFound = 3265;       // a table or field position past the last one
  static constexpr int BadTableFormat = 3274;     // the file is not a page that can be read
  static constexpr int ObjectClosed = 3420;       // a record set used after Close

  DaoError(int number, const std::string& message) : std::runtime_error(message), number(number) {}
  int number;
};

// One cell: its text (UTF-8), or nullopt for a cell that is empty on the page.
using Cell = std::optional<std::string>;

struct HtmlTable {
  std::string name;                         // unique within the page, compared without case
  std::vector<std::string> headings;        // one per field; unique within the table
  std::vector<std::vector<Cell>> rows;      // the records; each has headings.size() cells
};

// Rows taken at once from a record set, indexed (column, row), both from 0.
class Rows {
 public:
  Rows() = default;
  int columns() const { return columns_; }
  int rows() const { return count_; }
  const Cell& at(int col, int row) const;  // DaoError 9 past either bound

 private:
  friend class RecordSet;
  Rows(std::shared_ptr<const HtmlTable> table, int first, int count)
      : table_(std::move(table)), first_(first), count_(count),
        columns_(table_ ? int(table_->headings.size()) : 0) {}
  std::shared_ptr<const HtmlTable> table_;
  int first_ = 0, count_ = 0, columns_ = 0;
};

// The records of one table, with a current position. It opens on the first record (at its end
// when the table has none). A default-made record set is closed.
class RecordSet {
 public:
  RecordSet() = default;
  int RecordCount() const;
  int FieldCount() const;
  std::string SourceField(int c) const;  // the heading of field c; 3265 past the last field
  // Field c of the current record: 3265 past the last field, 3021 when there is no current
  // record (at the end).
  Cell Value(int c) const;
  void MoveFirst();                      // never fails; at the end at once for an empty table
  void MoveNext();                       // 3021 when already at the end
  bool Eof() const;
  // The next n records from the current position (fewer at the end, none for n <= 0 or at the
  // end); the position moves past them.
  Rows GetRows(int n);
  void Close();                          // every later use fails with 3420

 private:
  friend class HtmlDatabase;
  explicit RecordSet(std::shared_ptr<const HtmlTable> table) : table_(std::move(table)) {}
  const HtmlTable& table() const;
  std::shared_ptr<const HtmlTable> table_;
  int position_ = 0;
};

class HtmlDatabase {
 public:
  // Reads the whole page file. 3011 when the file is missing or cannot be read, 3274 when it
  // is not a page (see fromBytes).
  static std::shared_ptr<HtmlDatabase> open(const std::string& path);
  // The same reading for page bytes in memory. 3274 for bytes that are empty, hold a NUL
  // character, have no tag at all or exceed the largest page read (256 MiB).
  static std::shared_ptr<HtmlDatabase> fromBytes(std::string_view bytes);

  int tableCount() const { return int(tables_.size()); }
  const HtmlTable& tableDef(int position) const;               // 3265 past the last table
  RecordSet openRecordset(const std::string& name) const;      // 3011 for an unknown name

  // The character set the page was read in ("utf-8", "windows-1252", ...).
  const std::string& encoding() const { return encoding_; }
  // True when the page nested deeper than the reader follows, so that its rest was not read.
  bool truncated() const { return truncated_; }

 private:
  HtmlDatabase() = default;
  std::vector<std::shared_ptr<const HtmlTable>> tables_;
  std::unordered_map<std::string, int> byName_;  // folded name -> position
  std::string encoding_;
  bool truncated_ = false;
};

}  // namespace platform
