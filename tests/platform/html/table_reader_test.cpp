// What the reader makes of a page's markup: which tables, rows and cells, their texts, their
// headings and names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseNames.h"
#include "TablesTesting.h"
#include "platform/html/HtmlDatabase.h"

using platform::HtmlDatabase;
using tables_testing::Dump;
using tables_testing::DumpAll;

namespace {

// In the expected dumps the first row gives the headings and the records follow it, parted by "; "
// with "|" between cells and "~" for a null. So "h; ~; r" is the heading h, a record whose one
// cell is null, and a record r.
struct PageCase {
  const char* what;
  std::string page;
  // A table without cells still counts and dumps as "", as in "empty table", while a page without
  // tables gives an empty vector.
  std::vector<std::string> tables;  // Dump of every table, in order
  // GoogleTest finds this friend through the argument's type and prints the case's description
  // with it, instead of the bytes of the struct.
  friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }
};

class HtmlStructure : public testing::TestWithParam<PageCase> {};

// The whole vectors are compared, so a table too many, one missing or two in the wrong order fails
// as well as a wrong cell.
TEST_P(HtmlStructure, Tables) { EXPECT_EQ(DumpAll(GetParam().page), GetParam().tables) << GetParam().what; }

INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlStructure,
    testing::Values(
        PageCase{"nested table: outer first, its text not in the outer cell",
                 "<table><tr><td>a<table><tr><td>in</td></tr><tr><td>x</td></tr></table>b</td><td>c</td></tr>"
                 "<tr><td>1</td><td>2</td></tr></table>",
                 {"a b|c; 1|2", "in; x"}},
        PageCase{"tables numbered by their start tags, nested ones between",
                 "<table><tr><td>A<table><tr><td>B<table><tr><td>C</table></table></table><table><tr><td>D</table>",
                 {"A", "B", "C", "D"}},
        PageCase{"th first row", "<table><tr><th>Sym</th><th>Last</th></tr><tr><td>IBM</td><td>81</td></tr></table>",
                 {"Sym|Last; IBM|81"}},
        PageCase{"td first row", "<table><tr><td>Sym</td><td>Last</td></tr><tr><td>IBM</td><td>81</td></tr></table>",
                 {"Sym|Last; IBM|81"}},
        PageCase{"a later th row is a record", "<table><tr><td>H</td></tr><tr><th>T</th></tr></table>", {"H; T"}},
        PageCase{"rows through thead, tbody and tfoot, in page order",
                 "<table><thead><tr><th>H</thead><tfoot><tr><td>F</tfoot><tbody><tr><td>B</tbody></table>",
                 {"H; F; B"}},
        PageCase{"rows under a stray font or form wrapper",
                 "<table><font size=2><tr><td>h</td></tr><form><tr><td>r</td></tr></form></font></table>",
                 {"h; r"}},
        PageCase{"cells without a row form one row", "<table><td>a<td>b</table>", {"a|b"}},
        PageCase{"cells after the last row form a row of their own",
                 "<table><tr><td>h1<td>h2</tr><td>x<td>y</table>", {"h1|h2; x|y"}},
        PageCase{"rows without cells are skipped",
                 "<table><tr></tr><tr><td>h</td></tr><tr> </tr><tr><th></th></tr><tr><td>r</td></tr></table>",
                 {"h; ~; r"}},
        PageCase{"one-cell header over wide rows", "<table><tr><td>Title</td></tr><tr><td>a<td>b<td>c</tr></table>",
                 {"Title|F2|F3; a|b|c"}},
        PageCase{"short rows are padded with nulls", "<table><tr><td>A<td>B<td>C<tr><td>1<tr><td>2<td>3</table>",
                 {"A|B|C; 1|~|~; 2|3|~"}},
        PageCase{"colspan and rowspan are not expanded",
                 "<table><tr><td colspan=2>A<td>B<tr><td rowspan=2>1<td>2<td>3<tr><td>4</table>",
                 {"A|B|F3; 1|2|3; 4|~|~"}},
        PageCase{"header-only table", "<table><tr><th>A<th>B</table>", {"A|B"}},
        PageCase{"empty table", "<table></table><table><tr></tr></table>", {"", ""}},
        PageCase{"unclosed cells and rows", "<table><tr><td>a<td>b<tr><td>c", {"a|b; c|~"}},
        PageCase{"content after a table stays out of it",
                 "<table><tr><td>a</table><p>after<td>stray</td><table><tr><td>b</table>", {"a", "b"}},
        PageCase{"text between cells belongs to no cell",
                 "<table>junk<tr>more<td>a</td>tail</tr><caption>c</caption></table>", {"a"}},
        PageCase{"rows and cells outside any table are ignored",
                 "<tr><td>x</td></tr><table><tr><td>y</table>", {"y"}},
        PageCase{"a table opened inside a row of the same table",
                 "<table><tr><td>h</td><tr><td>r1<tr><td>r2</td></tr></td></tr></table>", {"h; r1; r2"}},
        PageCase{"the shape of a news document",
                 "<HTML><HEAD><TITLE>Pellandor</TITLE></HEAD><BODY><B><FONT>Recent News</b></td></tr>"
                 "<table><tr><td>Mon</td><td>9:30</td><td>Headline</td><td></td><td><a href=\"/n/1\">Src</a></td>"
                 "</tr><tr><td>Tue</td><td>10:00</td><td>Second</td><td></td><td>Wire</td></tr></table>"
                 "</BODY></HTML>",
                 {"Mon|9:30|Headline|F4|Src; Tue|10:00|Second|~|Wire"}},
        PageCase{"tables inside script, style and comments are not tables",
                 "<script>document.write('<table><tr><td>s</table>')</script><style>table{}</style>"
                 "<!-- <table><tr><td>c</table> --><table><tr><td>real</table>",
                 {"real"}},
        PageCase{"a page without tables", "<html><body><p>No quotes today</body></html>", {}}),
    NamedByWhat());

// The text of one cell (record 0, field 0) given its markup.
struct CellCase {
  // This goes between <td> and </td> as it stands, so it may leave elements open or hold a table
  // of its own.
  const char* markup;
  // Null stands for a cell with neither text nor link. A cell with a link reads text#address#,
  // with the address of the first <a> that has an href: "Call A or B#/a#". An empty href still
  // makes a link cell, "##", but <a name=top> does not.
  platform::Cell value;
};

TEST(HtmlCellText, TextRulesAndLinkCells) {
  // Some references count without their ";" and others do not: "&copy2" gives the sign and a 2,
  // while "&hellip" at the end stays as written. Inside an href "&copy=2" is left alone, because a
  // "=" follows the name. The literal "\xC2\xA9" "2" is split because a hex escape takes in all
  // hex digits that follow, and would swallow the 2.
  const CellCase cases[] = {
      {"", std::nullopt},
      {"&nbsp;", std::nullopt},
      {" &nbsp; &#160;\n\t", std::nullopt},
      {"<font><b></b></font>", std::nullopt},
      {"<img src=x.gif>", std::nullopt},
      {"a&amp;b &lt;c&gt; &quot;d&quot; &#233;&eacute; &#x20AC;", "a&b <c> \"d\" \xC3\xA9\xC3\xA9 \xE2\x82\xAC"},
      {"12&nbsp;&nbsp;3/4", "12 3/4"},
      {"&#150; &#146;s", "\xE2\x80\x93 \xE2\x80\x99s"},
      // References as browsers read them, also without the ";".
      {"&nbsp", std::nullopt},
      {"&nbsp&nbsp1&nbsp", "1"},
      {"&copy2 &AMP; &LT;b&GT", "\xC2\xA9" "2 & <b>"},
      {"&amp;nbsp &amp;amp;", "&nbsp &amp;"},
      {"AT&T &notit; &notin; &hellip", "AT&T \xC2\xACit; \xE2\x88\x89 &hellip"},
      {"<a href='/q?a=1&copy=2&amp;b=3'>q</a>", "q#/q?a=1&copy=2&b=3#"},
      {"  lots \n\t of   space  ", "lots of space"},
      {"1<br>2<br/><br/>3", "1 2 3"},
      {"a<p>b</p>c<div>d</div><li>e", "a b c d e"},
      {"a<b>b</b><i>c</i>", "abc"},
      {"a<script>var x = '<td>';</script>b<style>td{}</style>c<!-- hidden -->d", "abcd"},
      {"a<table><tr><td>inner</td></tr></table>b", "a b"},
      {"<a href='/q?s=IBM'>IBM</a>", "IBM#/q?s=IBM#"},
      {"<a href=' http://x.test/?a=1&amp;b=2 '> Buy \n now </a>", "Buy now#http://x.test/?a=1&b=2#"},
      {"<A HREF=/up>Up</A>", "Up#/up#"},
      {"<a href='/x'><img src=i.gif></a>", "#/x#"},
      {"<a href=''></a>", "##"},
      {"<a href>t</a>", "t##"},
      {"Call <a href='/a'>A</a> or <a href='/b'>B</a>", "Call A or B#/a#"},
      {"<a name=top>Top</a>", "Top"},
      {"<a name=n></a><a href=/y>Y</a>", "Y#/y#"},
      {"x<table><tr><td><a href=/in>in</a></table>", "x"},
      {"<a href=\"/o?s=A#frag\">A</a>", "A#/o?s=A#frag#"},
  };
  for (const CellCase& c : cases) {
    // The first row becomes the headings, so the H row is there to push the markup under test into
    // record 0.
    std::string page = "<table><tr><td>H</td></tr><tr><td>" + std::string(c.markup) + "</td></tr></table>";
    auto db = HtmlDatabase::fromBytes(page);
    const auto& t = db->tableDef(0);
    // Rows of a table nested in the markup must not count here, so one record is right for each
    // case. The assertion also ends the test before a cell is read that does not exist.
    ASSERT_EQ(t.rowCount(), 1u) << c.markup;
    EXPECT_EQ(t.cell(0, 0), c.value) << c.markup;
  }
}

// A heading already used gets the first free suffix, counting 1 to 9 and then A to Z, and keeps
// its own spelling. The comparison ignores case, also beyond ASCII. Suffixed names count as taken
// too: after A and A1 a second A becomes A2, and after F2 the empty second heading, which would be
// F2, becomes F21.
TEST(HtmlHeadings, RepeatedAndEmptyHeadings) {
  struct {
    const char* row;
    // The dump of a table with headings only, so the names are joined by "|" and no "; " follows.
    const char* headings;
  } cases[] = {
      {"<th>Last<th>Last<th>LAST<th>last", "Last|Last1|LAST2|last3"},
      {"<th>X<th>X<th>X<th>X<th>X<th>X<th>X<th>X<th>X<th>X<th>X<th>x", "X|X1|X2|X3|X4|X5|X6|X7|X8|X9|XA|xB"},
      {"<th><th>A<th>&nbsp;", "F1|A|F3"},
      {"<th>F2<th>", "F2|F21"},
      {"<th>A<th>A1<th>A", "A|A1|A2"},
      {"<th>Sym <br> bol<th><a href=/sort>Last</a>", "Sym bol|Last"},
      {"<th>\xC3\x89t\xC3\xA9<th>\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\xA9|\xC3\x89T\xC3\x89" "1"},
  };
  for (auto& c : cases) {
    std::string page = "<table><tr>" + std::string(c.row) + "</tr></table>";
    EXPECT_EQ(DumpAll(page), std::vector<std::string>{c.headings}) << c.row;
  }
  // With every one-character suffix taken, the field's number makes the heading unique.
  std::string many = "<table><tr>";
  // The plain N, N1 to N9 and NA to NZ make 1 + 9 + 26 = 36 names. Index 35 therefore gets the
  // last of them, NZ, and the 37th heading has no one-character suffix left.
  for (int i = 0; i < 37; ++i) many += "<th>N";
  auto db = HtmlDatabase::fromBytes(many + "</table>");
  const auto& h = db->tableDef(0).headings;
  // The two indexes read below exist only if this holds, hence an assertion and not an
  // expectation.
  ASSERT_EQ(h.size(), 37u);
  EXPECT_EQ(h[35], "NZ");
  EXPECT_EQ(h[36], "N37");
}

// A name comes from the table's own first caption, then from the page title, then from "Table" and
// the position. If it is taken, whatever the case of its letters, the position is added: the
// second table under the title Quote is Quote2. The same happens to a position name, so Table2
// used by a caption turns the second table's name into Table22.
TEST(HtmlTableNames, CaptionThenTitleThenPosition) {
  struct {
    const char* what;
    std::string page;
    // In the order of the tables' start tags, so an outer table comes before the one nested in it.
    std::vector<std::string> names;
  } cases[] = {
      {"caption, else title",
       "<title> Quote  Page </title><table><caption>Last <b>Trade</b></caption><tr><td>1</table>"
       "<table><tr><td>2</table>",
       {"Last Trade", "Quote Page"}},
      {"neither: Table and the position from 1", "<table><tr><td>1</table><table><tr><td>2</table>",
       {"Table1", "Table2"}},
      {"a name taken gets the position", "<title>Quote</title><table></table><table></table><table></table>",
       {"Quote", "Quote2", "Quote3"}},
      {"names compare without case", "<title>Quote</title><table></table><table><caption>QUOTE</caption></table>",
       {"Quote", "QUOTE2"}},
      {"the first caption counts", "<table><caption>One</caption><caption>Two</caption></table>", {"One"}},
      {"an empty caption gives way to the title", "<title>T</title><table><caption> </caption></table>", {"T"}},
      {"the nested table's caption is its own",
       "<table><tr><td><table><caption>Inner</caption></table></td></tr></table>", {"Table1", "Inner"}},
      {"a position name already used by a caption", "<table><caption>Table2</caption></table><table></table>",
       {"Table2", "Table22"}},
  };
  for (auto& c : cases) {
    auto db = HtmlDatabase::fromBytes(c.page);
    std::vector<std::string> names;
    for (int i = 0; i < db->tableCount(); ++i) names.push_back(db->tableDef(i).name);
    EXPECT_EQ(names, c.names) << c.what;
  }
}

TEST(HtmlPageEncoding, Windows1252AndUtf8PagesGiveTheSameText) {
  // Neither page declares its encoding, so the bytes alone must tell. The second page cannot be
  // UTF-8, because its \xE9 is followed by "<" and not by a continuation byte.
  const std::string utf8 =
      "<table><tr><th>Caf\xC3\xA9</th></tr><tr><td>12\xC2\xBD \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cq\xE2\x80\x9D</td></tr></table>";
  const std::string cp1252 = "<table><tr><th>Caf\xE9</th></tr><tr><td>12\xBD \x80 \x96 \x93q\x94</td></tr></table>";
  auto a = HtmlDatabase::fromBytes(utf8);
  auto b = HtmlDatabase::fromBytes(cp1252);
  EXPECT_EQ(a->encoding(), "utf-8");
  EXPECT_EQ(b->encoding(), "windows-1252");
  // The two readings are first held against each other and then one against fixed text, so that
  // the same mistake in both would still show.
  EXPECT_EQ(Dump(a->tableDef(0)), Dump(b->tableDef(0)));
  EXPECT_EQ(Dump(a->tableDef(0)), "Caf\xC3\xA9; 12\xC2\xBD \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cq\xE2\x80\x9D");
}

// A declared iso-8859-1 is reported and decoded as windows-1252, as browsers do. The bytes C3 and
// A9 thus become two characters, which take the four bytes C3 83 C2 A9 in UTF-8.
TEST(HtmlPageEncoding, MetaCharsetDecidesOverTheParser) {
  // The bytes are valid UTF-8, but the page says ISO-8859-1: each byte is one character.
  const std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>"
      "<body><table><tr><td>\xC3\xA9</td></tr></table></body></html>";
  auto db = HtmlDatabase::fromBytes(page);
  EXPECT_EQ(db->encoding(), "windows-1252");
  // The page has one row, which serves as the headings, so the text is found there and not in a
  // record.
  EXPECT_EQ(db->tableDef(0).headings[0], "\xC3\x83\xC2\xA9");
  // A page in another set, named by its meta element.
  auto koi = HtmlDatabase::fromBytes("<meta charset=koi8-r><table><tr><td>\xF0\xD2\xC9\xD7\xC5\xD4</table>");
  EXPECT_EQ(koi->tableDef(0).headings[0], "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");  // Привет
  // And one in UTF-16 with its mark.
  std::string u16 = "\xFF\xFE";
  // Each ASCII character becomes its own byte and then a zero byte, the little-endian order that
  // the mark FF FE announces. The braces matter: they build a string of these two characters,
  // where parentheses would mean a count and a character.
  for (char ch : std::string("<table><tr><td>ok</table>")) u16 += std::string{ch, '\0'};
  EXPECT_EQ(DumpAll(u16), std::vector<std::string>{"ok"});
}


TEST(HtmlLikeABrowser, NulCharactersAreDropped) {
  // The length 36 is the markup with its NUL counted in. Without it the string would end at the
  // "a", and it must be changed along with the markup.
  EXPECT_EQ(DumpAll(std::string("<table><tr><td>a\0b</td></tr></table>", 36)), std::vector<std::string>{"ab"});
}

TEST(HtmlLikeABrowser, WhatATemplateHoldsIsNoPartOfThePage) {
  // The cell inside the template does not reach the table, which is left with no cells and dumps
  // as "".
  EXPECT_EQ(DumpAll("<table><template><td>x</td></template></table>"), std::vector<std::string>{""});
  // Nor its text, its tables or its title.
  EXPECT_EQ(DumpAll("<template><title>T</title><table><tr><td>in</table></template>"
                    "<table><tr><td>a<template><p>x</p></template>b</table>"),
            std::vector<std::string>{"ab"});
}

TEST(HtmlLikeABrowser, AfterPlaintextAllIsText) {
  // After <plaintext> neither tags nor references are read: "&amp;" stays five characters, and the
  // later <table> adds no table. The element itself still parts the words, hence the space after
  // "a".
  auto db = HtmlDatabase::fromBytes("<table><tr><td>H<tr><td>a<plaintext><td>b &amp; <table><tr><td>c");
  ASSERT_EQ(db->tableCount(), 1);
  EXPECT_EQ(Dump(db->tableDef(0)), "H; a <td>b &amp; <table><tr><td>c");
}

TEST(HtmlLikeABrowser, CellsInsideSvgAndMathStayInTheCellAroundThem) {
  EXPECT_EQ(DumpAll("<table><tr><td>a<svg><td>b</td></svg>c</td></tr></table>"), std::vector<std::string>{"a b c"});
  // A table start tag ends the math element: the table is a table of its own.
  EXPECT_EQ(DumpAll("<table><tr><td>H<tr><td>a<math><table><tr><td>b</table></math>c<td>d</table>"),
            (std::vector<std::string>{"H|F2; a c|d", "b"}));
}

}  // namespace
