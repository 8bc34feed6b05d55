// The grid's message in place of a view, and the sort of all rows by the first column.
#include <string>
#include <vector>

#include "SheetFixture.h"
#include "settings/Globals.h"

// Checks the two things the data sheet does to a whole grid: putting a message in place of a view,
// and sorting the rows. The tests open the window with its views only recorded, so no real view
// fills the grid, and lay out a known one with fillGrid. The first test then changes widths,
// colours and a cell's format, so that it can tell what CleanFG resets from what it keeps.
class CleanGrid : public SheetFixture {};

TEST_F(CleanGrid, AMessageAloneInTheGridAndTheCaption) {
  struct Case {
    const char* what;
    int cols, rows;
    std::string msg;
  } cases[] = {
      {"a view of 8 columns and many rows", 8, 40, "Pellandor do not have additional information for IBM"},
      {"a view of few rows", 3, 3, "The Calls data is bad, connect to Internet, and update again ."},
      {"an empty text empties grid and caption", 6, 25, ""},
      {"a grid of one column", 1, 3, "x"},
  };
  Sheets& s = open();
  for (const auto& c : cases) {
    std::vector<std::string> rows;
    // Title and spacer are rows 0 and 1, so starting at 2 makes c.rows rows in total; cells past a
    // narrow grid's last column are dropped.
    for (int r = 2; r < c.rows; ++r) rows.push_back("a\tb\tc\td\te\tf\tg\th");
    fillGrid(s, c.cols, rows);
    s.FG.Row = 2;
    s.FG.Col = 0;
    s.FG.CellFontBold = true;
    if (c.cols > 1) s.FG.ColWidth(1) = 700;
    s.FG.GridLines = ui::flex::GridFlat;
    s.FG.BackColor = ui::White;
    // Counted after the preparation, so the difference below is CleanFG's own repainting.
    int paints = s.FG.paints();

    s.CleanFG(c.msg);
    EXPECT_EQ(s.Caption(), c.msg) << c.what;
    EXPECT_EQ(s.FG.Rows.get(), 20) << c.what;
    EXPECT_EQ(s.FG.Cols.get(), c.cols) << c.what;  // kept
    EXPECT_EQ(s.FG.TextMatrix(0, 0).get(), c.msg) << c.what;
    EXPECT_EQ(s.FG.ColWidth(0), s.FG.Width.get()) << c.what;
    EXPECT_EQ(s.FG.BackColor.get(), ui::SystemWindow) << c.what;
    EXPECT_EQ(s.FG.GridLines.get(), ui::flex::GridNone) << c.what;
    EXPECT_TRUE(s.FG.Redraw) << c.what;
    EXPECT_EQ(s.FG.paints(), paints + 1) << c.what;  // painted once
    // Every other cell empty and plain; the spacer row and the other widths as they were.
    for (int r = 0; r < 20; ++r)
      for (int col = 0; col < c.cols; ++col) {
        if (r == 0 && col == 0) continue;
        EXPECT_EQ(s.FG.TextMatrix(r, col).get(), "") << c.what << " " << r << "," << col;
      }
    EXPECT_EQ(s.FG.cellFormat(2, 0), ui::CellFormat{}) << c.what;
    EXPECT_EQ(s.FG.RowHeight(1), 0) << c.what;
    if (c.cols > 1) {
      EXPECT_EQ(s.FG.ColWidth(1), 700) << c.what;
    }
  }
}

TEST_F(CleanGrid, AfterTheMessageTheViewsFitterStillRunsOnResize) {
  Sheets& s = open();
  fillGrid(s, 6, {"a\tb\tc\td\te\tf"});
  s.SheetName = "Upgrade";
  s.CleanFG("Pellandor do not have additional information for Upgardes");
  s.Width = 10050;  // a grid 10,000 wide
  ui::Raise(s.OnResize);
  // 2410 is 10000 + 150 - 4.3 * 1800, the first width FixUpDown gives a grid this wide.
  EXPECT_EQ(s.FG.ColWidth(0), 2410);  // the message column takes the view's first width
}

TEST_F(CleanGrid, DoSortOrdersAllRowsByTheColumnsFromTheFirst) {
  Sheets& s = open();
  fillGrid(s, 3, {"b\t1\tx", "a\t2\ty", "b\t0\tz"});
  // Only row 3 is selected, yet all rows must be sorted. The two b rows tie on the first column
  // and the second decides: 0 before 1, so z comes before x.
  s.FG.Row = 3;
  s.DoSort();
  std::vector<std::string> col2;
  for (int r = 1; r < s.FG.Rows; ++r) col2.push_back(s.FG.TextMatrix(r, 2));
  EXPECT_EQ(col2, (std::vector<std::string>{"", "y", "z", "x"}));
}
