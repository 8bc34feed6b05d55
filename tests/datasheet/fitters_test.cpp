// The column fitters: the widths each gives a grid of a given width.
#include <string>
#include <vector>

#include "SheetFixture.h"

namespace {
// Calls the fitters on grids of chosen widths and compares each resulting column width. A fitter
// takes its unit as a percentage of the grid width, gives most columns a multiple of it and lets
// one wide column take up the rest. The columns are preset to a marker width, which shows those a
// fitter leaves alone. FldCount and FitUnit are state in the window that the fitters share, and
// the last test depends on that.
constexpr int Kept = 111;  // a width the fitter leaves as it was
}

class Fitters : public SheetFixture {};

// Units round half to even: 913.5 becomes 914, and half of 1509, 754.5, becomes 754. For FixEH at
// 43690 the unit is 6554, and five of them make 32770, above the 16-bit limit of 32767, so column
// 0 keeps the unit; at 43680 they make 32760 and the rest is worked out as usual.
TEST_F(Fitters, WidthsForAGridWidth) {
  using F = Sheets::Fitter;
  struct Case {
    const char* what;
    F fitter;
    int width, cols, fieldCount;
    std::vector<int> widths;
  } cases[] = {
      {"FixUpDown at 10,000", &Sheets::FixUpDown, 10000, 8, 0, {2410, 1800, 1800, 1800, 1800, 0, Kept, Kept}},
      {"FixWinLos adds no 150", &Sheets::FixWinLos, 10000, 7, 0, {1000, 5600, 1000, 1000, 1000, 0, Kept}},
      {"FixABS at the design width: 913.5 gives 914", &Sheets::FixABS, 9135, 7, 6,
       {4258, 914, 914, 914, 914, 914, Kept}},
      {"FixAIS the same", &Sheets::FixAIS, 9135, 7, 6, {4258, 914, 914, 914, 914, 914, Kept}},
      {"FixSUP", &Sheets::FixSUP, 10000, 7, 6, {1500, 3700, 1500, 1500, 1500, 0, Kept}},
      {"FixSUP: 1370.25 gives 1370", &Sheets::FixSUP, 9135, 6, 6, {1370, 3394, 1370, 1370, 1370, 0}},
      {"FixER", &Sheets::FixER, 10000, 7, 0, {4150, 1500, 1500, 1500, 1500, 1500, Kept}},
      {"FixEG", &Sheets::FixEG, 10000, 8, 0, {3750, 1600, 1600, 1600, 1600, 1600, 1600, Kept}},
      {"FixEH", &Sheets::FixEH, 10000, 7, 0, {2650, 1500, 1500, 1500, 1500, 1500, Kept}},
      {"FixEH past 16 bits: column 0 keeps u", &Sheets::FixEH, 43690, 6, 0, {6554, 6554, 6554, 6554, 6554, 6554}},
      {"FixEH just below", &Sheets::FixEH, 43680, 6, 0, {43830 - 5 * 6552, 6552, 6552, 6552, 6552, 6552}},
      {"FixIT", &Sheets::FixIT, 10000, 9, 0, {1200, 4150, 1200, 1200, 1200, 1200, 1200, 0, Kept}},
      {"FixQR", &Sheets::FixQR, 10000, 4, 0, {1600, 1600, 6630, Kept}},
      {"FixBR", &Sheets::FixBR, 10000, 10, 0, {750, 2950, 750, 0, 1500, 1500, 1500, 1500, 1500, 0}},
      {"FixBR without column 9", &Sheets::FixBR, 10000, 9, 0, {750, 2950, 750, 0, 1500, 1500, 1500, 1500, 1500}},
      {"FixBR: half of 1503 gives 752", &Sheets::FixBR, 10020, 4, 0, {752, 10170 - 7214, 752, 0}},
      {"FixBR: half of 1509 gives 754", &Sheets::FixBR, 10060, 4, 0, {754, 10210 - 7243, 754, 0}},
      {"FixOptions", &Sheets::FixOptions, 10000, 9, 0, {3650, 1000, 1000, 1000, 1000, 1000, 1000, 0, Kept}},
      {"FixCoverage", &Sheets::FixCoverage, 10000, 6, 0, {2800, 1190, 2800, 2800, 0, Kept}},
      {"FixUpDown on three columns", &Sheets::FixUpDown, 10000, 3, 0, {2410, 1800, 1800}},
  };
  Sheets& s = open();
  for (const auto& c : cases) {
    fillGrid(s, c.cols, {"x"});
    // Must come before the fitter runs, as the widths of the case before would otherwise remain.
    for (int col = 0; col < c.cols; ++col) s.FG.ColWidth(col) = Kept;
    s.FG.Width = c.width;
    s.FldCount = int16_t(c.fieldCount);
    (s.*c.fitter)();
    std::vector<int> widths;
    for (int col = 0; col < c.cols; ++col) widths.push_back(s.FG.ColWidth(col));
    EXPECT_EQ(widths, c.widths) << c.what;
  }
}

// With FldCount 0, FixABS works out no unit of its own, which would be 900, and sets only column
// 0. It uses the 1000 left by FixWinLos: 9150 - 5.5 * 1000 = 3650.
TEST_F(Fitters, NoFieldsUsesTheUnitOfTheLastFitting) {
  Sheets& s = open();
  fillGrid(s, 3, {"x"});
  for (int col = 0; col < 3; ++col) s.FG.ColWidth(col) = Kept;
  s.FG.Width = 10000;
  s.FixWinLos();  // u = 1000
  // Wipes out the widths FixWinLos has just set, so that column 1 shows whether FixABS touched it.
  for (int col = 0; col < 3; ++col) s.FG.ColWidth(col) = Kept;
  s.FG.Width = 9000;
  s.FldCount = 0;
  s.FixABS();
  EXPECT_EQ(s.FG.ColWidth(0), 9000 + 150 - 5500);
  EXPECT_EQ(s.FG.ColWidth(1), Kept);
  EXPECT_EQ(s.FitUnit, 1000);
}
