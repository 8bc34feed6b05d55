// The FLTK backend on a real display measures text with the faces the layout tests assume:
// its widths and line heights are those of ScreenFonts, for the program's fonts and sizes.
// Run by tests/fltk/with_display.sh under a virtual display.
#include <gtest/gtest.h>

#include "ScreenFonts.h"
#include "platform/ui/fltk/FltkBackend.h"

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
