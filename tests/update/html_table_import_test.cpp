// The program's page-reading entry and its cell helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "update/HtmlTableImport.h"

namespace {

TEST(HtmlTableImport, SplitLinkCellTextBeforeTheFirstHash) {
  struct {
    const char* cell;
    const char* text;
    const char* address;
  } cases[] = {
      {"IBM#/q?s=IBM#", "IBM", "/q?s=IBM"},
      {"#http://x.test/a#", "", "http://x.test/a"},
      {"A#/o?s=A#frag#", "A", "/o?s=A#frag"},  // a "#" inside the address stays
      {"Item #3#/i/3#", "Item ", "3#/i/3"},    // the first "#" splits, as readers always did
      {"##", "", ""},
      {"text#", "text", ""},                   // the "#" is the last character
      {"plain", "plain", ""},                  // no "#": all text
      {"", "", ""},
      {"x#/caf\xC3\xA9", "x", "/caf"},         // the last character is a whole character
  };
  for (auto& c : cases) {
    LinkParts p = SplitLinkCell(c.cell);
    EXPECT_EQ(p.text, c.text) << c.cell;
    EXPECT_EQ(p.address, c.address) << c.cell;
  }
}

TEST(HtmlTableImport, CellTextOfNullIsEmpty) {
  EXPECT_EQ(CellText(std::nullopt), "");
  EXPECT_EQ(CellText(platform::Cell("12.5")), "12.5");
}

TEST(HtmlTableImport, ReadsAPageFileWhateverItsName) {
  std::string path = testing::TempDir() + "QRIBM";  // cache files may have no extension
  std::ofstream(path, std::ios::binary) << "<table><tr><th>Form<th>Filed<tr><td><a href=/f/1>10-Q</a><td>May</table>";
  auto db = HtmlTableImport(path);
  std::remove(path.c_str());
  auto rs = db->openRecordset(db->tableDef(0).name);
  LinkParts link = SplitLinkCell(CellText(rs.Value(0)));
  EXPECT_EQ(link.text, "10-Q");
  EXPECT_EQ(link.address, "/f/1");
  try {
    HtmlTableImport(path);
    FAIL() << "a deleted page opened";
  } catch (const platform::DaoError& e) {
    EXPECT_EQ(e.number, platform::DaoError::ObjectNotFound);
  }
}

}  // namespace
