// The data sheet's grid under the mouse: links, red statement cells, sorting, the title
// mark, the column drag, the link pointer; and the cell index of the flat text array.
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "SheetFixture.h"
#include "settings/Globals.h"
#include "update/Sites.h"

namespace {
constexpr ui::Color Red = ui::RGB(255, 0, 0);
constexpr ui::Color Blue = ui::RGB(0, 0, 255);
}  // namespace

class SheetGrid : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    sheet = &open();
  }
  Sheets& s() { return *sheet; }
  ui::Grid& fg() { return sheet->FG; }

  // Ten columns, data rows 2 and 3 with "r2c0".."r3c9"; the cells at addressCol hold the
  // addresses given.
  void linkGrid(int addressCol, const std::string& row2, const std::string& row3) {
    std::vector<std::string> rows;
    for (int r = 2; r <= 3; ++r) {
      std::string line;
      for (int c = 0; c < 10; ++c) {
        if (c) line += '\t';
        line += c == addressCol ? (r == 2 ? row2 : row3) : "r" + std::to_string(r) + "c" + std::to_string(c);
      }
      rows.push_back(line);
    }
    fillGrid(s(), 10, rows);
  }
  std::vector<std::string> opened() const {
    std::vector<std::string> v;
    for (const auto& c : shell.calls)
      if (c.program == "xdg-open" && c.args.size() == 1) v.push_back(c.args[0]);
    return v;
  }
  std::vector<std::string> column(int c) {
    std::vector<std::string> v;
    for (int r = 1; r < fg().Rows; ++r) v.push_back(fg().TextMatrix(r, c));
    return v;
  }
  std::vector<std::string> titles() {
    std::vector<std::string> v;
    for (int c = 0; c < fg().Cols; ++c) v.push_back(fg().TextMatrix(0, c));
    return v;
  }

  Sheets* sheet = nullptr;
};

TEST_F(SheetGrid, ALinkCellOpensTheAddressOfItsRow) {
  const std::string a2 = "https://example.com/row2", a3 = "http://example.com/row3";
  // frameStays: the click ended at once, before the hover frame is hidden.
  struct Case {
    const char* sheet;
    int addressCol, row, col;
    std::vector<std::string> opens;
    bool frameStays;
  } cases[] = {
      {"SUP", 5, 2, 0, {a2}, false},
      {"SUP", 5, 2, 1, {}, true},   // not the link column
      {"SUP", 5, 0, 0, {}, true},   // the title row
      {"WINLOS", 5, 3, 0, {a3}, false},
      {"Call", 7, 2, 0, {a2}, false},
      {"Put", 7, 3, 0, {a3}, false},
      {"QR", 3, 2, 2, {a2}, false},
      {"QR", 3, 2, 0, {}, true},
      {"IT", 7, 3, 1, {a3}, false},
      {"BR", 9, 2, 1, {a2}, false},
      {"BR", 9, 2, 0, {}, true},
      {"Upgrade", 5, 2, 1, {a2}, false},
      {"Downgrade", 5, 3, 1, {a3}, false},
      {"Coverage", 4, 2, 1, {a2}, false},
      {"Current", 5, 2, 0, {}, false},  // no links
      {"ER", 5, 2, 0, {}, false},
  };
  for (const auto& c : cases) {
    linkGrid(c.addressCol, a2, a3);
    s().SheetName = c.sheet;
    shell.calls.clear();
    s().Rect.Visible = true;
    fg().ClickCell(c.row, c.col);
    EXPECT_EQ(opened(), c.opens) << c.sheet << " " << c.row << "," << c.col;
    EXPECT_EQ(s().Rect.Visible.get(), c.frameStays) << c.sheet << " " << c.row << "," << c.col;
  }
}

TEST_F(SheetGrid, OnlyWebAddressesOpenAndARefusedOneIsNoLink) {
  struct Case {
    std::string address;
    bool opens;
  } cases[] = {
      {"https://example.com/a?b=1", true},
      {"HTTP://EXAMPLE.COM/", true},
      {"", false},
      {"h", false},
      {"quote?s=IBM", false},            // relative to a page: not opened
      {"//evil.example/x", false},       // another host, without a scheme
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https://example.com/a b", false},
      {"--help", false},
  };
  s().SheetName = "SUP";
  for (const auto& c : cases) {
    linkGrid(5, c.address, "");
    shell.calls.clear();
    ui->pointers.clear();
    fg().ClickCell(2, 0);
    EXPECT_EQ(opened(), c.opens ? std::vector<std::string>{c.address} : std::vector<std::string>{}) << c.address;
    // The hourglass while it works; a refused address is plain text, and a click on it does
    // nothing at all.
    EXPECT_EQ(ui->pointers, c.opens ? (std::vector<ui::MousePointer>{ui::MousePointer::Hourglass,
                                                                     ui::MousePointer::Default})
                                    : std::vector<ui::MousePointer>{})
        << c.address;
  }
  // The spacer row 1 is never a link row.
  linkGrid(5, "https://example.com/a", "");
  shell.calls.clear();
  fg().Row = 1;
  fg().Col = 0;
  ui::Raise(fg().Click);
  EXPECT_TRUE(opened().empty());
}

// An address relative to the site's root opens on the site the view's page comes from.
TEST_F(SheetGrid, ASiteRelativeAddressOpensOnTheSiteOfItsPage) {
  std::ofstream(folder + "/sites.ini") << "company-report = https://company.example\n"
                                          "estimates = https://estimates.example/\n"
                                          "filings = https://filings.example\n"
                                          "market-lists = https://lists.example\n"
                                          "market-reports = https://reports.example\n"
                                          "options = https://options.example/chains/\n";
  LoadSites(folder);
  struct Case {
    const char* sheet;
    int addressCol, col;
    const char* base;
  } cases[] = {
      {"SUP", 5, 0, "https://company.example"},       {"WINLOS", 5, 0, "https://lists.example"},
      {"Call", 7, 0, "https://options.example/chains"}, {"Put", 7, 0, "https://options.example/chains"},
      {"QR", 3, 2, "https://filings.example"},        {"IT", 7, 1, "https://estimates.example"},
      {"BR", 9, 1, "https://reports.example"},        {"Upgrade", 5, 1, "https://estimates.example"},
      {"Downgrade", 5, 1, "https://estimates.example"}, {"Coverage", 4, 1, "https://estimates.example"},
  };
  for (const auto& c : cases) {
    linkGrid(c.addressCol, "/quote?s=IBM", "");
    s().SheetName = c.sheet;
    shell.calls.clear();
    fg().ClickCell(2, c.col);
    EXPECT_EQ(opened(), std::vector<std::string>{std::string(c.base) + "/quote?s=IBM"}) << c.sheet;
  }
  std::filesystem::remove(folder + "/sites.ini");
  LoadSites(folder);
}

TEST_F(SheetGrid, StatementCellsClickedTurnRed) {
  for (const char* view : {"ABS", "AIS"}) {
    fillGrid(s(), 6, {"Cash\t1\t2\t3\t4\t5", "Debt\t6\t7\t8\t9\t10"});
    s().SheetName = view;
    fg().ClickCell(2, 1);
    fg().ClickCell(3, 4);
    EXPECT_EQ(fg().shownForeColor(2, 1), Red) << view;
    EXPECT_EQ(fg().shownForeColor(3, 4), Red) << view;  // the earlier one stays red
    EXPECT_NE(fg().shownForeColor(2, 2), Red) << view;
  }
  fillGrid(s(), 6, {"x\t1"});
  s().SheetName = "EG";
  fg().ClickCell(2, 1);
  EXPECT_NE(fg().shownForeColor(2, 1), Red);
}

// The hidden spacer row 1 stays where it is: every stock's row stays in sight either way.
TEST_F(SheetGrid, DoubleClicksSortAscendingThenDescendingInWhateverView) {
  struct Step {
    const char* sheet;
    std::optional<int16_t> direction;
    std::vector<std::string> col0;
  } steps[] = {
      {"WINLOS", std::nullopt, {"", "b", "a", "c"}},  // no sort, no direction yet
      {"SUP", 1, {"", "a", "b", "c"}},
      {"SUP", 2, {"", "c", "b", "a"}},
      {"IT", 1, {"", "a", "b", "c"}},                 // the direction goes on across views
      {"ABS", 1, {"", "a", "b", "c"}},
      {"Current", 2, {"", "c", "b", "a"}},
  };
  fillGrid(s(), 3, {"b\t2\tx", "a\t1\ty", "c\t3\tz"});
  for (const auto& st : steps) {
    s().SheetName = st.sheet;
    fg().DblClickCell(fg().Rows - 1, 0);
    EXPECT_EQ(s().SortDirection, st.direction) << st.sheet;
    EXPECT_EQ(column(0), st.col0) << st.sheet;
  }
  // Whole rows move; the selection stays where it was.
  EXPECT_EQ(column(2), (std::vector<std::string>{"", "z", "x", "y"}));
  EXPECT_EQ(fg().Row, fg().Rows - 1);
  for (const char* none : {"ER", "EG", "EH", "AIS"}) {
    s().SheetName = none;
    fg().DblClickCell(2, 0);
    EXPECT_EQ(s().SortDirection, 2) << none;
  }
}

TEST_F(SheetGrid, APressMarksTheTitleOfItsColumn) {
  fillGrid(s(), 4, {"a\tb\tc\td", "e\tf\tg\th"});
  for (int c = 0; c < 4; ++c) {
    fg().Row = 0;
    fg().Col = c;
    fg().CellForeColor = Red;
  }
  fg().Row = 2;
  auto [x, y] = fg().CellPoint(3, 2);
  fg().Press(ui::LeftButton, 0, x, y);
  std::vector<ui::Color> marks;
  for (int c = 0; c < 4; ++c) marks.push_back(fg().shownForeColor(0, c));
  EXPECT_EQ(marks, (std::vector<ui::Color>{ui::Black, ui::Black, Blue, ui::Black}));
  // The current cell is the one pressed: its row put back, its column the one under the mouse.
  EXPECT_EQ(fg().Row.get(), 3);
  EXPECT_EQ(fg().Col.get(), 2);
  EXPECT_TRUE(fg().Redraw);
  fg().Release(ui::LeftButton, 0, x, y);
}

TEST_F(SheetGrid, ATitleDraggedToAnotherTitleMovesItsColumn) {
  struct Case {
    const char* what;
    int pressRow, button, dx, dy;
    bool drags;
    int dropRow;
    std::vector<std::string> titles;
  } cases[] = {
      {"49 twips: no drag yet", 0, ui::LeftButton, 30, 19, false, 0, {"T0", "T1", "T2", "T3", "T4"}},
      {"50 twips: a drag, dropped on the title row", 0, ui::LeftButton, 30, 20, true, 0, {"T0", "T2", "T3", "T1", "T4"}},
      {"dropped on a data row", 0, ui::LeftButton, 0, 60, true, 2, {"T0", "T1", "T2", "T3", "T4"}},
      {"the right button held", 0, ui::RightButton, 60, 0, false, 0, {"T0", "T1", "T2", "T3", "T4"}},
      {"a press on a data row arms nothing", 2, ui::LeftButton, 60, 0, false, 0, {"T0", "T1", "T2", "T3", "T4"}},
  };
  for (const auto& c : cases) {
    fillGrid(s(), 5, {"a\tb\tc\td\te", "f\tg\th\ti\tj"});
    auto [x, y] = fg().CellPoint(c.pressRow, 1);
    fg().Press(c.button, 0, x, y);
    fg().MoveMouse(c.button, 0, x + c.dx, y + c.dy);
    EXPECT_EQ(fg().dragging(), c.drags) << c.what;
    // The drop: over column 3 of the title row or of a data row.
    auto [dropX, dropY] = fg().CellPoint(c.dropRow, 3);
    if (fg().dragging()) {
      fg().Release(c.button, 0, dropX, dropY);
    } else {
      fg().Release(c.button, 0, x, y);
      // A drop without a drag under way changes nothing either.
      ui::Raise([&] { fg().DragDrop(fg(), dropX, dropY); });
    }
    EXPECT_EQ(titles(), c.titles) << c.what;
  }
}

TEST_F(SheetGrid, NoNewDragBeforeTheNextPress) {
  fillGrid(s(), 5, {"a\tb\tc\td\te"});
  auto [x, y] = fg().CellPoint(0, 1);
  fg().Press(ui::LeftButton, 0, x, y);
  fg().MoveMouse(ui::LeftButton, 0, x + 60, y);
  ASSERT_TRUE(fg().dragging());
  auto [dx, dy] = fg().CellPoint(0, 3);
  fg().Release(ui::LeftButton, 0, dx, dy);
  EXPECT_EQ(titles(), (std::vector<std::string>{"T0", "T2", "T3", "T1", "T4"}));
  // The drop took the release, but the column taken keeps its number.
  fg().MoveMouse(ui::LeftButton, 0, dx + 120, dy);
  EXPECT_FALSE(fg().dragging());
  // The next press on the title row arms a new one.
  fg().Press(ui::LeftButton, 0, dx, dy);
  fg().MoveMouse(ui::LeftButton, 0, dx - 60, dy);
  EXPECT_TRUE(fg().dragging());
}

TEST_F(SheetGrid, TheLinkPointerShowsOverALinkCell) {
  // Every cell of row 2 holds an address that opens, every cell of row 3 one that is refused.
  std::string opens, refused;
  for (int c = 0; c < 10; ++c) {
    opens += std::string(c ? "\t" : "") + "https://example.com/" + std::to_string(c);
    refused += std::string(c ? "\t" : "") + "javascript:alert(" + std::to_string(c) + ")";
  }
  fillGrid(s(), 10, {opens, refused});
  struct Case {
    const char* sheet;
    int row, col;
    ui::MousePointer pointer;
  } cases[] = {
      {"SUP", 2, 0, ui::MousePointer::Custom},
      {"SUP", 3, 0, ui::MousePointer::Default},  // a refused address: no link
      {"SUP", 0, 0, ui::MousePointer::Default},  // the titles
      {"SUP", 2, 1, ui::MousePointer::Default},
      {"QR", 2, 2, ui::MousePointer::Custom},
      {"QR", 3, 2, ui::MousePointer::Default},
      {"BR", 2, 1, ui::MousePointer::Custom},
      {"ABS", 2, 0, ui::MousePointer::Default},
      {"Current", 2, 1, ui::MousePointer::Default},
  };
  for (const auto& c : cases) {
    s().SheetName = c.sheet;
    auto [x, y] = fg().CellPoint(c.row, c.col);
    fg().MoveMouse(0, 0, x, y);
    EXPECT_EQ(fg().Pointer.get(), c.pointer) << c.sheet << " " << c.row << "," << c.col;
  }
}

TEST_F(SheetGrid, CellIndexOfTheFlatTextArray) {
  struct Case {
    int cols;
    int16_t r, c;
    std::optional<int16_t> index;
  } cases[] = {
      {8, 0, 3, 3}, {8, 1, 2, 10}, {8, 4095, 7, 32767}, {8, 4096, 0, std::nullopt}, {20, 0, 19, 19},
  };
  for (const auto& c : cases) {
    fg().Cols = c.cols;
    if (c.index) {
      EXPECT_EQ(s().Fgi(c.r, c.c), *c.index);
    } else {
      EXPECT_THROW(s().Fgi(c.r, c.c), std::overflow_error);
    }
  }
}
