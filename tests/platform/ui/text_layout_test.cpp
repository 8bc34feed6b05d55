// The layout rules the windows draw text by: tab stops of printed text, line breaking, and
// the faces that stand for the program's fonts.
#include <gtest/gtest.h>

#include "platform/ui/TextLayout.h"

using namespace ui;

namespace {
// Every character 5 pixels wide: tab stops every 40 pixels, a blank 5 wide.
double FiveEach(std::string_view s) { return 5.0 * double(s.size()); }
}  // namespace

TEST(TextLayout, TabsMoveToTheNextStopAtLeastABlankAway) {
  const struct {
    const char* line;
    std::vector<int> starts;
    int end;
  } cases[] = {
      {"no tab", {0}, 30},
      {"ab\tc", {0, 40}, 45},
      {"abcdefg\tc", {0, 40}, 45},      // ends 5 before the stop: a blank's room
      {"abcdefgh\tc", {0, 80}, 85},     // ends on the stop: the next one
      {"abcdefgh1\tc", {0, 80}, 85},
      {"\t\tx", {0, 40, 80}, 85},       // an empty piece still takes its stop
      {"a\tb\t", {0, 40, 80}, 80},
  };
  for (const auto& c : cases) {
    TabbedLine laid = LayTabs(c.line, FiveEach);
    EXPECT_EQ(laid.starts, c.starts) << c.line;
    EXPECT_EQ(laid.end, c.end) << c.line;
  }
}

TEST(TextLayout, LinesBreakAtBlanksAndLineBreaks) {
  using L = std::vector<std::string>;
  EXPECT_EQ(WrapLines("Earnings Estimates and Recommendations", 80, FiveEach),
            (L{"Earnings", "Estimates and", "Recommendations"}));
  EXPECT_EQ(WrapLines("a Recommendations  b", 50, FiveEach), (L{"a", "Recommendations", "b"}));  // too long, whole
  EXPECT_EQ(WrapLines("one\r\ntwo\rthree\nfour", 0, FiveEach), (L{"one", "two", "three", "four"}));
  EXPECT_EQ(WrapLines("fits whole", 50, FiveEach), (L{"fits whole"}));
  EXPECT_EQ(WrapLines("", 50, FiveEach), (L{""}));
}

TEST(TextLayout, TheProgramsFontsShowInWindowsFacesMeasures) {
  const struct {
    Font font;
    ScreenFace::Family family;
    const char* name;
    int pixels;
  } cases[] = {
      {{"MS Sans Serif", 8}, ScreenFace::Sans, "Arial", 11},
      {{"Sans", 12, true}, ScreenFace::Sans, "Arial", 16},
      {{"Courier New", 10}, ScreenFace::Mono, "Courier New", 13},
      {{"Times New Roman", 8}, ScreenFace::Serif, "Times New Roman", 11},
      {{"Arial", 2}, ScreenFace::Sans, "Arial", 6},
  };
  for (const auto& c : cases) {
    ScreenFace f = ScreenFaceOf(c.font);
    EXPECT_EQ(f.family, c.family) << c.font.name;
    EXPECT_EQ(f.name, c.name) << c.font.name;
    EXPECT_EQ(f.pixels, c.pixels) << c.font.name << " " << c.font.size;
    EXPECT_EQ(f.bold, c.font.bold);
  }
}
