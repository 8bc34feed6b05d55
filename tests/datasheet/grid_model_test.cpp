// The grid control's model: cells, shape, formats, widths, sorting, column moves, the
// redraw switch and what the user's mouse does to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Grid.h"
#include "platform/ui/Headless.h"

namespace {

using ui::Grid;
using ui::GridError;
namespace flex = ui::flex;

// Gives each test a fresh form with one grid on it. Tests that loop over cases keep using that
// same grid, so state which fill does not reset carries over from one case to the next.
class GridModel : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse: the scope exists before the form and
  // outlives it, and g can be bound only once form exists.
  ui::HeadlessScope scope;
  ui::Form form{"Host"};
  Grid& g = form.make<Grid>(&form, "G");

  // A grid of one title row and the given data rows ("a\tb\tc" each), column 0 not fixed.
  void fill(int cols, const std::vector<std::string>& rows) {
    g.Cols = cols;
    g.FixedCols = 0;
    // Cutting down to the title row drops the data rows of an earlier fill before AddItem appends
    // the new ones. Title texts and column widths are not reset here.
    g.Rows = 1;
    for (const auto& r : rows) g.AddItem(r);
  }
  std::vector<std::string> column(int c) const {
    std::vector<std::string> v;
    // Starts below the fixed rows, so the title is not part of the result and element 0 is grid
    // row 1.
    for (int r = g.FixedRows; r < g.Rows; ++r) v.push_back(g.TextMatrix(r, c));
    return v;
  }
  // Returns 0 when f throws nothing, so a change that was wrongly accepted shows up as a mismatch
  // of numbers. An exception of another type is not caught and fails the test.
  int errorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const GridError& e) {
      return e.number;
    }
    return 0;
  }
};

TEST_F(GridModel, CellsByRowAndColumnAndByFlatIndex) {
  fill(3, {"a\tb\tc", "d\te\tf"});
  // Row 0 is the title, so the second data item sits in row 2.
  EXPECT_EQ(g.TextMatrix(2, 1).get(), "e");
  // Row by row: index = Cols * row + col.
  EXPECT_EQ(g.TextArray(3 * 1 + 2).get(), "c");
  // Flat index 6 is row 2, column 0 in a grid of three columns; the write must be visible through
  // TextMatrix too.
  g.TextArray(3 * 2 + 0) = "D";
  EXPECT_EQ(g.TextMatrix(2, 0).get(), "D");
  // Text has no index of its own: it reads the cell that Row and Col name, here (1, 1).
  g.Row = 1;
  g.Col = 1;
  EXPECT_EQ(g.Text.get(), "b");
}

TEST_F(GridModel, AddItemSplitsAtTabs) {
  struct Case {
    const char* item;
    std::vector<std::string> cells;
  } cases[] = {
      {"x\ty\tz", {"x", "y", "z"}},
      {"x", {"x", "", ""}},
      {"x\t\tz", {"x", "", "z"}},
      {"x\ty\tz\textra", {"x", "y", "z"}},  // beyond the last column: left out
      {"", {"", "", ""}},
  };
  for (const auto& c : cases) {
    fill(3, {c.item});
    // The title and one item make two rows; the empty item must add a row as well.
    EXPECT_EQ(g.Rows.get(), 2) << c.item;
    for (int col = 0; col < 3; ++col) EXPECT_EQ(g.TextMatrix(1, col).get(), c.cells[col]) << c.item << " col " << col;
  }
  fill(2, {"first", "third"});
  // The position counts the title as row 0, so 2 puts the new row before "third" and pushes that
  // one down to row 3.
  g.AddItem("second", 2);
  EXPECT_EQ(column(0), (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(GridModel, ShapeChangesKeepWhatStillFits) {
  fill(3, {"a\tb\tc", "d\te\tf"});
  g.ColWidth(2) = 500;
  // Growing from 3 by 3 to 5 by 4 must leave the old cells and the set width alone and make the
  // new cells empty.
  g.Rows = 5;
  g.Cols = 4;
  EXPECT_EQ(g.TextMatrix(2, 2).get(), "f");
  EXPECT_EQ(g.TextMatrix(4, 3).get(), "");
  EXPECT_EQ(g.ColWidth(2), 500);
  // Shrinking to 2 by 2 cuts off the "d e f" row and the third column, while the cell at (1, 1)
  // survives.
  g.Rows = 2;
  g.Cols = 2;
  EXPECT_EQ(g.TextMatrix(1, 1).get(), "b");
  // The current cell stays inside.
  g.Rows = 10;
  g.Row = 9;
  // The current row was 9; with three rows left it is pulled back to the last one, 2.
  g.Rows = 3;
  EXPECT_EQ(g.Row.get(), 2);
}

TEST_F(GridModel, WhatTheGridRefuses) {
  // Leaves two rows and three columns: rows 0 to 1, columns 0 to 2 and flat indexes 0 to 5, so 6
  // is the first flat index past the end.
  fill(3, {"a\tb\tc"});
  struct Case {
    const char* what;
    std::function<void()> act;
    int number;
  } cases[] = {
      {"a column past the last", [&] { g.ColWidth(3) = 10; }, GridError::SubscriptOutOfRange},
      {"a negative column", [&] { (void)g.ColWidth(-1).get(); }, GridError::SubscriptOutOfRange},
      {"a cell past the last row", [&] { g.TextMatrix(2, 0) = "x"; }, GridError::SubscriptOutOfRange},
      {"a flat index past the end", [&] { g.TextArray(6) = "x"; }, GridError::SubscriptOutOfRange},
      {"a width below -1", [&] { g.ColWidth(0) = -2; }, GridError::InvalidPropertyValue},
      {"a row height below -1", [&] { g.RowHeight(0) = -5; }, GridError::InvalidPropertyValue},
      {"Row past the last", [&] { g.Row = 2; }, GridError::InvalidRowValue},
      {"Col past the last", [&] { g.Col = 3; }, GridError::InvalidColValue},
      {"a negative row count", [&] { g.Rows = -1; }, GridError::InvalidPropertyValue},
      {"more fixed rows than rows", [&] { g.FixedRows = 3; }, GridError::InvalidPropertyValue},
      {"an unknown sort order", [&] { g.Sort = 10; }, GridError::InvalidPropertyValue},
      {"an unknown alignment", [&] { g.ColAlignment(0) = 10; }, GridError::InvalidPropertyValue},
      {"moving a column past the last", [&] { g.ColPosition(0) = 3; }, GridError::InvalidColValue},
      {"AddItem past the end", [&] { g.AddItem("x", 5); }, GridError::SubscriptOutOfRange},
      {"grid lines 4", [&] { g.GridLines = 4; }, GridError::InvalidPropertyValue},
  };
  // The cases share one grid without refilling it, so a refused change that still took effect
  // could spoil the later ones and the shape checks below.
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.act), c.number) << c.what;
  // Nothing of it changed the grid.
  EXPECT_EQ(g.Rows.get(), 2);
  EXPECT_EQ(g.Cols.get(), 3);
  EXPECT_EQ(g.TextMatrix(1, 2).get(), "c");
}

TEST_F(GridModel, CellPropertiesAreTheCurrentCells) {
  fill(2, {"a\tb", "c\td"});
  g.Row = 2;
  g.Col = 1;
  // The Cell properties carry no index and act on the cell chosen by Row and Col, here (2, 1). The
  // checks read formats by index instead, to see that the neighbours in the same row and the same
  // column stayed plain.
  g.CellFontBold = true;
  g.CellForeColor = ui::RGB(0, 0, 255);
  g.CellAlignment = flex::AlignRightCenter;
  g.CellTextStyle = flex::TextInsetLight;
  EXPECT_TRUE(g.cellFormat(2, 1).bold);
  EXPECT_FALSE(g.cellFormat(2, 0).bold);
  EXPECT_FALSE(g.cellFormat(1, 1).bold);
  EXPECT_EQ(g.shownForeColor(2, 1), ui::RGB(0, 0, 255));
  // Unset, a cell shows the grid's colours (the fixed ones in the title row) and its column's
  // alignment.
  g.ForeColor = ui::RGB(1, 2, 3);
  EXPECT_EQ(g.shownForeColor(2, 0), ui::RGB(1, 2, 3));
  EXPECT_EQ(g.shownForeColor(0, 0), g.ForeColorFixed.get());
  g.ColAlignment(0) = flex::AlignCenterCenter;
  g.Row = 2;
  g.Col = 0;
  // Cell (2, 0) never had an alignment set, so reading it yields the one just given to its column.
  EXPECT_EQ(g.CellAlignment.get(), flex::AlignCenterCenter);
}

TEST_F(GridModel, SettingRowOrColMakesTheSelectionOneCellAgain) {
  fill(3, {"a", "b", "c", "d"});
  // Builds a selection from (2, 0) to (4, 2), so that there is something to collapse in both
  // directions.
  g.Row = 2;
  g.RowSel = 4;
  g.Col = 0;
  g.ColSel = 2;
  // Assigning the value Row already has must still collapse the rows of the selection, so the
  // setter may not skip equal values. The columns stay selected until Col is assigned.
  g.Row = 2;  // the same value
  EXPECT_EQ(g.RowSel.get(), 2);
  EXPECT_EQ(g.ColSel.get(), 2);
  g.Col = 0;
  EXPECT_EQ(g.ColSel.get(), 0);
}

TEST_F(GridModel, ClearEmptiesTextsAndFormatsButKeepsTheShape) {
  fill(3, {"a\tb\tc", "d\te\tf"});
  // The height and the width belong to the shape and must outlast Clear; the underline and back
  // colour set next belong to the cell and must not.
  g.RowHeight(1) = 0;
  g.ColWidth(2) = 77;
  g.Row = 2;
  g.Col = 2;
  g.CellFontUnderline = true;
  g.CellBackColor = ui::RGB(9, 9, 9);
  g.Clear();
  EXPECT_EQ(g.Rows.get(), 3);
  EXPECT_EQ(g.Cols.get(), 3);
  EXPECT_EQ(g.TextMatrix(2, 2).get(), "");
  EXPECT_EQ(g.cellFormat(2, 2), ui::CellFormat{});
  EXPECT_EQ(g.RowHeight(1), 0);
  EXPECT_EQ(g.ColWidth(2), 77);
}

TEST_F(GridModel, Widths) {
  fill(2, {"a"});
  EXPECT_EQ(g.ColWidth(0), Grid::DefaultColWidth);
  // Zero is a real width that hides the column, while -1 stands for the default; the two must not
  // be mixed up.
  g.ColWidth(0) = 0;
  EXPECT_EQ(g.ColWidth(0), 0);
  g.ColWidth(0) = -1;
  EXPECT_EQ(g.ColWidth(0), Grid::DefaultColWidth);
  // A zero-wide column cannot be pointed at: the place belongs to its neighbour.
  g.ColWidth(0) = 0;
  EXPECT_EQ(g.ColAt(10), 1);
  g.RowHeight(1) = 0;
  // Row 1 has no height and is the last row, so a point just below the title hits no row and gives
  // -1.
  EXPECT_EQ(g.RowAt(Grid::DefaultRowHeight + 10), -1);
  // Column 0 takes no room, so column 1 spans from 0 to the default width and the point 10 beyond
  // it is past the last column.
  EXPECT_EQ(g.ColAt(Grid::DefaultColWidth + 10), -1);
}

TEST_F(GridModel, SortOrders) {
  // The inputs separate the orders from each other. Generic order reads "$3" and "1,200.50" as 3
  // and 1200.5 and puts texts after numbers; numeric order takes the leading 12 of "12%" and
  // counts "x" as 0; string order with case puts "B" before "a".
  struct Case {
    const char* what;
    int order;
    std::vector<std::string> in, out;
  } cases[] = {
      {"generic: numbers as numbers", flex::SortGenericAscending, {"10", "9", "100", "-1"}, {"-1", "9", "10", "100"}},
      {"generic: thousands separators", flex::SortGenericAscending, {"1,200.50", "950", "$3"}, {"$3", "950", "1,200.50"}},
      {"generic: texts without case", flex::SortGenericAscending, {"beta", "Alpha", "gamma"}, {"Alpha", "beta", "gamma"}},
      {"generic descending", flex::SortGenericDescending, {"2", "30", "4"}, {"30", "4", "2"}},
      {"generic: empty, then numbers, then texts", flex::SortGenericAscending, {"n/a", "10", "", "5"}, {"", "5", "10", "n/a"}},
      {"numeric: leading numbers, none as 0", flex::SortNumericAscending, {"12%", "x", "3.5%"}, {"x", "3.5%", "12%"}},
      {"string without case", flex::SortStringNoCaseDescending, {"b", "A", "c"}, {"c", "b", "A"}},
      {"string with case", flex::SortStringAscending, {"b", "a", "B"}, {"B", "a", "b"}},
      {"none", flex::SortNone, {"b", "a"}, {"b", "a"}},
      {"custom: left as it is", flex::SortCustom, {"b", "a"}, {"b", "a"}},
  };
  for (const auto& c : cases) {
    fill(1, c.in);
    // One current cell and no wider selection: the sort then takes in every row below the title,
    // with column 0 as its key.
    g.Row = 1;
    g.Col = 0;
    g.Sort = c.order;
    EXPECT_EQ(column(0), c.out) << c.what;
  }
}

TEST_F(GridModel, SortMovesWholeRowsAndKeepsEqualOnesInOrder) {
  // Row 1 an empty spacer of height 0, as the data sheet's views leave it.
  fill(3, {"", "b\t1\tfirst", "a\t2\tx", "b\t3\tsecond"});
  g.RowHeight(1) = 0;
  // Marks the "a" row, which is row 3 before the sort, so that its move to row 2 can be followed
  // by the bold cell.
  g.Row = 3;
  g.Col = 0;
  g.CellFontBold = true;
  // The current row is not the first data row, yet the expected order includes row 1: a single
  // selected row does not limit the sort.
  g.Row = 2;
  g.Sort = flex::SortGenericAscending;
  EXPECT_EQ(column(0), (std::vector<std::string>{"", "a", "b", "b"}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"", "x", "first", "second"}));
  // The spacer went to the top with its height; the bold cell went with its row.
  EXPECT_EQ(g.RowHeight(1), 0);
  EXPECT_TRUE(g.cellFormat(2, 0).bold);
  // Descending must not simply reverse the ascending result: "first" still comes before "second"
  // among the equal "b" rows, and the empty spacer ends up in row 4.
  g.Sort = flex::SortGenericDescending;
  EXPECT_EQ(column(2), (std::vector<std::string>{"first", "second", "x", ""}));
  EXPECT_EQ(g.RowHeight(4), 0);
}

TEST_F(GridModel, SortKeysAndRange) {
  fill(2, {"b\t2", "a\t9", "b\t1", "a\t3"});
  // Keys: the columns from Col to ColSel, the first one first.
  g.Row = 1;
  g.Col = 0;
  // Column 0 decides first and column 1 breaks ties: a3, a9, b1, b2, which gives 3, 9, 1, 2 in
  // column 1.
  g.ColSel = 1;
  g.Sort = flex::SortGenericAscending;
  EXPECT_EQ(column(1), (std::vector<std::string>{"3", "9", "1", "2"}));
  // A selection of rows sorts those rows only.
  g.Row = 1;
  // Rows 1 and 2 hold 3 and 9 and are swapped; rows 3 and 4 lie outside the selection and keep 1
  // and 2, although they are out of descending order. Assigning Col afterwards leaves the row
  // selection in place.
  g.RowSel = 2;
  g.Col = 1;
  g.Sort = flex::SortGenericDescending;
  EXPECT_EQ(column(1), (std::vector<std::string>{"9", "3", "1", "2"}));
}

TEST_F(GridModel, ColumnMoves) {
  // The target is the column's index after the move: taking A out of A B C D and putting it at 2
  // gives B C A D.
  struct Case {
    int from, to;
    std::vector<std::string> titles;
  } cases[] = {
      {0, 2, {"B", "C", "A", "D"}},
      {3, 1, {"A", "D", "B", "C"}},
      {1, 1, {"A", "B", "C", "D"}},
  };
  for (const auto& c : cases) {
    fill(4, {"a\tb\tc\td"});
    for (int col = 0; col < 4; ++col) {
      g.TextMatrix(0, col) = std::string(1, char('A' + col));
      // Widths of 100, 200, 300 and 400 tell the columns apart, so a width left behind by the move
      // would be noticed.
      g.ColWidth(col) = 100 * (col + 1);
    }
    // A bold cell in the moving column shows whether cell formats travel along with the texts.
    g.Row = 1;
    g.Col = c.from;
    g.CellFontBold = true;
    g.ColPosition(c.from) = c.to;
    std::vector<std::string> titles;
    for (int col = 0; col < 4; ++col) titles.push_back(g.TextMatrix(0, col));
    EXPECT_EQ(titles, c.titles) << c.from << " to " << c.to;
    // Its data, width and formats went with it.
    EXPECT_EQ(g.TextMatrix(1, c.to).get(), std::string(1, char('a' + c.from)));
    EXPECT_EQ(g.ColWidth(c.to), 100 * (c.from + 1));
    EXPECT_TRUE(g.cellFormat(1, c.to).bold);
  }
}

TEST_F(GridModel, RedrawOffHoldsTheRepaintsUntilItIsOnAgain) {
  fill(2, {"a"});
  // Painting done while the grid was set up is already counted, so the checks compare with this
  // starting value.
  int before = g.paints();
  g.Redraw = false;
  g.Rows = 30;
  g.TextMatrix(5, 1) = "x";
  g.BackColor = ui::RGB(1, 1, 1);
  g.ColWidth(0) = 10;
  EXPECT_EQ(g.paints(), before);
  // However many changes were held back, switching on paints once for them together.
  g.Redraw = true;
  EXPECT_EQ(g.paints(), before + 1);
  g.TextMatrix(5, 1) = "y";
  EXPECT_EQ(g.paints(), before + 2);
  g.Redraw = true;  // already on: nothing waits
  EXPECT_EQ(g.paints(), before + 2);
}

// The texts stay every cell's own through the changes that reuse or give up room in the
// grid's store: each case does the same to the grid and to plain rows of texts, and every
// cell is compared after each step, as is the sum of the rows' heights the drawing uses.
TEST_F(GridModel, EveryCellKeepsItsOwnTextAndTheHeightsTheirSumThroughAnyChange) {
  using Texts = std::vector<std::vector<std::string>>;
  // One change in two forms, for the grid and for plain rows of text; the two must mean the same,
  // or the comparison after the step fails.
  struct Step {
    std::function<void(Grid&)> grid;
    std::function<void(Texts&)> plain;
  };
  auto setText = [](int r, int c, std::string t) {
    // Captures by value, as the helpers below do too, because a step runs long after the helper
    // that made it has returned.
    return Step{[=](Grid& g) { g.TextMatrix(r, c) = t; }, [=](Texts& x) { x[size_t(r)][size_t(c)] = t; }};
  };
  auto removeRow = [](int r) {
    return Step{[=](Grid& g) { g.RemoveItem(r); }, [=](Texts& x) { x.erase(x.begin() + r); }};
  };
  auto rows = [](int n) {
    // New rows get as many empty cells as the title row has, so the plain rows stay rectangular as
    // the grid is.
    return Step{[=](Grid& g) { g.Rows = n; }, [=](Texts& x) { x.resize(size_t(n), std::vector<std::string>(x.empty() ? 0 : x[0].size())); }};
  };
  auto cols = [](int n) {
    return Step{[=](Grid& g) { g.Cols = n; }, [=](Texts& x) { for (auto& r : x) r.resize(size_t(n)); }};
  };
  auto addItem = [](std::string item, std::vector<std::string> cells, int at) {
    // The cells are given apart from the item because the plain side does no splitting at tabs; a
    // short item needs its missing cells spelled out as empty texts.
    return Step{[=](Grid& g) { g.AddItem(item, at); }, [=](Texts& x) { x.insert(x.begin() + at, cells); }};
  };
  auto moveCol = [](int from, int to) {
    return Step{[=](Grid& g) { g.ColPosition(from) = to; },
                [=](Texts& x) {
                  for (auto& r : x) {
                    std::string t = r[size_t(from)];
                    r.erase(r.begin() + from);
                    // Inserting after the erase makes "to" the final index, the same meaning
                    // ColPosition has.
                    r.insert(r.begin() + to, t);
                  }
                }};
  };
  // Descending by column 0 of all rows below the title.
  Step sortDown{[](Grid& g) {
                  // A single current cell lets the sort cover every row below the title, matching
                  // the range the plain sort takes from begin() + 1.
                  g.Row = 1;
                  g.Col = 0;
                  g.Sort = flex::SortStringDescending;
                },
                [](Texts& x) { std::stable_sort(x.begin() + 1, x.end(), [](auto& a, auto& b) { return a[0] > b[0]; }); }};
  // Empties the texts one by one instead of the vectors, since Clear keeps the number of rows and
  // columns.
  Step clear{[](Grid& g) { g.Clear(); }, [](Texts& x) { for (auto& r : x) for (auto& t : r) t.clear(); }};
  // Heights do not touch the texts, so the plain side does nothing; their effect is checked
  // through the sum of heights.
  auto height = [](int r, int h) { return Step{[=](Grid& g) { g.RowHeight(r) = h; }, [](Texts&) {}}; };
  const std::string big(70000, 'w');
  std::vector<Step> manyRows;  // 200 rows "r<n>\t<n>\t<n>", then most of them removed one by one
  // Row i + 1 puts r0 to r199 in order right after the title and pushes the three rows from fill
  // down to 201 to 203.
  for (int i = 0; i < 200; ++i) {
    std::string n = std::to_string(i);
    manyRows.push_back(addItem("r" + n + "\t" + n + "\t" + n, {"r" + n, n, n}, i + 1));
  }
  // The removed index runs through 1 to 40 again and again, taking r0, r2, r4 and so on at first.
  // At least 54 rows remain of the 204, so it never runs past the end.
  for (int i = 0; i < 150; ++i) manyRows.push_back(removeRow(1 + i % 40));
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"a text longer, shorter, empty, longer again",
       {setText(1, 1, "much longer than before"), setText(1, 1, "short"), setText(1, 1, ""), setText(1, 1, "again a longer one"),
        setText(1, 2, "x")}},
      {"texts with tabs and line ends set whole", {setText(1, 0, "a\tb"), setText(2, 2, "line\r\nnext\t")}},
      {"many rows added and most removed", manyRows},
      {"rows shrunk to a few and grown again", {rows(3), rows(40), setText(39, 2, "last"), rows(2), rows(5)}},
      {"heights set, then their rows sorted, removed and cut off",
       {height(1, 0), height(2, 500), height(3, -1), height(3, 70), sortDown, removeRow(2), rows(200), height(150, 5),
        rows(160), rows(2)}},
      {"columns after a sort: fewer, then more", {sortDown, cols(2), cols(4), setText(2, 3, "new column")}},
      {"a column moved after a sort and a text set", {sortDown, setText(1, 2, "moved"), moveCol(2, 0), moveCol(0, 1)}},
      {"a long text replaced again and again", {setText(1, 0, big), setText(1, 0, big + "x"), setText(1, 0, big + "xy"),
                                                setText(2, 0, "b"), setText(1, 0, "")}},
      {"cleared, then rows added", {clear, addItem("p\tq", {"p", "q", ""}, 1), addItem("", {"", "", ""}, 4)}},
      {"rows removed down to the title", {removeRow(1), removeRow(1), removeRow(1), addItem("only", {"only", "", ""}, 1)}},
  };
  for (const auto& c : cases) {
    // Refills the same grid, so a case starts with the shape and texts that plain repeats, empty
    // title included, but in a store that earlier cases have already used.
    fill(3, {"b\tone\t1", "a\ttwo\t2", "c\tthree\t3"});
    Texts plain = {{"", "", ""}, {"b", "one", "1"}, {"a", "two", "2"}, {"c", "three", "3"}};
    for (size_t k = 0; k < c.steps.size(); ++k) {
      c.steps[k].grid(g);
      c.steps[k].plain(plain);
      // Must stop the test on a mismatch: seen has plain.size() rows and is indexed by the grid's
      // rows below.
      ASSERT_EQ(g.Rows.get(), int(plain.size())) << c.what << ", step " << k;
      Texts seen(plain.size());
      for (int r = 0; r < g.Rows; ++r)
        for (int col = 0; col < g.Cols; ++col) seen[size_t(r)].push_back(g.TextMatrix(r, col));
      ASSERT_EQ(seen, plain) << c.what << ", step " << k;
      long long heights = 0;
      for (int r = 0; r < g.Rows; ++r) heights += g.RowHeight(r);
      // RowsHeight must agree with the heights added up row by row after every step, including
      // those that sort, remove or cut off rows with a height of their own.
      ASSERT_EQ(g.RowsHeight(), heights) << c.what << ", step " << k;
    }
  }
}

// ---- the mouse ----

class GridMouse : public GridModel {
 protected:
  // The handlers append to this in the order they run, so a comparison checks both which events
  // came and their order.
  std::vector<std::string> events;
  void SetUp() override {
    fill(3, {"a\tb\tc", "d\te\tf", "g\th\ti"});
    g.MouseDown = [this](int b, int, int, int) { events.push_back("down" + std::to_string(b)); };
    g.MouseUp = [this](int b, int, int, int) { events.push_back("up" + std::to_string(b)); };
    g.MouseMove = [this](int, int, int, int) { events.push_back("move"); };
    g.Click = [this] { events.push_back("click"); };
    g.DblClick = [this] { events.push_back("dbl"); };
    // A drop records where the grid says the mouse is at that moment, so the text also checks that
    // MouseRow and MouseCol are up to date by then.
    g.DragDrop = [this](ui::Control& src, int, int) {
      events.push_back(std::string("drop ") + (&src == &g ? "grid" : "other") + " at " +
                       std::to_string(g.MouseRow()) + "," + std::to_string(g.MouseCol()));
    };
  }
  // Written as "row,col..last row,last column": a whole third column of three data rows reads
  // "1,2..3,2".
  std::string selection() const {
    return std::to_string(g.Row) + "," + std::to_string(g.Col) + ".." + std::to_string(g.RowSel) + "," +
           std::to_string(g.ColSel);
  }
};

TEST_F(GridMouse, APressChoosesTheCellFirst) {
  struct Case {
    const char* what;
    int row, col, button;
    std::string selection;
  } cases[] = {
      {"a data cell", 2, 1, ui::LeftButton, "2,1..2,1"},
      {"a title: its whole column", 0, 2, ui::LeftButton, "1,2..3,2"},
      {"the right button chooses nothing", 3, 2, ui::RightButton, "1,0..1,0"},
  };
  for (const auto& c : cases) {
    // Back to one known cell before each press; the right-button case expects to find exactly this
    // selection unchanged.
    g.Row = 1;
    g.Col = 0;
    std::string seen;
    // Replaces the logging handler to catch the selection as it is while MouseDown runs; looking
    // after Press returned could not tell whether it was set before or after the event.
    g.MouseDown = [&](int, int, int, int) { seen = selection(); };
    auto [x, y] = g.CellPoint(c.row, c.col);
    g.Press(c.button, 0, x, y);
    EXPECT_EQ(seen, c.selection) << c.what;  // already so in MouseDown
    EXPECT_EQ(g.MouseRow(), c.row) << c.what;
    EXPECT_EQ(g.MouseCol(), c.col) << c.what;
    // Ends the press, so the next case does not begin with the button still held.
    g.Release(c.button, 0, x, y);
  }
}

TEST_F(GridMouse, EventsOfClicksAndDrags) {
  auto [x, y] = g.CellPoint(2, 1);
  auto [x2, y2] = g.CellPoint(3, 2);
  // A click comes after its button release. The second press of a double click reports "dbl" in
  // place of another "down", and its release brings no second click.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> events;
  } cases[] = {
      {"a click", [&] { g.ClickCell(2, 1); }, {"down1", "up1", "click"}},
      {"a double click", [&] { g.DblClickCell(2, 1); }, {"down1", "up1", "click", "dbl", "up1"}},
      {"the right button: no click", [&] { g.Press(ui::RightButton, 0, x, y); g.Release(ui::RightButton, 0, x, y); },
       {"down2", "up2"}},
      {"released outside: no click", [&] { g.Press(ui::LeftButton, 0, x, y); g.Release(ui::LeftButton, 0, -5, -5, false); },
       {"down1", "up1"}},
      {"a drag dropped on the grid",
       [&] {
         g.Press(ui::LeftButton, 0, x, y);
         // Once dragging, the grid reports neither the move nor the release as mouse events: the
         // list expects just the press and the drop.
         g.Drag();
         g.MoveMouse(ui::LeftButton, 0, x2, y2);
         g.Release(ui::LeftButton, 0, x2, y2);
       },
       {"down1", "drop grid at 3,2"}},
      {"a drag ended by the program: dropped where the mouse is",
       [&] {
         g.Press(ui::LeftButton, 0, x, y);
         g.Drag();
         g.MoveMouse(ui::LeftButton, 0, x2, y2);
         // Ends the drag without any release, at the place of the last mouse move, cell (3, 2).
         g.Drag(flex::DragEnd);
       },
       {"down1", "drop grid at 3,2"}},
      {"a drag dropped elsewhere",
       [&] {
         g.Press(ui::LeftButton, 0, x, y);
         g.Drag();
         // Let go outside the grid, the drag ends without a drop on it, and no "up" is reported
         // either.
         g.Release(ui::LeftButton, 0, -5, -5, false);
       },
       {"down1"}},
  };
  for (const auto& c : cases) {
    // The grid and the log last for the whole test, so the events of the previous case have to go
    // first.
    events.clear();
    c.act();
    EXPECT_EQ(events, c.events) << c.what;
    EXPECT_FALSE(g.dragging()) << c.what;
  }
}

TEST_F(GridMouse, MovingWithTheButtonHeldExtendsTheSelection) {
  auto [x, y] = g.CellPoint(1, 0);
  auto [x2, y2] = g.CellPoint(3, 1);
  g.Press(ui::LeftButton, 0, x, y);
  // The pressed cell (1, 0) stays as the fixed corner and the opposite corner follows the mouse to
  // (3, 1).
  g.MoveMouse(ui::LeftButton, 0, x2, y2);
  EXPECT_EQ(selection(), "1,0..3,1");
  g.Release(ui::LeftButton, 0, x2, y2);
  // Without the button it only moves.
  g.MoveMouse(0, 0, x, y);
  EXPECT_EQ(selection(), "1,0..3,1");
}

TEST_F(GridMouse, PlacesFollowTheScrolling) {
  g.scrollTo(2, 0);
  // The title row stays; row 2 comes right below it.
  EXPECT_EQ(g.RowAt(Grid::DefaultRowHeight + 5), 2);
  EXPECT_EQ(g.RowPos(2), Grid::DefaultRowHeight);
  // Row 1 lies one row height above row 2, which puts it at 0, the place the fixed title row
  // covers.
  EXPECT_EQ(g.RowPos(1), 0);
}

}  // namespace
