// The page table reader: the stand-in for the database engine's HTML import. It opens a
// downloaded page and offers its HTML tables by position, each with its column headings and its
// records, through a record set that gives them one by one or all at once.
//
// How a page reads as tables:
// - Tables are numbered from 0 by the position of their start tags in the page, nested tables
//   included, the outer one before those inside it.
// - The markup is placed as a browser places it (the WHATWG parsing rules): a table's rows
//   are its own tr elements, not those of a nested table; cells that stand in the table outside
//   any tr form a row of their own; text and elements written in a table outside its cells go
//   before it, into whatever holds the table. A row without cells is no row. Past an element
//   depth of 512 a new element is placed beside the deepest one, as Chromium places it.
// - The first row gives the headings, whether its cells are th or td; every further row is a
//   record. The field count is the largest number of cells in any row; cells are taken by
//   position (colspan and rowspan are not expanded), and the fields past a short row's end
//   read as nulls (the row itself is kept as long as it is, so a page's size bounds its
//   memory whatever the shape of its tables).
// - What a template holds is no part of the page, and whatever follows a plaintext start tag
//   is that element's text, markup and all. title, textarea, xmp, iframe, noembed, noframes,
//   style, script and comments hold text, never tables. Inside svg and math, tables, rows,
//   cells and links are theirs and not the page's (an svg a with an href is a link), except in
//   their HTML integration points (svg foreignObject, desc and title; MathML mi, mo, mn, ms,
//   mtext and an annotation-xml of an HTML encoding), and an HTML start tag such as p, div,
//   table or b ends them.
// - NUL characters are dropped from text; in attribute values and titles they are U+FFFD.
// - A cell's text is its text less nested tables, scripts, styles and comments, with entities
//   decoded; a br and the start and end of a block element separate words; every run of white
//   space (no-break spaces included) is one blank, and there is none at either end. A cell
//   with no text and no link is null, never an empty text.
// - A cell holding a link (the first a element with an href) arrives as its text, "#", the
//   href as the page gives it (entities decoded, white space trimmed, not resolved) and "#";
//   a link without text gives "#address#". A heading is the cell's text alone.
// - A heading the table already has (compared without case) gets one character appended: the
//   first of "1" to "9", then "A" to "Z", that is free. An empty heading, or one missing from a
//   short first row, is "F" and the field's number from 1.
// - A table is named by its caption, else by the page's title, else "Table" and its position
//   from 1; a name that an earlier table already has gets the position from 1 appended.
// - The page's bytes are read in the character set of its byte-order mark, else of its meta
//   charset, else as UTF-8 when they are valid UTF-8, else as windows-1252. All text comes out
//   as UTF-8.
//
// Everything is read when the page is opened: the database holds the tables, not the file, so
// an update that rewrites or deletes an open page does not disturb a reader of it. A database,
// its record sets and their row arrays share the table data; each may outlive the others.
//
// Any page that can be opened is read, however broken its markup, as a browser reads it (one
// without scripts: what a noscript element holds is read as markup). Failures are DaoError
// values carrying the engine's numbers (see DaoError below).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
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

// Texts kept end to end in one buffer, each found by where it ends: a few bytes for every
// text, however many there are. A text is never empty; an empty entry stands for no text.
class TextList {
 public:
  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view view(size_t i) const {
    size_t from = i ? ends_[i - 1] : 0;
    return std::string_view(chars_).substr(from, ends_[i] - from);
  }
  Cell cell(size_t i) const {
    std::string_view v = view(i);
    return v.empty() ? Cell() : Cell(std::string(v));
  }
  // Adds a text; an empty one (or one that would take the list past 4 GiB) adds an entry
  // without text.
  void add(std::string_view text) {
    if (text.size() <= UINT32_MAX - chars_.size()) chars_.append(text);
    ends_.push_back(uint32_t(chars_.size()));
  }
  // Adds every text of another list.
  void append(const TextList& other) {
    const size_t base = chars_.size();
    if (other.chars_.size() > UINT32_MAX - base) {
      for (size_t i = 0; i < other.size(); ++i) add(other.view(i));
      return;
    }
    chars_.append(other.chars_);
    for (uint32_t e : other.ends_) ends_.push_back(uint32_t(base + e));
  }
  void clear() {
    chars_.clear();
    ends_.clear();
  }
  // Gives back what growing left unused, where that is worth a copy.
  void shrink() {
    constexpr size_t kWorthIt = 4096;
    if (chars_.capacity() - chars_.size() > kWorthIt) chars_.shrink_to_fit();
    if ((ends_.capacity() - ends_.size()) * sizeof(uint32_t) > kWorthIt) ends_.shrink_to_fit();
  }

 private:
  std::string chars_;
  std::vector<uint32_t> ends_;
};

// Every table of a page, shared by its database, record sets and row arrays: all tables'
// texts in page-wide lists, a few numbers for each table.
struct PageTables;

// The names of a table's fields, by position: each made when asked for, from the field's
// heading and what it needed to be unique.
class FieldNames {
 public:
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string operator[](size_t c) const;

 private:
  friend class HtmlDatabase;
  const PageTables* page_ = nullptr;
  uint32_t table_ = 0, count_ = 0;
};

// A table: its records are kept as the page gives them, each as long as it stands there; a
// field past a record's end reads as null, as an empty cell does.
struct HtmlTable {
  std::string name;     // unique within the page, compared without case
  FieldNames headings;  // one per field; unique within the table

  size_t rowCount() const { return rows_; }
  // Cell c of record r (both within bounds of rowCount() and headings.size()).
  Cell cell(size_t r, size_t c) const;
  // Its text without a copy, for as long as the table lives; empty for a null cell.
  std::string_view text(size_t r, size_t c) const;

 private:
  friend class HtmlDatabase;
  std::shared_ptr<const PageTables> page_;
  uint32_t table_ = 0, rows_ = 0;
};

// Rows taken at once from a record set, indexed (column, row), both from 0.
class Rows {
 public:
  Rows() = default;
  int columns() const { return columns_; }
  int rows() const { return count_; }
  Cell at(int col, int row) const;  // DaoError 9 past either bound
  // The text of that cell without a copy, for as long as the rows live; empty for a null
  // cell. DaoError 9 past either bound.
  std::string_view text(int col, int row) const;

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
  // The same reading for page bytes in memory. 3274 for bytes that are empty, have no tag at
  // all or exceed the largest page read (256 MiB).
  static std::shared_ptr<HtmlDatabase> fromBytes(std::string_view bytes);

  int tableCount() const;
  const HtmlTable& tableDef(int position) const;               // 3265 past the last table
  RecordSet openRecordset(const std::string& name) const;      // 3011 for an unknown name

  // The character set the page was read in ("utf-8", "windows-1252", ...).
  const std::string& encoding() const { return encoding_; }

 private:
  HtmlDatabase() = default;
  std::shared_ptr<const HtmlTable> table(int position) const;
  std::shared_ptr<PageTables> page_;
  std::string encoding_;
  // The tables asked for so far, made when first asked for.
  mutable std::mutex made_mutex_;
  mutable std::unordered_map<int, std::shared_ptr<const HtmlTable>> made_;
};

}  // namespace platform
