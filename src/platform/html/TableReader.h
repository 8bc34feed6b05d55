// The page reader's pass over the markup: one run of libxml2's HTML parser over the page text,
// collecting every table's rows and cells as the parser reports its elements.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/HtmlDatabase.h"

namespace platform::html {

// A table as the page gives it, before its fields are named.
struct RawTable {
  std::vector<Cell> headings;           // the cells of its first row, as plain text
  std::vector<std::vector<Cell>> rows;  // the further rows, each as long as the page has it
  size_t fieldCount = 0;                // the most cells in any row, the first included
  std::string caption;                  // the text of its caption, empty without one
};

struct RawPage {
  std::vector<RawTable> tables;  // in the order of their start tags
  std::string title;             // the text of the page's first title element
  bool truncated = false;        // the page nested deeper than kMaxDepth
};

// How deep the reader follows the page's elements. A page that nests deeper is read up to the
// element that would go past this depth, and no further: its tables up to there are complete,
// those still open end there. (The parser's own work per end tag grows with the depth, so the
// depth is what keeps a hostile page from taking unbounded time.) Four times the depth at
// which libxml2 gives up when it builds a tree, and twice what a browser builds.
constexpr size_t kMaxDepth = 1024;

// The most attributes a start tag keeps; later ones are dropped before parsing (the parser
// compares each attribute with all earlier ones of its tag).
constexpr size_t kMaxAttributes = 100;

// True when the text holds at least one tag: "<" followed by a letter, "/", "!" or "?".
bool HasTag(std::string_view text);

// Reads the tables of a page given as valid UTF-8 without NUL characters.
RawPage ReadTables(std::string_view utf8);

// The page text as the parser is given it: every start tag cut to its first kMaxAttributes
// attributes, and the entity references of its text that browsers read but the parser would
// not ("&nbsp" without its ";", "&AMP;") spelled out in full. `text` itself when nothing
// changes (the usual case), else a view of `storage`.
std::string_view PrepareMarkup(std::string_view text, std::string& storage);

}  // namespace platform::html
