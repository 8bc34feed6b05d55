// The reader against a browser's parser: the tables, rows and cells the reader gives a page are
// those a browser's tree of the page holds (parse5 builds the tree, oracle/tables.js reads it
// by the reader's rules). Cases written from the HTML tree-construction rules, then a few
// thousand generated tag-soup pages. A page that reads differently is shrunk to the smallest
// page that still does, which is printed with both readings.
//
// By design, the two readings part only where the page reader's data model says so, and the
// oracle follows it there too:
// - A table's first row is its headings, and a heading is its cell's text alone (a link in it
//   gives no "#address#").
// - The page's character set is the reader's: its byte-order mark, its meta charset, else UTF-8
//   or windows-1252. Both sides read the text so decoded, so `<meta charset>` is honoured.
// - Tables count in the order of their start tags, a nested one after the one around it, and
//   a nested table's text is its own, not the outer cell's.
// - Cell text: every run of white space (no-break spaces too) one blank, none at the ends; a br
//   and the start and end of a block element separate words; scripts, styles and comments
//   hold no text (nor links, in svg's script); U+0080 to U+009F read as windows-1252. The text of a textarea, xmp, iframe,
//   noembed or noframes in a cell is the cell's, as is text in svg and math (a browser does
//   not show the content of the last three).
// - `<noscript>` is read as a browser with scripts turned off reads it: its content is markup.
// - The page's title is its first title element in the order the page writes them; a browser's
//   document.title takes the first in the tree, which differs only for a title written in a
//   table's rows after one in a cell (the later one moves before the table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BrowserOracle.h"

using browser_oracle::Differences;
using browser_oracle::Oracle;
using browser_oracle::Reading;
using browser_oracle::ReaderReading;
using browser_oracle::Show;

using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Start tags of one name, each with an attribute of its own: "<b id=1>", "<b id=2>", ...
std::string numbered(const std::string& open, size_t n) {
  std::string out;
  for (size_t i = 1; i <= n; ++i) out += open + std::to_string(i) + ">";
  return out;
}

struct BrowserCase {
  const char* rule;
  std::string page;
};

// One case for each rule of tree building that decides what a table, row or cell holds.
std::vector<BrowserCase> Cases() {
  const std::string after = "<table><tr><td>after</td></tr></table>";
  return {
      // Formatting elements: the list of active ones, reopened and closed as a browser does.
      {"formatting: misnested b and i", "<table><tr><td>1<b>2<i>3</b>4</i>5</td></tr></table>"},
      {"formatting: an open b does not leak into the next cell",
       "<table><tr><td>H<td>I<tr><td><b>bold<td>plain</table>"},
      {"formatting: reopened after a paragraph ends", "<p><b>x<p>y</b>" + after},
      {"formatting: 127 paragraphs of unclosed font, then tables",
       repeat("<p><font face=Arial>text", 127) + "<table><tr><td>H<tr><td>r</table>" + after},
      {"formatting: 300 unclosed b before a table", repeat("<b>", 300) + "<table><tr><td>H<tr><td>b</table>"},
      {"formatting: a link inside a link closes the first",
       "<table><tr><td>H<tr><td><a href=/1>one<a href=/2>two</a></table>"},
      {"formatting: a link reopened past a b keeps its first href among repeated and bare names",
       "<table><tr><td>H<tr><td><b><a title href=/1 href=/2 rel>one</b>two<td><i id=a rel><a href=/3 rel=x id>3</i>4</table>"},
      {"formatting: a link open across cells stays in its cell",
       "<table><tr><td>H<td>I<tr><td><a href=/1>one<td>two</table>"},
      {"formatting: end tag of a b opened outside the table", "<b><table><tr><td>a</b>b</table>"},
      {"formatting: nobr reopened", "<table><tr><td><nobr>a<nobr>b</table>"},
      // The same rules where the list and the stack are thousands long (they are kept in blocks).
      {"formatting: misnested b and i after a thousand closed ones in the list",
       "<p>" + numbered("<b id=", 1020) + "</p><table><tr><td>1<b>2<i>3<u>4<s>5</b>6</i>7<a href=/a>8<div>9</a>0</div></table>"},
      {"formatting: a thousand reopened in a cell, then misnested across a div",
       "<table><tr><td>H<tr><td><p>" + numbered("<i id=", 1100) + "</p>x<b>1<div>2</b>3</div><td>y</table>"},
      {"formatting: a link a marquee's marker kept, after a thousand closed ones in the list",
       "<table><tr><td>H<tr><td><p>" + numbered("<i id=", 1100) +
           "</p><table><tr><td><a href=/o><table><marquee></table></table><span>s</span></table>"},
      {"formatting: the markers of a thousand marquees left behind keep a link from reopening",
       "<table><tr><td>H<tr><td><table><tr><td><a href=/o><table>" + repeat("<marquee>", 1100) +
           "</table></table><span>s</span></table>"},
      {"formatting: misnested in each of 75 nested cells, closed from the inside out",
       repeat("<table><tr><td>H<tr><td>1<b>2<a href=/l>", 75) + repeat("3<i>4</b>5</i>6</a>7<a href=/m>8</table>", 75)},
      {"formatting: a b closed across 300 spans and a div",
       "<table><tr><td>H<tr><td><b>a" + repeat("<span>", 300) + "<div>x</b>y</div>z</table>"},
      {"deep: an end tag does not pass a div 300 elements below",
       "<table><tr><td>H<tr><td><x>a<div>b" + repeat("<span>", 300) + "<p>c</p></x>d</div>e<td>f</table>"},
      {"deep: a div end finds the div nine thousand elements below",
       "<table><tr><td>H<tr><td><div>a" + repeat("<span>", 9000) + "<div>b</div>c</div>d<td>e</table>"},
      // Deep nesting.
      {"deep: a table inside 300 nested divs", repeat("<div>", 300) + "<table><tr><td>deep</table>" + after},
      {"deep: a cell holding 300 nested spans, rows after it",
       "<table><tr><td>H<tr><td>" + repeat("<span>", 300) + "deep<tr><td>next</table>" + after},
      {"deep: 100 nested tables", repeat("<table><tr><td>x", 100)},
      {"deep: 600 nested divs in a cell", "<table><tr><td>" + repeat("<div>", 600) + "a<td>b</table>"},
      // Foster parenting: what stands in a table outside its cells goes before the table.
      {"foster: text between cells goes before the table",
       "<table><tr><td>out<table>junk<tr>more<td>in</td>tail</tr></table></table>"},
      {"foster: a carriage return by reference is white space", "<table><tr><td>1<table>&#13;<b>x</table></table>"},
      {"foster: a div in a table", "<table><tr><td>o<table><div>d</div><tr><td>x</table></table>"},
      {"foster: a b in a row wraps no cell", "<table><tr><td>H<tr><b><td>x</b>y</table>"},
      {"foster: a form in a table", "<table><form><tr><td>f<input></form><td>g</table>"},
      {"foster: a table in a table's text", "<table><tr><td>H</td>t<table><tr><td>in</table></table>"},
      {"foster: text past a table's white space joins the text before the table",
       "<table><tr><td>1<table>\n<!-- c -->x</table>2</table>"},
      {"by design: the title is the first the page writes, though a later one goes before the table",
       "<table><tr><td><title>t</title><tr><title>u</title></table>"},
      // Rows and cells closed by what follows.
      {"cells: an end tr closes the cell", "<table><tr><td><div>a</tr><td>b</table>"},
      {"cells: a caption closed by a row", "<table><caption>c<tr><td>x</table>"},
      {"cells: a select closed by the next cell", "<table><tr><td><select><option>a<td>b</table>"},
      {"cells: an hr in a select", "<table><tr><td><select><option>o<hr>x</select>y</table>"},
      {"cells: a paragraph in quirks mode holds the table", "<p>a<table><tr><td>x</table>b"},
      {"cells: a paragraph in no-quirks mode ends at the table",
       "<!DOCTYPE html><p>a<table><tr><td>x</table>b"},
      {"cells: a nested table in a caption", "<table><caption>c<table><tr><td>in</table>d</caption><tr><td>x</table>"},
      // svg and math: their elements are theirs, their integration points hold HTML again.
      {"foreign: a table in svg foreignObject in a cell",
       "<table><tr><td>out<svg><foreignObject><table><tr><td>in</table></foreignObject></svg></table>"},
      {"foreign: a table in math mi", "<math><mi><table><tr><td>m</table></mi></math>"},
      {"foreign: a td in svg desc ends the cell", "<table><tr><td>a<svg><desc><td>b</desc></svg></table>"},
      {"foreign: a td in svg is svg's", "<table><tr><td>a<svg><td>b</td></svg>c</table>"},
      {"foreign: svg's own a href is a link",
       "<table><tr><td>H<tr><td><svg><a href=\"/s\"><text>S</text></a></svg></table>"},
      {"foreign: svg's own a xlink:href is a link",
       "<table><tr><td>H<tr><td><svg><a xlink:href=\"/x\"><text>X</text></a></svg></table>"},
      {"foreign: a p breaks out of svg", "<table><tr><td>a<svg><g><p>b<td>c</table>"},
      {"foreign: a table breaks out of svg", "<table><tr><td>a<svg><table><tr><td>b</table></svg>c</table>"},
      {"foreign: font with color breaks out of math", "<table><tr><td>a<math><font color=red>b<td>c</table>"},
      {"foreign: font without attributes stays in svg", "<table><tr><td>a<svg><font>b<td>c</svg></table>"},
      {"foreign: math annotation-xml in HTML", "<math><annotation-xml encoding=\"text/html\"><table><tr><td>ax</table>"},
      {"foreign: math annotation-xml in svg", "<math><annotation-xml encoding=\"image/svg+xml\"><svg><td>x</svg>"},
      // Past the first few attributes, a tag's names are told apart by hash: the first of a
      // name counts there too, spelt in any case.
      {"foreign: annotation-xml's encoding after many attributes",
       "<table><tr><td>a<math><annotation-xml x0=0 x1=1 x2=2 x3=3 x4=4 x5=5 x6=6 x7=7 x8=8 x9=9 x10=10 x11=11 x12=12 x13=13 x14=14 x15=15 x16=16 x17=17 x18=18 x19=19 ENCODING=\"text/html\" encoding=svg><table><tr><td>in</table>"
       "</annotation-xml></math>b</table>"},
      {"foreign: annotation-xml's later encoding does not count",
       "<table><tr><td>a<math><annotation-xml x0=0 x1=1 x2=2 x3=3 x4=4 x5=5 x6=6 x7=7 x8=8 x9=9 x10=10 x11=11 x12=12 x13=13 x14=14 x15=15 x16=16 x17=17 x18=18 x19=19 encoding=svg ENCODING=\"text/html\"><table><tr><td>in</table>"
       "</annotation-xml></math>b</table>"},
      {"foreign: svg title is not the page's", "<svg><title>S</title></svg><title>T</title><table><tr><td>x</table>"},
      {"foreign: CDATA in svg is text", "<table><tr><td>a<svg><![CDATA[<td>b]]></svg>c</table>"},
      {"foreign: an svg tr or colgroup is no table part when the mode is reset",
       "<svg><tr><title><table><tr><td>a</table><table><tr><td>b</table></title></svg>"},
      {"foreign: an HTML end tag does not close math's mi", "<table><math><mi><font color=red></mi><td>a<th>b</table>"},
      {"foreign: an end tag does not close svg's desc", "<table><tr><td><svg><desc><b>x</desc>y</b></svg><td>z</table>"},
      {"foreign: CDATA at an integration point is text", "<table><tr><td><svg><foreignObject><![CDATA[<td>x]]></svg></table>"},
      {"foreign: CDATA where text reopened a formatting element in foreignObject is a comment",
       "<table><tr><td><svg><foreignObject><table><b></table>t<![CDATA[<td>x]]></svg></table>"},
      {"foreign: mtext holds cells", "<table><tr><td>a<math><mtext><td>b</mtext></math></table>"},
      // Elements that hold text, not markup.
      {"text-only: title", "<title>t<table><tr><td>no</table></title><table><tr><td>yes</table>"},
      {"text-only: textarea", "<table><tr><td>a<textarea><table><tr><td>no</table></textarea><td>b</table>"},
      {"text-only: the newline right after textarea is no part of it", "<table><tr><td>a<textarea>\nb</textarea></table>"},
      {"text-only: xmp", "<xmp><table><tr><td>no</table></xmp><table><tr><td>yes</table>"},
      {"text-only: iframe", "<iframe><table><tr><td>no</table></iframe><table><tr><td>yes</table>"},
      {"text-only: noembed", "<noembed><table><tr><td>no</table></noembed><table><tr><td>yes</table>"},
      {"text-only: noframes", "<noframes><table><tr><td>no</table></noframes><table><tr><td>yes</table>"},
      {"text-only: noframes reopens no formatting element",
       "<table><tr><td>H<tr><td><table><tr><td><a href=/o><table><marquee></table></table><noframes>n</noframes></table>"},
      {"formatting: text before noframes reopens the link a marquee's marker kept",
       "<table><tr><td>H<tr><td><table><tr><td><a href=/o><table><marquee></table></table>t<noframes>n</noframes></table>"},
      {"formatting: a link a marquee's marker kept reopens in the outer cell",
       "<table><tr><td>H<tr><td><table><tr><td><a href=/o><table><marquee></table></table><span>s</span></table>"},
      {"text-only: noframes in a table", "<table><tr><td>a<noframes></td><td>no</noframes>b<td>c</table>"},
      {"text-only: style", "<table><tr><td>a<style><td>no</style>b</table>"},
      {"text-only: script", "<table><tr><td>a<script>x='<td>no</td>';</script>b</table>"},
      {"text-only: script with an escaped script inside",
       "<table><tr><td>a<script><!--<script></script><td>no</script>--></script>b</table>"},
      {"text-only: comment", "<table><tr><td>a<!-- <td>no -- --!>b<!-->c<!--->d</table>"},
      {"text-only: bogus comments", "<table><tr><td>a<?php <td> ?>b<!x <td>>c</table>"},
      {"text-only: plaintext inside title", "<title>a<plaintext>b</title><table><tr><td>yes</table>"},
      {"text-only: plaintext inside textarea", "<textarea><plaintext></textarea><table><tr><td>yes</table>"},
      {"text-only: plaintext inside xmp, iframe, noembed, noframes, style, script, a comment",
       "<xmp><plaintext></xmp><iframe><plaintext></iframe><noembed><plaintext></noembed><noframes><plaintext>"
       "</noframes><style><plaintext></style><script><plaintext></script><!--<plaintext>--><table><tr><td>yes</table>"},
      {"text-only: plaintext inside noscript", "<noscript><plaintext></noscript><table><tr><td>after</table>"},
      {"text-only: plaintext after rows", "<table><tr><td>H<tr><td>a<plaintext><td>b &amp; <table>"},
      {"noscript: its content is markup", "<noscript><table><tr><td>n</table></noscript><table><tr><td>x</table>"},
      {"noscript: in the head", "<head><noscript><style>x</style><table><tr><td>n</table></noscript></head>" + after},
      // Character references.
      {"references: &#0; is U+FFFD", "<table><tr><td>a&#0;b</table>"},
      {"references: &#0; in an href", "<table><tr><td>H<tr><td><a href=\"/q?a&#0;b\">L</a></table>"},
      {"references: surrogates and beyond U+10FFFF", "<table><tr><td>&#xD800;|&#xDFFF;|&#x110000;|&#99999999999;</table>"},
      {"references: bare &# and &#x; stay as written", "<table><tr><td>a&#b &#x; &#; &#xg;</table>"},
      {"references: named ones of the whole list", "<table><tr><td>&check; &bigstar; a&NewLine;b &CounterClockwiseContourIntegral;</table>"},
      {"references: legacy names without ; in text", "<table><tr><td>&copy2016 &notit &ampx &lt3 &Eacuteb &nbsp;</table>"},
      {"references: legacy names in attribute values",
       "<table><tr><td>H<tr><td><a href=\"/q?a=1&copy=2&not;3&amp=4&ltx&lt&gt5\">q</a></table>"},
      {"references: C1 numbers read as windows-1252", "<table><tr><td>&#150;&#x80;&#159;&#129;</table>"},
      {"references: in a title and a caption", "<title>a&amp;b&eacute</title><table><caption>&lt;c&gt</caption></table>"},
      // End tags a browser reads as something else.
      {"end tags: </p> without a p is an empty paragraph", "<table><tr><td>a</p>b</table>"},
      {"end tags: </br> is a br", "<table><tr><td>a</br>b</table>"},
      {"end tags: stray cell, row and table ends", "</td></tr></table><table><tr><td>a</td></td></tr></tr><td>b</table></table>" + after},
      {"end tags: </tbody> in a thead row is ignored", "<table><thead><tr><td>a</tbody><td>b<tr><td>c</table>"},
      {"end tags: </form> leaves what it holds open", "<table><tr><td><form><b>x</form>y<td>z</table>"},
      {"end tags: a link after </form> goes outside it", "<table><tr><td>H<tr><td><form><a href=/1>x</form><a href=/2>y</table>"},
      {"end tags: a name never opened", "<table><tr><td>a</x></span>b</table>"},
      {"end tags: tables after </body> and </html>", "<body></body></html><table><tr><td>late</table>"},
      // NUL: dropped from the text, U+FFFD where a browser keeps it.
      {"NUL: in text", "<table><tr><td>a\0b</table>"s},
      {"NUL: in an attribute value", "<table><tr><td>H<tr><td><a href=\"/a\0b\">L</a></table>"s},
      {"NUL: in a title", "<title>a\0b</title><table></table>"s},
      {"NUL: in svg it is U+FFFD, at an integration point dropped",
       "<table><tr><td><svg>a\0b<desc>c\0d</desc></svg><math><mi>e\0f</mi></math></table>"s},
      // Template content is no part of the page.
      {"template: in a cell", "<table><tr><td>a<template><td>x</template>b</table>"},
      {"template: holding a table", "<template><table><tr><td>t</table></template>" + after},
      {"template: a caption in its rows stays in it", "<table><tr><td><template><tr><caption>a</template>b</table>"},
      {"template: in a table", "<table><template><tr><td>t</template><tr><td>x</table>"},
      // The data model, by design: headings text only, the meta charset decides.
      {"by design: a heading link is text only", "<table><tr><td><a href=/h>H</a><tr><td><a href=/r>R</a></table>"},
      {"by design: meta charset", "<meta charset=windows-1252><table><tr><td>\xC3\xA9</table>"},
  };
}

// The sorts of difference between the reader's reading of the page and a browser's.
std::vector<std::string> KindsOfDifference(const std::string& page) {
  std::vector<std::string> kinds;
  for (const std::string& d : Differences(ReaderReading(page), Oracle::Shared().Read(page)))
    kinds.push_back(browser_oracle::KindOf(d));
  return kinds;
}

// The report for a page that reads differently: the page, the smallest one that still differs
// in the way its first difference does, and the readings of that one.
std::string Explain(const std::string& page) {
  const std::vector<std::string> first = KindsOfDifference(page);
  if (first.empty()) return "  page:     " + browser_oracle::ShowPage(page) + "\n  (reads alike when read alone)\n";
  const std::string kind = first.front();
  std::string small = browser_oracle::Shrink(page, [&](const std::string& candidate) {
    std::vector<std::string> kinds = KindsOfDifference(candidate);
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  });
  Reading reader = ReaderReading(small), browser = Oracle::Shared().Read(small);
  std::string out;
  if (page.size() <= 400) out += "  page:     " + browser_oracle::ShowPage(page) + "\n";
  out += "  smallest: " + browser_oracle::ShowPage(small) + "\n";
  for (const std::string& d : Differences(reader, browser)) out += "    - " + d + "\n";
  out += "  the reader:\n" + Show(reader) + "  a browser:\n" + Show(browser);
  return out;
}

#define SKIP_WITHOUT_ORACLE()                                                               \
  if (!Oracle::Shared().missing().empty()) GTEST_SKIP() << "no browser's parser to compare with: " \
                                                        << Oracle::Shared().missing()

// The harness itself: a plain page, on which no parser could differ, read by the oracle to the
// last character (an href keeps its tab and backslash through the way back).
TEST(HtmlAsABrowserReadsIt, TheOracleReadsAPlainPage) {
  SKIP_WITHOUT_ORACLE();
  const Reading r = Oracle::Shared().Read(
      "<title> Quotes </title><table><caption>Last <b>trade</b></caption><tr><th>Sym<th><a href=/s>Last</a>"
      "<tr><td><a href=\" /q?s=A&amp;t=1\ta\\b \">A</a><td>1<br>2</table><table></table>");
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.title, "Quotes");
  ASSERT_EQ(r.tables.size(), 2u);
  EXPECT_EQ(r.tables[0].caption, "Last trade");
  EXPECT_EQ(r.tables[0].headings, (std::vector<std::string>{"Sym", "Last"}));
  EXPECT_EQ(r.tables[0].rows, (std::vector<std::vector<std::string>>{{"A#/q?s=A&t=1\ta\\b#", "1 2"}}));
  EXPECT_TRUE(r.tables[1].headings.empty() && r.tables[1].rows.empty());
}

TEST(HtmlAsABrowserReadsIt, TreeBuildingCases) {
  SKIP_WITHOUT_ORACLE();
  const std::vector<BrowserCase> cases = Cases();
  std::vector<std::string> pages;
  for (const BrowserCase& c : cases) pages.push_back(c.page);
  const std::vector<Reading> browser = Oracle::Shared().Read(pages);
  size_t agree = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    if (Differences(ReaderReading(cases[i].page), browser[i]).empty()) {
      ++agree;
      continue;
    }
    ADD_FAILURE() << cases[i].rule << ": read otherwise than a browser reads it\n" << Explain(cases[i].page);
  }
  std::printf("tree-building cases: %zu of %zu read as a browser reads them\n", agree, cases.size());
}

// ---- generated tag soup ------------------------------------------------------------------------

// A small generator of its own, so that every machine makes the same pages.
class Soup {
 public:
  explicit Soup(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  size_t below(size_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return size_t(state_ % n);
  }
  std::string_view pick(const std::vector<std::string_view>& from) { return from[below(from.size())]; }

  // A page of tables with whatever a careless or hostile page puts around and in them.
  std::string page() {
    static const std::vector<std::string_view> structure = {
        "<table>", "<table>", "</table>", "<tr>", "<tr>", "</tr>", "<td>", "<td>", "<td>", "</td>", "<th>",
        "</th>", "<caption>", "</caption>", "<tbody>", "<thead>", "</tbody>", "<tfoot>", "<colgroup><col>", "<col>",
        "</colgroup>"};
    static const std::vector<std::string_view> inline_ = {
        "<a href=\"/q?s=IBM\">", "<a href='/n?a=1&amp;b=2'>", "<a href=/x&copy=1>", "<a name=n>", "</a>",
        "<b>", "<i>", "</b>", "</i>", "<font face=Arial>", "<font color=red>", "</font>", "<u>", "<nobr>",
        "<span>", "</span>", "<small>", "<em>", "</em>", "<img src=i.gif>", "<input type=hidden>", "<a href=/b>",
        "</nobr>", "<strike>", "</u>", "<image src=x>", "<button>", "</button>"};
    static const std::vector<std::string_view> blocks = {
        "<p>", "</p>", "<div>", "</div>", "<br>", "</br>", "<li>", "<h1>", "</h1>", "<center>", "<form>",
        "</form>", "<hr>", "<select><option>o", "</select>", "<pre>\n", "<ul>", "<dl><dt>", "<blockquote>", "<h2>",
        "<listing>\n", "<body bgcolor=white>", "<html lang=en>", "<frameset>", "<option>", "<optgroup>"};
    static const std::vector<std::string_view> foreign = {
        "<svg>", "</svg>", "<math>", "</math>", "<svg><foreignObject>", "</foreignObject>", "<svg><desc>",
        "</desc>", "<math><mi>", "</mi>", "<math><mtext>", "<math><annotation-xml encoding=\"text/html\">",
        "<svg><a href=\"/svg\">", "<svg><g>", "</g>", "<svg><text>", "<svg><title>", "<math><ms>", "<math><mi><mglyph>",
        "<svg viewBox='0 0 1 1'>", "<svg><foreignObject><svg>"};
    static const std::vector<std::string_view> references = {
        "&amp;", "&nbsp", "&nbsp;", "&eacute;", "&copy", "&#233;", "&#x41;", "&#0;", "&#xD800;", "&#x110000;",
        "&#", "&#x;", "&check;", "&notit;", "&ampx", "&lt", "&bigstar;", "&NewLine;", "&#150;", "&AMP;",
        "&Eacute", "&gt;", "&amp;amp;", "&#x2028;", "&#160;", "&#128;", "&Aacute", "&#X41;", "&#0065;", "&Amp;",
        "&#x0000000041;"};
    static const std::vector<std::string_view> stray = {
        "</x>", "</td>", "</tr>", "</table>", "</span>", "</html>", "</body>", "</caption>", "</p>", "</li>"};
    static const std::vector<std::string_view> textOnly = {
        "<!-- c -->", "<!-- <table><tr><td>c -->", "<!-->", "<!--->", "<title>t<td>x</title>",
        "<textarea><table><tr><td>t</textarea>", "<xmp><td>x</xmp>", "<iframe><td>i</iframe>",
        "<noembed><td>e</noembed>", "<noframes><td>f</noframes>", "<style>td{}</style>",
        "<script>if(a<b)x='<td>s';</script>", "<noscript><td>n</noscript>", "<template><td>t</template>",
        "<template><table><tr><td>t</table></template>", "<?x <td> ?>", "<!DOCTYPE html>", "<textarea>\nx</textarea>"};
    static const std::vector<std::string_view> words = {"a", "Q1", "12.5", " ", "\n", "x y", "IBM", "\xC3\xA9t\xC3\xA9",
                                                   "-", "\xC2\xA0", "<", ">", "&", "\r\n", "\t", "a\0b"sv, "<a href=\"/\0\">"sv,
                                                          "<title>\0</title>"sv};
    // Tags spelt as careless pages spell them, and the elements whose scope rules are odd.
    static const std::vector<std::string_view> odd = {
        "<TD>", "<TABLE border=1>", "</TR>", "<td/>", "<table/>", "<br/>", "</br >", "<td\nclass=x>",
        "< td>", "</ td>", "<a href=\"/1\" href=\"/2\">", "<A HREF = '/up' >", "<a href=/q?a=1&b=2>",
        "<td a=b\"c>", "<marquee>", "</marquee>", "<object>", "</object>", "<applet>", "<dd>", "<dt>",
        "<h3><h4>", "<button><p>", "<a href=/o><table><tr><td>", "<base href=/>", "<meta name=x>", "<link rel=x>",
        "<![CDATA[<td>c]]>", "<?xml version=\"1.0\"?>", "&NotNestedLessLess;", "&#x0D;", "&#13;", "<nobr><nobr>"};
    std::string p = below(4) ? "<table>" : "";
    const size_t parts = below(10) ? 10 + below(60) : 100 + below(300);  // one page in ten long
    for (size_t i = 0; i < parts; ++i) {
      size_t k = below(100);
      if (k < 28) p += pick(structure);
      else if (k < 41) p += pick(words);
      else if (k < 53) p += pick(inline_);
      else if (k < 63) p += pick(blocks);
      else if (k < 71) p += pick(foreign);
      else if (k < 80) p += pick(references);
      else if (k < 86) p += pick(stray);
      else if (k < 93) p += pick(textOnly);
      else p += pick(odd);
    }
    if (below(40) == 0) p += "<plaintext><td>p";
    return p;
  }

 private:
  uint64_t state_;
};

TEST(HtmlAsABrowserReadsIt, GeneratedTagSoup) {
  SKIP_WITHOUT_ORACLE();
  // 3000 pages of the seed below; the first 6 that differ are shrunk and shown. For a longer
  // hunt, PELLANDOR_SOUP_PAGES, PELLANDOR_SOUP_SEED and PELLANDOR_SOUP_SHOWN say otherwise.
  auto setting = [](const char* name, size_t otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? size_t(std::strtoull(v, nullptr, 10)) : otherwise;
  };
  const size_t kPages = setting("PELLANDOR_SOUP_PAGES", 3000);
  const size_t kShown = setting("PELLANDOR_SOUP_SHOWN", 6);
  Soup soup(setting("PELLANDOR_SOUP_SEED", 20270102));
  std::vector<std::string> pages;
  for (size_t i = 0; i < kPages; ++i) pages.push_back(soup.page());
  const std::vector<Reading> browser = Oracle::Shared().Read(pages);
  size_t sameCount = 0, sameCells = 0;
  std::vector<std::string> shown;
  for (size_t i = 0; i < kPages; ++i) {
    Reading reader = ReaderReading(pages[i]);
    if (reader.tables.size() == browser[i].tables.size()) ++sameCount;
    if (Differences(reader, browser[i]).empty()) {
      ++sameCells;
      continue;
    }
    if (shown.size() < kShown) {
      std::string report = Explain(pages[i]);
      if (std::find(shown.begin(), shown.end(), report) == shown.end()) shown.push_back(report);
    }
  }
  std::printf("generated pages: the table count a browser reads on %zu of %zu, its rows and cells on %zu\n",
              sameCount, kPages, sameCells);
  for (const std::string& s : shown) ADD_FAILURE() << "a generated page read otherwise than a browser reads it\n" << s;
  EXPECT_EQ(sameCells, kPages) << "pages read otherwise than a browser reads them";
}

}  // namespace
