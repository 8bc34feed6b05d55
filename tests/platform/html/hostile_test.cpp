// Pages that are broken, huge or built to hurt: each is read to a clear result.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <cstring>

#include <random>
#include <set>
#include <sstream>
#include <string>

#include "TablesTesting.h"
#include "platform/html/HtmlDatabase.h"
#include "platform/html/PageText.h"
#include "platform/html/TableReader.h"

using platform::HtmlDatabase;
using platform::html::kMaxDepth;
using tables_testing::Dump;
using tables_testing::DumpAll;

namespace {

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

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

// What the parser reports of a text, one line for each element's start and end and for the
// text between them.
std::string parserEvents(std::string_view text) {
  std::string events;
  htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(text.data(), int(text.size()));
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = 1;
  sax.startElement = [](void* ctx, const xmlChar* name, const xmlChar**) {
    *static_cast<std::string*>(static_cast<xmlParserCtxtPtr>(ctx)->_private) += "\n<" + std::string((const char*)name) + ">\n";
  };
  sax.endElement = [](void* ctx, const xmlChar* name) {
    *static_cast<std::string*>(static_cast<xmlParserCtxtPtr>(ctx)->_private) += "\n</" + std::string((const char*)name) + ">\n";
  };
  sax.characters = [](void* ctx, const xmlChar* ch, int len) {
    *static_cast<std::string*>(static_cast<xmlParserCtxtPtr>(ctx)->_private) += std::string((const char*)ch, size_t(len));
  };
  std::memcpy(ctxt->sax, &sax, sizeof sax);
  ctxt->_private = &events;
  ctxt->userData = ctxt;
  htmlCtxtUseOptions(ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                               HTML_PARSE_COMPACT | HTML_PARSE_IGNORE_ENC);
  xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
  htmlParseDocument(ctxt);
  htmlFreeParserCtxt(ctxt);
  // White space at either end of a text counts for nothing here: where a stray end tag stood
  // between white space and text, the parser may report them apart or together.
  std::string lines, line;
  std::istringstream in(events);
  while (std::getline(in, line)) {
    size_t a = line.find_first_not_of(" "), e = line.find_last_not_of(" ");
    if (a != std::string::npos) lines += line.substr(a, e - a + 1) + "\n";
  }
  return lines;
}

TEST(HtmlReferences, TheReaderKnowsTheNamesTheParserKnows) {
  int known = 0;
  for (unsigned v = 0; v < 0x10000; ++v) {
    if (const htmlEntityDesc* d = htmlEntityValueLookup(v)) {
      ++known;
      EXPECT_TRUE(platform::html::ParserKnowsEntity(d->name)) << d->name;
    }
  }
  EXPECT_EQ(known, 253);
  for (const char* name : {"AMP", "nosuch", "copy2", "", "thetasymx", "nbs", "eacutee"}) {
    EXPECT_EQ(htmlEntityLookup(reinterpret_cast<const xmlChar*>(name)), nullptr) << name;
    EXPECT_FALSE(platform::html::ParserKnowsEntity(name)) << name;
  }
}

TEST(HtmlStrayEndTags, LeavingThemOutChangesNothingTheParserReports) {
  // Start tags, end tags that close something or nothing, names that only the parser's
  // rules close (li, p, td), and markup the end tags may hide in.
  const char* pieces[] = {"<table>", "</table>", "<tr>", "</tr>", "<td>", "</td>", "<li>", "</li>", "<p>",
                          "</p>", "<b>", "</b>", "</i>", "</zz>", "</_x>", "</:y>", "</.z>", "</body>", "</html>",
                          "<div>", "</div>", "</DIV>", "<font>", "</font >", "</font x>", "<ul>", "</ul>",
                          "<script>", "</script>", "<style>", "</style>", "<!--", "-->", "<a href=\"", "\">",
                          "'", "=", "<", ">", "/", "text", " ", "<!x>", "<?y>", "<head>", "</head>", "<title>"};
  std::mt19937 rng(4711);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  int dropped = 0;
  for (int doc = 0; doc < 2000; ++doc) {
    std::string page = "<div>";  // (white space at the very start is dropped either way)
    for (int k = 0; k < 60; ++k) page += pieces[pick(rng)];
    std::string storage;
    std::string_view prepared = platform::html::PrepareMarkup(page, storage);
    if (prepared.size() < page.size()) ++dropped;
    ASSERT_EQ(parserEvents(prepared), parserEvents(page)) << page;
  }
  EXPECT_GT(dropped, 1000);  // most pages had stray end tags to leave out
}

TEST(HtmlDeepNesting, HundredThousandNestedTablesAreReadToTheDepthBound) {
  auto db = HtmlDatabase::fromBytes(repeat("<table><tr><td>L", 100000));
  EXPECT_TRUE(db->truncated());
  // html and body, then three elements per table.
  EXPECT_EQ(size_t(db->tableCount()), kMaxDepth / 3);
  // The innermost table began at the bound, before its first row.
  for (int i = 0; i + 1 < db->tableCount(); ++i) ASSERT_EQ(Dump(db->tableDef(i)), "L") << i;
  EXPECT_EQ(Dump(db->tableDef(db->tableCount() - 1)), "");
  expectConsistent(*db);
}

TEST(HtmlDeepNesting, TablesBeforeTheDeepPartAreComplete) {
  std::string page = "<table><tr><td>H<tr><td>before</table>" + repeat("<div>", 100000) + "<table><tr><td>lost</table>" +
                     repeat("</div>", 100000);
  auto db = HtmlDatabase::fromBytes(page);
  EXPECT_TRUE(db->truncated());
  EXPECT_EQ(DumpAll(page), std::vector<std::string>{"H; before"});
}

TEST(HtmlDeepNesting, SloppyButDeepPageWithinTheBoundIsReadWhole) {
  // Unclosed font elements each nest one deeper, as they do in many hand-written pages: here
  // two elements (font and p) for each line, up to just below the bound.
  const size_t lines = (kMaxDepth - 2 - 3 - 1) / 2;  // less html and body, table, tr and td
  std::string page = repeat("<font size=2>line<p>", lines) + "<table><tr><td>found</table>";
  auto db = HtmlDatabase::fromBytes(page);
  EXPECT_FALSE(db->truncated());
  EXPECT_EQ(DumpAll(page), std::vector<std::string>{"found"});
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

TEST(HtmlHugePages, TagWithCountlessAttributesKeepsTheFirstOnes) {
  // Every attribute past the limit is dropped before parsing; the parser would compare each
  // one with all before it.
  std::string many;
  for (int i = 0; i < 200000; ++i) many += " x" + std::to_string(i) + "=1";
  std::string page = "<table><tr><td>H<tr><td><a href=/early" + many + ">t</a><td><a" + many +
                     " href=/late>u</a><td>after</table>";
  EXPECT_EQ(DumpAll(page), std::vector<std::string>{"H|F2|F3; t#/early#|u|after"});
  std::string storage;
  EXPECT_EQ(platform::html::PrepareMarkup("<a b=1 c='>' d>x", storage), "<a b=1 c='>' d>x");
  EXPECT_TRUE(storage.empty());
}

TEST(HtmlBrokenMarkup, ReadTolerantly) {
  struct {
    const char* what;
    std::string page;
    std::vector<std::string> tables;
  } cases[] = {
      {"a page cut off inside a tag", "<table><tr><td>a</td><td>b", {"a|b"}},
      {"a page cut off in a start tag", "<table><tr><td>a<td", {"a|F2"}},
      {"a lone table tag", "<table", {""}},
      {"end tags only", "</td></tr></table></table>", {}},
      {"an unterminated comment hides the rest", "<table><tr><td>a<!-- <td>b", {"a"}},
      {"an unterminated attribute value swallows the rest", "<table><tr><td>a<td title=\"x>b</table>", {"a|F2"}},
      {"an unterminated script hides the rest", "<table><tr><td>a<script>x<td>b", {"a"}},
      {"tables closed out of order", "<table><tr><td><table><tr><td>in</table></td></table>", {"F1", "in"}},
      {"mismatched end tags; a cell after the row's end starts a row",
       "<table><tr><td>a</span></b></tr></td><td>b</div></table>", {"a; b"}},
      {"a stray body and html", "<table><tr><td>a<body><html><td>b</table>", {"a|b"}},
      {"markup declarations", "<!DOCTYPE html><?xml version='1.0'?><![CDATA[x]]><table><tr><td>a</table>", {"a"}},
      {"control characters", "<table><tr><td>a\x01\x02\x1F" "b\x7F</table>", {"ab\x7F"}},
      {"invalid UTF-8 in a UTF-8 page", "<meta charset=utf-8><table><tr><td>\xFF\xFE" "a</table>",
       {"\xEF\xBF\xBD\xEF\xBF\xBD" "a"}},
      {"unknown and invalid references", "<table><tr><td>&nosuch; &#xFFFFFFFF; &#0; &#65</table>", {"&nosuch; A"}},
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
