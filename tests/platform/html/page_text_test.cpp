// Character sets of pages and the text rules of cells.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "platform/html/PageText.h"

using platform::html::DecodePage;
using platform::html::FoldCase;
using platform::html::IsValidUtf8;
using platform::html::MetaCharset;
using platform::html::NormalizeSpace;

namespace {

// One page as raw bytes, with the UTF-8 text and the name of the set expected from it.
struct DecodeCase {
  const char* what;
  std::string bytes;
  std::string text;      // expected UTF-8 text
  std::string encoding;  // expected set
  // Found by the test library when it prints a parameter, so a failure shows the name of the case
  // and not its raw bytes.
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }
};

class HtmlDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(HtmlDecode, GivesUtf8) {
  const DecodeCase& c = GetParam();
  auto page = DecodePage(c.bytes);
  EXPECT_EQ(std::string(page.text), c.text) << c.what;
  EXPECT_EQ(page.encoding, c.encoding) << c.what;
  EXPECT_TRUE(IsValidUtf8(page.text)) << c.what;
}

// Stands in both the bytes and the expected text, as its ASCII characters come through unchanged.
// Only what follows differs: C3 A9 read as two windows-1252 characters becomes C3 83 C2 A9.
const std::string kMeta1252 = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">";

INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlDecode,
    testing::Values(
        DecodeCase{"plain ASCII", "<p>abc", "<p>abc", "utf-8"},
        DecodeCase{"valid UTF-8", "<p>caf\xC3\xA9 \xE2\x82\xAC", "<p>caf\xC3\xA9 \xE2\x82\xAC", "utf-8"},
        DecodeCase{"invalid UTF-8 falls back to windows-1252", "<p>caf\xE9 \x80 \x93x\x94",
                   "<p>caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D", "windows-1252"},
        DecodeCase{"windows-1252 byte left undefined keeps its code", "<p>\x81", "<p>\xC2\x81", "windows-1252"},
        DecodeCase{"UTF-8 byte-order mark is dropped", "\xEF\xBB\xBF<p>\xC3\xA9", "<p>\xC3\xA9", "utf-8"},
        DecodeCase{"UTF-8 mark with a broken sequence", "\xEF\xBB\xBF<p>\xE9", "<p>\xEF\xBF\xBD", "utf-8"},
        DecodeCase{"UTF-16LE mark", std::string("\xFF\xFE<\0p\0>\0\xE9\0\xAC\x20", 12), "<p>\xC3\xA9\xE2\x82\xAC",
                   "utf-16le"},
        DecodeCase{"UTF-16BE mark with a surrogate pair", std::string("\xFE\xFF\0<\0p\0>\xD8\x3D\xDE\x00", 12),
                   "<p>\xF0\x9F\x98\x80", "utf-16be"},
        DecodeCase{"UTF-16 lone surrogate and odd last byte", std::string("\xFF\xFE\x00\xDCx", 5),
                   "\xEF\xBF\xBD\xEF\xBF\xBD", "utf-16le"},
        DecodeCase{"meta windows-1252 over bytes that are valid UTF-8", kMeta1252 + "\xC3\xA9",
                   kMeta1252 + "\xC3\x83\xC2\xA9", "windows-1252"},
        DecodeCase{"meta ISO-8859-1 reads as windows-1252", "<meta charset=ISO-8859-1><p>\x80",
                   "<meta charset=ISO-8859-1><p>\xE2\x82\xAC", "windows-1252"},
        DecodeCase{"meta utf-8 over broken bytes", "<meta charset='utf-8'><p>\xE9",
                   "<meta charset='utf-8'><p>\xEF\xBF\xBD", "utf-8"},
        DecodeCase{"meta UTF-16 in an ASCII page counts as UTF-8", "<meta charset=utf-16><p>\xC3\xA9",
                   "<meta charset=utf-16><p>\xC3\xA9", "utf-8"},
        DecodeCase{"meta naming another set", "<meta charset=iso-8859-5><p>\xD0",
                   "<meta charset=iso-8859-5><p>\xD0\xB0", "iso-8859-5"},
        DecodeCase{"meta naming an unknown set", "<meta charset=no-such-set><p>\xE9",
                   "<meta charset=no-such-set><p>\xC3\xA9", "windows-1252"},
        DecodeCase{"meta naming a path is not handed on", "<meta charset=\"../../x\"><p>\xC3\xA9",
                   "<meta charset=\"../../x\"><p>\xC3\xA9", "utf-8"}),
    NamedByWhat());

// The name comes back in lower case and without blanks around it, whatever the quoting or the
// order of the attributes; an empty string means no declaration was found.
TEST(HtmlMetaCharset, FindsTheDeclarationOfTheHead) {
  EXPECT_EQ(MetaCharset("<html><head><META HTTP-EQUIV=content-type CONTENT='text/html;CHARSET=Shift_JIS'>"),
            "shift_jis");
  EXPECT_EQ(MetaCharset("<meta content=\"text/html; charset=koi8-r\" http-equiv=\"Content-Type\">"), "koi8-r");
  EXPECT_EQ(MetaCharset("<meta charset = \" UTF-8 \" />"), "utf-8");
  // A content charset without the http-equiv is not a declaration.
  EXPECT_EQ(MetaCharset("<meta name=x content='charset=koi8-r'>"), "");
  EXPECT_EQ(MetaCharset("<!-- <meta charset=koi8-r> --><meta charset=big5>"), "big5");
  // The start of the body ends the search.
  EXPECT_EQ(MetaCharset("<body><meta charset=big5>"), "");
  EXPECT_EQ(MetaCharset("<metadata charset=big5>"), "");
  EXPECT_EQ(MetaCharset("<meta charset=big5"), "big5");  // cut-off page
  // Only the beginning of a page is searched, and a declaration 70000 bytes in lies beyond that.
  EXPECT_EQ(MetaCharset(std::string(70000, ' ') + "<meta charset=big5>"), "");
}

TEST(HtmlTextRules, WhiteSpaceRunsAreOneBlankAndTrimmed) {
  // Some literals are split after an escape because a hex escape takes in every hex digit that
  // follows: "\xA012" would be one number. In the C1 row, 96 and 92 become the dash and the quote
  // of windows-1252, while 81 has no character there and stays.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  a  b  ", "a b"},
      {"a\t\r\n\fb", "a b"},
      {"\xC2\xA0" "12\xC2\xA0\xC2\xA0" "34\xC2\xA0", "12 34"},     // no-break spaces
      {"a\xE2\x80\x83" "b\xE3\x80\x80" "c", "a b c"},              // em space, ideographic space
      {"\xC2\x96 \xC2\x92" "s \xC2\x81", "\xE2\x80\x93 \xE2\x80\x99s \xC2\x81"},  // C1 as windows-1252
      {"\xC2\xA0", ""},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(NormalizeSpace(c.in), c.out) << c.in;
}

// Pieces join without a blank unless a boundary or white space lies between them. Boundaries at
// either end leave nothing, and several in a row, along with the blank before "ef", make one
// blank.
TEST(HtmlTextRules, BoundariesAndPiecesJoin) {
  platform::html::TextBuffer b;
  b.boundary();
  b.append("ab");
  b.append("cd");
  b.boundary();
  b.boundary();
  b.append(" ef ");
  b.boundary();
  EXPECT_EQ(b.text(), "abcd ef");
}

TEST(HtmlTextRules, FoldCaseOfAsciiAndLatin1) {
  EXPECT_EQ(FoldCase("Last TRADE"), "last trade");
  EXPECT_EQ(FoldCase("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");  // ÉTÉ
  // U+00D7 lies among the Latin-1 capitals, but adding 20 hex as for a letter would turn it into
  // the division sign.
  EXPECT_EQ(FoldCase("\xC3\x97"), "\xC3\x97");                      // × stays
}

TEST(HtmlUtf8, Validity) {
  EXPECT_TRUE(IsValidUtf8("plain text that is long enough for the word loop"));
  // The highest code point, U+10FFFF; the next one up is refused below.
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));
  // The slash written in two bytes, and in three and four on the next lines; only its one-byte
  // form is valid.
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));              // overlong
  EXPECT_FALSE(IsValidUtf8("\xE0\x80\xAF"));
  EXPECT_FALSE(IsValidUtf8("\xF0\x80\x80\xAF"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));          // surrogate
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));      // past U+10FFFF
  // Eight plain bytes come first, then a sequence that lacks its third byte.
  EXPECT_FALSE(IsValidUtf8("abcdefgh\xE2\x82"));      // cut off
}

}  // namespace
