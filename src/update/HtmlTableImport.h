// The program's way into a downloaded page's tables: every task and view that reads a page
// opens it here and walks its tables through the page table reader.
//
// Tables are numbered from 0 in the order their start tags stand in the page, nested tables
// included (the outer one first). A table's first row gives the headings, every further row is
// a record; a cell that is empty on the page is null; a cell holding a link is a "link cell":
// its text, "#", the link's address as the page gives it, "#".
//
// Failures are platform::DaoError with these numbers, which the callers map:
//   3011 ObjectNotFound  no such page file, or no table of that name
//   3265 ItemNotFound    no table at that position, or no field at that position
//   3274 BadTableFormat  the file is not a page that can be read as tables
//   9    SubscriptOutOfRange  a row array indexed past its columns or rows
// (53 FileNotFound belongs to the readers that open a page as a plain file.)
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/html/HtmlDatabase.h"

// Opens the page file at fullPath, reading it whole; the file may be changed or deleted while
// the database is held. Any file name and extension will do.
std::shared_ptr<platform::HtmlDatabase> HtmlTableImport(const std::string& fullPath);
// The same reading of a page's bytes in memory (a page just fetched, before it is on disk).
std::shared_ptr<platform::HtmlDatabase> HtmlTableImportBytes(std::string_view bytes);

// A cell as text: a null cell is the empty text.
std::string CellText(const platform::Cell& cell);

struct LinkParts {
  std::string text;     // the shown text: everything before the first "#"
  std::string address;  // what follows that "#", less the last character (the closing "#")
};

// Splits a link cell. A cell without "#" is all text and no address; a cell whose first "#" is
// its last character has an empty address. Whether such a cell counts as a link is the
// caller's decision (test for "#" in it).
LinkParts SplitLinkCell(std::string_view cell);
