// Pages that are broken, huge or built to hurt: each is read to a clear result.
#include <gtest/gtest.h>

#include <cstring>

#include <random>
#include <set>
#include <sstream>
#include <string>

#include "TablesTesting.h"
#include "platform/html/HtmlDatabase.h"
#include "platform/html/PageText.h"

using platform::HtmlDatabase;
using tables_testing::Dump;
using tables_testing::DumpAll;

namespace {

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A page and the Dump of each table it gives.
struct PageCase {
  const char* what;
  std::string page;
  std::vector<std::string> tables;
};

// Every table holds together: the names unique, every cell valid text.
void expectConsistent(const HtmlDatabase& db) {
  std::set<std::string> names;
  for (int i = 0; i < db.tableCount(); ++i) {
    const auto& t = db.tableDef(i);
    EXPECT_TRUE(names.insert(platform::html::FoldCase(t.name)).second) << t.name;
    std::set<std::string> headings;
    for (size_t c = 0; c < t.headings.size(); ++c) {
      std::string h = t.headings[c];
      EXPECT_FALSE(h.empty());
      EXPECT_TRUE(headings.insert(platform::html::FoldCase(h)).second) << h;
    }
    for (size_t r = 0; r < t.rowCount(); ++r) {
      for (size_t c = 0; c < t.headings.size(); ++c) {
        platform::Cell cell = t.cell(r, c);
        if (cell) {
          EXPECT_FALSE(cell->empty());
          EXPECT_TRUE(platform::html::IsValidUtf8(*cell));
        }
      }
    }
  }
}

TEST(HtmlDeepNesting, HundredThousandNestedTablesAreEveryOneCounted) {
  auto db = HtmlDatabase::fromBytes(repeat("<table><tr><td>L", 100000));
  ASSERT_EQ(db->tableCount(), 100000);
  // Each table opens four elements (table, tbody, tr, td) below html and body: those from the
  // 128th on are placed beside the deepest element a page may reach, not inside it, so that
  // their rows are no longer theirs, as in a browser.
  for (int i = 0; i < 127; ++i) ASSERT_EQ(Dump(db->tableDef(i)), "L") << i;
  EXPECT_EQ(Dump(db->tableDef(127)), "");
  EXPECT_EQ(Dump(db->tableDef(99999)), "");
  expectConsistent(*db);
}

TEST(HtmlDeepNesting, TablesBeforeAndAfterTheDeepPartAreRead) {
  std::string page = "<table><tr><td>H<tr><td>before</table>" + repeat("<div>", 100000) + "<table><tr><td>deep</table>" +
                     repeat("</div>", 100000) + "<table><tr><td>after</table>";
  EXPECT_EQ(DumpAll(page), (std::vector<std::string>{"H; before", "", "after"}));
}

TEST(HtmlDeepNesting, ThousandsOfNestedCellsClosedFromTheInsideOut) {
  // Each cell keeps what opens inside it from reopening outside it: with two thousand cells
  // closed one inside the other, the outer cell goes on as it began, and the table after it
  // is read (reopened elements would have pushed it past the depth a page may reach).
  const std::string page = "<table><tr><td>H<td>I<tr><td><a href=/o>o</a>" +
                           repeat("<table><tr><td><b>i<a href=/i><font size=2>", 2000) + repeat("</table>", 2000) +
                           "y<td>z</table><table><tr><td>after</table>";
  auto db = HtmlDatabase::fromBytes(page);
  ASSERT_EQ(db->tableCount(), 2002);
  EXPECT_EQ(Dump(db->tableDef(0)), "H|I; o y#/o#|z");
  EXPECT_EQ(Dump(db->tableDef(1)), "i");
  EXPECT_EQ(Dump(db->tableDef(2001)), "after");
}

TEST(HtmlDeepNesting, UnclosedFontInEveryParagraph) {
  // The way of many hand-written pages: each paragraph opens a font it never closes. A
  // browser closes them with the paragraph and opens a copy in the next (no more than three
  // alike), so the nesting stays shallow however many paragraphs there are.
  for (size_t lines : {126, 127, 5000}) {
    std::string page = repeat("<p><font face=Arial>text", lines) + "<table><tr><td>H<tr><td>found</table>";
    EXPECT_EQ(DumpAll(page), std::vector<std::string>{"H; found"}) << lines;
  }
}

TEST(HtmlDeepNesting, StrayEndTagsBelowDeepNestingCloseNothing) {
  const PageCase cases[] = {
      {"of formatting elements open below divs",
       "<table><tr><td>H<tr><td><b><i>" + repeat("<div>", 246) + repeat("</b></i>", 100000) + "x</table>", {"H; x"}},
      {"of an element open below a block",
       "<table><tr><td>H<tr><td><x><div>" + repeat("<span>", 50000) + repeat("</x>", 100000) + "x</table>", {"H; x"}},
      {"inside svg", "<table><tr><td>H<tr><td><svg>" + repeat("<g>", 50000) + repeat("</x>", 100000) + "x</table>",
       {"H; x"}},
      {"tens of thousands of formatting elements open at once",
       "<table><tr><td>H<tr><td>" + [] {
         std::string p;
         for (int i = 0; i < 30000; ++i) p += "<b id=" + std::to_string(i) + ">";
         return p;
       }() + "x" + repeat("</b>", 30000) + "<td>y</table>",
       {"H|F2; x|y"}},
  };
  for (auto& c : cases) EXPECT_EQ(DumpAll(c.page), c.tables) << c.what;
}

TEST(HtmlHugePages, ThirtyMegabytePage) {
  std::string page = "<html><head><title>Chain</title></head><body><table><tr><th>Sym<th>Last<th>Bid<th>Ask<th>Vol";
  int records = 0;
  while (page.size() < 30u << 20) {
    std::string n = std::to_string(records++);
    page += "<tr><td><a href=\"/q?s=OPT" + n + "\">OPT" + n + "</a></td><td>1." + n +
            "</td><td>&nbsp;</td><td>2.50</td><td>" + n + "</td></tr>\n";
  }
  page += "</table></body></html>";
  auto db = HtmlDatabase::fromBytes(page);
  ASSERT_EQ(db->tableCount(), 1);
  auto rs = db->openRecordset("Chain");
  ASSERT_EQ(rs.RecordCount(), records);
  auto rows = rs.GetRows(records);
  std::string last = std::to_string(records - 1);
  EXPECT_EQ(rows.at(0, records - 1), "OPT" + last + "#/q?s=OPT" + last + "#");
  EXPECT_EQ(rows.at(2, records - 1), std::nullopt);
  EXPECT_EQ(rows.at(4, records - 1), last);
}

TEST(HtmlHugePages, OneWideRowAmongThousandsOfShortOnes) {
  // Sixteen million fields if every record were as wide as the widest.
  std::string page = "<table><tr>" + repeat("<td>h", 4000) + "</tr>" + repeat("<tr><td>x</tr>", 4000) + "</table>";
  auto db = HtmlDatabase::fromBytes(page);
  const auto& t = db->tableDef(0);
  ASSERT_EQ(t.headings.size(), 4000u);
  EXPECT_EQ(t.headings[3999], "h4000");  // every one-character suffix taken: the field's number
  ASSERT_EQ(t.rowCount(), 4000u);
  auto rs = db->openRecordset(t.name);
  auto rows = rs.GetRows(rs.RecordCount());
  EXPECT_EQ(rows.at(0, 3999), "x");
  EXPECT_EQ(rows.at(3999, 3999), std::nullopt);
}

TEST(HtmlHugePages, HugeAttributeValuesAndTexts) {
  const std::string big(20u << 20, 'x');
  std::string page = "<table><tr><td title=\"" + big + "\">H</td></tr><tr><td><a href=\"/" + big + "\">big</a></td></tr>" +
                     "<tr><td>" + big + "</td></tr></table>";
  auto db = HtmlDatabase::fromBytes(page);
  const auto& t = db->tableDef(0);
  ASSERT_EQ(t.rowCount(), 2u);
  EXPECT_EQ(t.headings[0], "H");
  EXPECT_EQ(t.cell(0, 0), "big#/" + big + "#");
  EXPECT_EQ(t.cell(1, 0), big);
}

TEST(HtmlHugePages, TagWithCountlessAttributesIsReadWhole) {
  std::string many;
  for (int i = 0; i < 200000; ++i) many += " x" + std::to_string(i) + "=1";
  std::string page = "<table><tr><td>H<tr><td><a href=/early" + many + ">t</a><td><a" + many +
                     " href=/late>u</a><td><a" + many + " x7=2 href=/last href=/not>v</a></table>";
  EXPECT_EQ(DumpAll(page), std::vector<std::string>{"H|F2|F3; t#/early#|u#/late#|v#/last#"});
}

TEST(HtmlBrokenMarkup, ReadTolerantly) {
  const PageCase cases[] = {
      {"a page cut off inside a tag", "<table><tr><td>a</td><td>b", {"a|b"}},
      {"a page cut off in a start tag: the tag is dropped", "<table><tr><td>a<td", {"a"}},
      {"a lone table tag", "<table", {}},
      {"end tags only", "</td></tr></table></table>", {}},
      {"an unterminated comment hides the rest", "<table><tr><td>a<!-- <td>b", {"a"}},
      {"an unterminated attribute value swallows the rest", "<table><tr><td>a<td title=\"x>b</table>", {"a"}},
      {"an unterminated script hides the rest", "<table><tr><td>a<script>x<td>b", {"a"}},
      {"tables closed out of order", "<table><tr><td><table><tr><td>in</table></td></table>", {"F1", "in"}},
      {"mismatched end tags; a cell after the row's end starts a row",
       "<table><tr><td>a</span></b></tr></td><td>b</div></table>", {"a; b"}},
      {"a stray body and html", "<table><tr><td>a<body><html><td>b</table>", {"a|b"}},
      {"markup declarations", "<!DOCTYPE html><?xml version='1.0'?><![CDATA[x]]><table><tr><td>a</table>", {"a"}},
      {"control characters", "<table><tr><td>a\x01\x02\x1F" "b\x7F</table>", {"ab\x7F"}},
      {"invalid UTF-8 in a UTF-8 page", "<meta charset=utf-8><table><tr><td>\xFF\xFE" "a</table>",
       {"\xEF\xBF\xBD\xEF\xBF\xBD" "a"}},
      {"unknown and invalid references", "<table><tr><td>&nosuch; &#xFFFFFFFF; &#0; &#xD800; &#65</table>",
       {"&nosuch; \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD A"}},
  };
  for (auto& c : cases) {
    std::vector<std::string> got;
    ASSERT_NO_THROW(got = DumpAll(c.page)) << c.what;
    EXPECT_EQ(got, c.tables) << c.what;
    expectConsistent(*HtmlDatabase::fromBytes(c.page));
  }
}

TEST(HtmlBrokenMarkup, RandomTagSoupKeepsEveryTableWhole) {
  const char* pieces[] = {"<table>", "</table>", "<tr>", "</tr>", "<td>", "</td>", "<th>", "<caption>",
                          "</caption>", "<a href=/x>", "</a>", "<a href=\"", "\">", "<br>", "<p>", "<font>",
                          "<script>", "</script>", "<!--", "-->", "<title>", "</title>", "text", " ", "&nbsp;",
                          "&amp;", "\xC3\xA9", "\xE9", "<", ">", "\"", "'", "=", "<tbody>", "<thead>", "<b>"};
  std::mt19937 rng(12345);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  for (int doc = 0; doc < 300; ++doc) {
    std::string page = "<table>";
    for (int k = 0; k < 200; ++k) page += pieces[pick(rng)];
    std::shared_ptr<HtmlDatabase> db;
    ASSERT_NO_THROW(db = HtmlDatabase::fromBytes(page)) << page;
    expectConsistent(*db);
  }
}

}  // namespace
