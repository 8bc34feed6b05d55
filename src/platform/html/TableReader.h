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
  TextList headings;              // the cells of its first row, as plain text
  TextList cells;                 // the further rows' cells, one row after the other
  std::vector<uint32_t> rowEnds;  // where each of those rows ends in `cells`
  size_t fieldCount = 0;          // the most cells in any row, the first included
  std::string caption;            // the text of its caption, empty without one
};

struct RawPage {
  std::vector<RawTable> tables;  // in the order of their start tags
  std::string title;             // the text of the page's first title element
  bool truncated = false;        // the page nested deeper than kMaxDepth
};

// How deep the reader follows the page's elements. A page that nests deeper is read up to the
// element that would go past this depth, and no further: its tables up to there are complete,
// those still open end there. The parser looks for an end tag's element through every element
// open, so the depth bounds its work for each end tag that stays stray after the filtering of
// PrepareMarkup. The depth at which libxml2 gives up when it builds a tree.
constexpr size_t kMaxDepth = 256;

// The most attributes a start tag keeps; later ones are dropped before parsing (the parser
// compares each attribute with all earlier ones of its tag).
constexpr size_t kMaxAttributes = 100;

// True when the text holds at least one tag: "<" followed by a letter, "/", "!" or "?".
bool HasTag(std::string_view text);

// True when the parser reads "&name;" as a character of its own.
bool ParserKnowsEntity(std::string_view name);

// Reads the tables of a page given as valid UTF-8 without NUL characters.
RawPage ReadTables(std::string_view utf8);

// The page text as the parser is given it: every start tag cut to its first kMaxAttributes
// attributes, the entity references of its text that browsers read but the parser would not
// ("&nbsp" without its ";", "&AMP;") spelled out in full, and end tags that can close no open
// element left out. `text` itself when nothing changes (the usual case), else a view of
// `storage`. With `plaintextAt`, a plaintext start tag ends the markup: the text after it,
// from *plaintextAt (npos without one), is that element's text and no markup.
std::string_view PrepareMarkup(std::string_view text, std::string& storage, size_t* plaintextAt = nullptr);

}  // namespace platform::html
