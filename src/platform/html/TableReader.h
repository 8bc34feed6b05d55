// The page reader's pass over the markup: the page read as a browser reads it (WHATWG
// tokenization and tree construction, without the tree), collecting every table's rows and
// cells as its elements open and close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/HtmlDatabase.h"

namespace platform::html {

// A table as the page gives it, before its fields are named: where its texts stand in the
// page's lists, which hold every table's, one table after the other.
struct RawTable {
  uint32_t firstHeading = 0, headingCount = 0;  // its first row's cells, as plain text, in headings
  uint32_t firstCell = 0;                       // its further rows' cells, from here in cells
  uint32_t firstRow = 0, rowCount = 0;          // where each of those rows ends, in rowEnds
  uint32_t fieldCount = 0;                      // the most cells in any row, the first included
  uint32_t caption = UINT32_MAX;                // its caption's text in captions; none without one
};

// The tables of a page in the order of their start tags. A table that holds nothing (one placed
// beside the deepest element, past the depth the tree allows, or one closed without rows or
// caption) is counted, by runs, instead of kept, so that a page of millions of them keeps a few
// bytes for them.
class RawTables {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const RawTable& operator[](size_t t) const {
    if (empty_.empty() || t < empty_.front().first) return records_[t];
    return lookUp(t);
  }
  // A table that may hold rows: its record, which stays where it is while more are added.
  RawTable& add() {
    ++size_;
    return records_.emplace_back();
  }
  void addEmpty();
  // True when r is the record of the page's last table so far.
  bool isLast(const RawTable& r) const {
    return !records_.empty() && &r == &records_.back() &&
           (empty_.empty() || size_t(empty_.back().first) + empty_.back().length < size_);
  }
  // The last table, which has a record, holds nothing after all: it is only counted.
  void emptyLast() {
    records_.pop_back();
    --size_;
    addEmpty();
  }

 private:
  const RawTable& lookUp(size_t t) const;
  struct Run {
    uint32_t first, length;  // tables first to first + length - 1 hold nothing
    uint32_t before;         // how many hold nothing before it
  };
  std::deque<RawTable> records_;  // grown in blocks, never copied
  std::vector<Run> empty_;
  size_t size_ = 0;
};

struct RawPage {
  RawTables tables;
  TextList headings, cells, captions;
  std::vector<uint32_t> rowEnds;  // where each row ends in `cells`
  std::string title;              // the text of the page's first title element
};

// True when the text holds at least one tag: "<" followed by a letter, "/", "!" or "?".
bool HasTag(std::string_view text);

// Reads the tables of a page given as valid UTF-8. NUL characters are read as a browser reads
// them: dropped from text between tags, U+FFFD in attribute values, titles and the like.
RawPage ReadTables(std::string_view utf8);

}  // namespace platform::html
