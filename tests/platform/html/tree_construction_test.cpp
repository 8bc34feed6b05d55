// The reader places a page's markup as a browser does (the WHATWG tree-construction rules):
// each case is a page and the tables a browser shows for it, rule by rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TablesTesting.h"
#include "platform/html/HtmlDatabase.h"

using tables_testing::DumpAll;

namespace {

// Feeds small pages of markup to the table reader and compares what comes out with the expected
// tables. Most tests go through expectAll, which compares the strings DumpAll gives for a page;
// where a table's name or a single cell counts, the page is opened with HtmlDatabase::fromBytes
// instead. In the expected strings "; " parts rows, "|" parts cells, and a link is its text
// followed by its address between two # signs. Many pages begin with kHead, which leaves a cell
// open for the markup under test.
std::string repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

struct Case {
  const char* what;
  std::string page;
  std::vector<std::string> tables;  // Dump of every table, in order
};

// Uses EXPECT, not ASSERT, so one failing case does not hide those after it. The page is cut to
// 300 characters in the message because the nested ones run to thousands.
void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(DumpAll(c.page), c.tables) << c.what << "\n  page: " << c.page.substr(0, 300);
}

// The H row supplies the column names, so what follows is row 0, column 0 of the data. A second
// cell there has no name above it and makes the first row read "H|F2".
const std::string kHead = "<table><tr><td>H<tr><td>";  // a table whose second row's cell follows

// The depth cases need a table's parts to be found however many elements are open: the <tr> after
// 300 unclosed spans still starts a row. The link cases show that a cell keeps formatting to
// itself, so "two" and "in" carry no address, while a link split by a div covers both parts: "a
// bc#/x#".
TEST(HtmlTreeConstruction, NestingAndFormattingElements) {
  expectAll({
      {"a table inside 300 nested divs", repeat("<div>", 300) + "<table><tr><td>in</table>", {"in"}},
      {"a cell of 300 nested spans, and the rows after it", kHead + repeat("<span>", 300) + "deep<tr><td>next</table>",
       {"H; deep; next"}},
      {"100 nested tables", repeat("<table><tr><td>L", 100), std::vector<std::string>(100, "L")},
      {"a link left open in a cell does not reach the next cell", kHead + "<a href=/1>one</td><td>two</table>",
       {"H|F2; one#/1#|two"}},
      {"a link open before a table does not reach into its cells",
       "<a href=/out>x<table><tr><td>H<tr><td>in</table>", {"H; in"}},
      {"a link reopened after a block inside it keeps its address", kHead + "<a href=/x>a<div>b</a>c</div></table>",
       {"H; a bc#/x#"}},
      {"formatting elements reopened in the next paragraph", kHead + "<p><b><i>a<p>b</table>", {"H; a b"}},
      {"a nobr inside a nobr", kHead + "<nobr>a<nobr>b</nobr>c</table>", {"H; abc"}},
  });
}

// Content placed directly in a table, outside its cells, moves to just before that table. With
// kHead that place is the outer cell, so "out " and "stray" join to "out stray"; a table standing
// alone has no cell around it, and "junk" appears nowhere.
TEST(HtmlTreeConstruction, FosterParenting) {
  expectAll({
      {"text written in a table goes before it, to the cell that holds the table",
       kHead + "out <table>stray<tr><td>in</table></table>", {"H; out stray", "in"}},
      {"elements written in a table go before it too", kHead + "c <table><b>bold</b><tr><td>in</table></table>",
       {"H; c bold", "in"}},
      {"a link written in a table is the outer cell's", kHead + "c <table><a href=/f>f</a><tr><td>in</table></table>",
       {"H; c f#/f#", "in"}},
      {"text written in a table on its own is nobody's", "<table>junk<tr><td>a</table>", {"a"}},
      {"text between rows of a nested table", kHead + "<table><tr><td>in</td></tr>between<tr><td>2</table></table>",
       {"H; between", "in; 2"}},
      {"a form in a table", "<table><form><tr><td>a</form><td>b</table>", {"a|b"}},
      {"a hidden input stays in the table, any other goes before it",
       kHead + "<table><input type=hidden><input><tr><td>in</table></table>", {"H; ~", "in"}},
  });
}

// Inside svg or math a <td> is an ordinary foreign element and its text stays in the cell ("a b"),
// unless an integration point such as desc, or a tag that ends the foreign content, makes it HTML
// again ("a|b"). Outside svg the CDATA comment swallows "<td>" and leaves "b]]>c" as text.
TEST(HtmlTreeConstruction, ForeignContent) {
  expectAll({
      {"a table in svg foreignObject inside a cell is a table of its own",
       "<table><tr><td>out<svg><foreignObject><table><tr><td>in</table></foreignObject></svg></table>",
       {"out", "in"}},
      {"a table in a MathML mi", kHead + "<math><mi><table><tr><td>x</table></mi></math></table>", {"H; ~", "x"}},
      {"a cell start tag in svg desc starts the next cell", "<table><tr><td>a<svg><desc><td>b</table>", {"a|b"}},
      {"a cell start tag in plain svg is svg's", "<table><tr><td>a<svg><g><td>b</table>", {"a b"}},
      {"annotation-xml with an HTML encoding", "<table><tr><td>a<math><annotation-xml encoding='Text/HTML'><td>b</table>",
       {"a|b"}},
      {"annotation-xml without one", "<table><tr><td>a<math><annotation-xml><td>b</table>", {"a b"}},
      {"a table start tag ends svg", "<table><tr><td>a<svg><g><table><tr><td>x</table>b</table>", {"a b", "x"}},
      {"font with color ends svg", "<table><tr><td>a<svg><font color=red><td>b</table>", {"a|b"}},
      {"font without color, face or size does not", "<table><tr><td>a<svg><font><td>b</table>", {"a b"}},
      {"</p> in svg ends it", "<table><tr><td>a<svg></p><td>b</table>", {"a|b"}},
      {"</br> in svg ends it", "<table><tr><td>a<math></br><td>b</table>", {"a|b"}},
      {"an svg link keeps its address", kHead + "<svg><a href=' /s '>x</a></svg></table>", {"H; x#/s#"}},
      {"an svg link by xlink:href", kHead + "<svg><a xlink:href=/s>x</a></svg></table>", {"H; x#/s#"}},
      {"CDATA in svg is text", kHead + "<svg><![CDATA[a<td>b]]></svg>c</table>", {"H; a<td>b c"}},
      {"CDATA outside svg is a comment up to its first >", kHead + "a<![CDATA[<td>b]]>c</table>", {"H; ab]]>c"}},
      {"an end tag of an svg element closes it", "<table><tr><td>a<svg><g></g>b</svg><td>c</table>", {"a b|c"}},
  });
}

TEST(HtmlTreeConstruction, TextOnlyElementsHoldNoTables) {
  std::vector<Case> cases;
  for (const char* tag : {"title", "textarea", "xmp", "iframe", "noembed", "noframes", "style", "script"}) {
    std::string t(tag);
    // The <plaintext> inside must be mere text as well: read as a tag, it would turn the rest of
    // the page into text and the "real" table would be lost.
    cases.push_back({tag, "<" + t + "><table><tr><td>x</table><plaintext></" + t + "><table><tr><td>real</table>",
                     {"real"}});
  }
  cases.push_back({"a comment", "<!-- <table><tr><td>x</table> --><table><tr><td>real</table>", {"real"}});
  // A textarea decodes character references, so &amp; becomes &, whereas the xmp in the next case
  // keeps the five characters. In both, the <td> is text and starts no cell.
  cases.push_back({"a textarea's text is the cell's", kHead + "<textarea><td>x &amp; y</textarea></table>", {"H; <td>x & y"}});
  cases.push_back({"an xmp's text too, as it stands", kHead + "<xmp><td>x &amp; y</xmp></table>", {"H; <td>x &amp; y"}});
  // After "<!--<script>" the first </script> only ends the inner script, so the table with x is
  // still script text. The second </script> closes the element.
  cases.push_back({"a script's escapes hide the end tag written inside it",
                   "<script><!--<script>document.write('</script><table><tr><td>x</table>')</script>--></script>"
                   "<table><tr><td>real</table>",
                   {"real"}});
  cases.push_back({"a noscript holds markup, as in a browser without scripts",
                   "<noscript><table><tr><td>n</table></noscript><table><tr><td>m</table>", {"n", "m"}});
  cases.push_back({"a noscript in the head too", "<head><noscript><table><tr><td>n</table></noscript></head>", {"n"}});
  // Here, unlike in the loop above, the <plaintext> is read as a tag. The table after it is text,
  // so the expected list is empty.
  cases.push_back({"a plaintext in a noscript is the switch", "<noscript><plaintext><table><tr><td>n</table>", {}});
  expectAll(cases);
}

// Shows which tags close open table parts by themselves. After "a</tbody>" the cell, its row and
// the body are closed, so the next <td> opens a new row and the result is "H; a; b". A <table>
// directly in a row leaves the first table with a row but no cells, dumped as "".
TEST(HtmlTreeConstruction, TableParts) {
  expectAll({
      {"a cell closes the caption", "<table><caption>Cap<td>x</table>", {"x"}},
      {"a cell closes a select in a table", kHead + "<select><option>a<td>b</table>", {"H|F2; a|b"}},
      {"column groups", "<table><colgroup><col><col span=2><tr><td>x</table>", {"x"}},
      {"a table start tag closes the table", "<table><tr><td>a<table><tr><td>b</table>", {"a", "b"}},
      {"a table start tag in a row closes the table", "<table><tr><table><tr><td>b</table>", {"", "b"}},
      {"an end tag of a row part closes the cell", kHead + "a</tbody><td>b</table>", {"H; a; b"}},
      {"cells after the table's end are none of its", "<table><tr><td>a</table><td>b</td>", {"a"}},
      {"a frameset after a table is ignored", "<table><tr><td>a</table><frameset><frame></frameset>", {"a"}},
  });
  // The dump above shows no caption, so the page is opened again to see that the caption's text
  // became the table's name.
  auto db = platform::HtmlDatabase::fromBytes("<table><caption>Cap<td>x</table>");
  EXPECT_EQ(db->tableDef(0).name, "Cap");
}

// An empty paragraph or a br separates the text around it, giving "a b"; an ignored end tag leaves
// no gap, giving "abc".
TEST(HtmlTreeConstruction, ParagraphAndBreakEndTags) {
  expectAll({
      {"</p> without a p is an empty paragraph", kHead + "a</p>b</table>", {"H; a b"}},
      {"</br> is a br", kHead + "a</br>b</table>", {"H; a b"}},
      {"any other stray end tag is nothing", kHead + "a</x>b</span>c</table>", {"H; abc"}},
  });
}

// Thousands of end tags arrive while 246 divs are open, and the x behind them must still land in
// the cell. In the last case the </table> does end the table, so b belongs to no cell.
TEST(HtmlTreeConstruction, StrayEndTags) {
  expectAll({
      {"end tags of formatting elements open below divs",
       kHead + "<b><i>" + repeat("<div>", 246) + repeat("</b></i>", 2000) + "x</table>", {"H; x"}},
      {"end tags of an element open below a block", kHead + "<li>" + repeat("<div>", 246) + repeat("</li>", 2000) +
                                                          "x</table>",
       {"H; x"}},
      {"cell and row end tags outside tables", "</td></tr></table><table><tr><td>a</td></tr></table></td>", {"a"}},
      {"a stray </table> inside a cell", kHead + "a</table>b", {"H; a"}},
  });
}

// The longest known name wins: "&notit;" gives the sign for "not" and then "it;", while "&notin;"
// is one sign. In an attribute a name without its semicolon stays as written before "=" or a
// letter, so "&copy=2" is kept and "&copy;" decoded. Numbers 128 to 159 are read as windows-1252
// where it has a character: 128 is the euro sign, 0x81 stays U+0081.
TEST(HtmlTreeConstruction, CharacterReferences) {
  struct {
    const char* markup;
    platform::Cell value;
  } cases[] = {
      {"&check; &bigstar; a&NewLine;b", "\xE2\x9C\x93 \xE2\x98\x85 a b"},
      {"&NotNestedGreaterGreater; &CounterClockwiseContourIntegral;", "\xE2\xAA\xA2\xCC\xB8 \xE2\x88\xB3"},
      {"&#0;|&#xD800;|&#x110000;|&#99999999999;", "\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD"},
      {"&#128;&#x9F;&#x81;", "\xE2\x82\xAC\xC5\xB8\xC2\x81"},
      {"&# &#x; &#a; &", "&# &#x; &#a; &"},
      {"&#65&#x42;&#67x", "ABCx"},
      {"&ampx &ltb &gtc &amp;x", "&x <b >c &x"},
      {"&notit; &notin &notin;", "\xC2\xACit; \xC2\xACin \xE2\x88\x89"},
      {"&eacute;&amp;&lt;&#233;&nbsp;x", "\xC3\xA9&<\xC3\xA9 x"},
      {"<a href='/q?a=1&copy=2&copy;&#0;x&amp'>q</a>", "q#/q?a=1&copy=2\xC2\xA9\xEF\xBF\xBDx&#"},
      {"<a href='/q?&notit;&not;x&amp=y'>q</a>", "q#/q?&notit;\xC2\xACx&amp=y#"},
  };
  for (auto& c : cases) {
    auto db = platform::HtmlDatabase::fromBytes(kHead + c.markup + "</table>");
    EXPECT_EQ(db->tableDef(0).cell(0, 0), c.value) << c.markup;
  }
  // A NUL is dropped from text, but is U+FFFD in an attribute value and a title.
  auto db = platform::HtmlDatabase::fromBytes(
      std::string("<title>T\0</title><table><tr><td>H<tr><td><a href=\"a\0b\">x\0y</a></table>", 70));
  // The length 70 given above is needed because a string built from the bare literal would stop at
  // its first NUL. The expected literal is split before "b" since b is a hex digit and would be
  // taken into the \xBD escape.
  EXPECT_EQ(db->tableDef(0).cell(0, 0), "xy#a\xEF\xBF\xBD" "b#");
  EXPECT_EQ(db->tableDef(0).name, "T\xEF\xBF\xBD");
}

}  // namespace
