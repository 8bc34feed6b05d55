// The FLTK backend on a real display measures text with the faces the layout tests assume:
// its widths and line heights are those of ScreenFonts, for the program's fonts and sizes.
// Run by tests/fltk/with_display.sh under a virtual display.
#include <gtest/gtest.h>

#include "ScreenFonts.h"
#include "platform/ui/fltk/FltkBackend.h"
#include "platform/ui/fltk/FltkSupport.h"

using namespace ui;

TEST(FltkFaces, TheWindowsMeasureAsTheLayoutTestsDo) {
  FltkBackend backend;
  ScreenFonts fonts;
  if (!fonts.available(ScreenFaceOf(Font{}))) GTEST_SKIP() << "no face installed for Arial";
  const Font faces[] = {
      {"MS Sans Serif", 8}, {"Sans", 8, true}, {"Sans", 12, true}, {"Sans", 8, false, false, true},
      {"Courier New", 10},  {"Times New Roman", 8},
  };
  const char* texts[] = {
      "Most Recent Corporate Earnings *", "Five Year Estimated Earnings Growth Rate",
      "          Price: 45.38", "Volume: 11,318,800", "The request has completed and all data has been received.",
      "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 %&/()*+-.,:;'",
  };
  for (const Font& f : faces) {
    ScreenFace sf = ScreenFaceOf(f);
    SCOPED_TRACE(f.name + " " + std::to_string(f.size) + (f.bold ? " bold" : ""));
    EXPECT_EQ(backend.textHeightTwips(f), fonts.lineHeight(sf) * TwipsPerPixel);
    for (const char* t : texts)
      EXPECT_EQ(backend.textWidthTwips(f, t), int(fonts.width(sf, t)) * TwipsPerPixel) << t;
  }
}

// French locales group thousands with a narrow no-break space, which the windows' face lacks
// and FLTK draws as a box: the windows draw a sign the face has, and measure what they draw.
TEST(FltkFaces, FrenchGroupedNumbersAreDrawnWithSignsTheFaceHas) {
  FltkBackend backend;
  ScreenFonts fonts;
  const Font font{"MS Sans Serif", 8};
  ScreenFace sf = ScreenFaceOf(font);
  if (!fonts.available(sf)) GTEST_SKIP() << "no face installed for MS Sans Serif";
  const std::string grouped = "37\u202f492\u202f650";
  EXPECT_FALSE(fonts.hasGlyphs(sf, grouped)) << fonts.familyOf(sf) << " has the narrow no-break space now";
  const std::string drawn = fltk::Drawable(grouped);
  EXPECT_EQ(drawn, "37\u00a0492\u00a0650");
  EXPECT_TRUE(fonts.hasGlyphs(sf, drawn)) << fonts.familyOf(sf);
  EXPECT_EQ(backend.textWidthTwips(font, grouped), int(fonts.width(sf, drawn)) * TwipsPerPixel);
  // Other texts are drawn as they are.
  EXPECT_EQ(fltk::Drawable("1,006,366 \u00e9t\u00e9"), "1,006,366 \u00e9t\u00e9");
}
