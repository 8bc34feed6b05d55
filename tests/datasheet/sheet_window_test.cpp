// The data-sheet window: its load, the symbol box, and the resize that refits the columns.
#include <string>
#include <vector>

#include "SheetFixture.h"
#include "settings/Globals.h"

namespace {
constexpr ui::Color Yellow = ui::RGB(255, 255, 0);

using Calls = std::vector<std::string>;
Calls Routines(const std::vector<SheetFixture::ViewCall>& calls) {
  Calls v;
  for (const auto& c : calls) v.push_back(c.routine);
  return v;
}
}  // namespace

class SheetWindow : public SheetFixture {};

TEST_F(SheetWindow, LoadFillsTheSymbolBoxAndChoosesTheSymbol) {
  const std::vector<std::string> three = {"MSFT", "IBM", "MSFT"};
  struct Case {
    const char* what;
    std::vector<std::string> symbols;
    std::string before;
    int selected;
    std::string after;
  } cases[] = {
      {"no symbol yet: the first", three, "", 0, "MSFT"},
      {"a symbol of one character", {"MSFT", "X"}, "X", 1, "X"},
      {"a symbol of one character of no set: no selection", three, "X", -1, "X"},
      {"the symbol chosen in the main window", three, "IBM", 1, "IBM"},
      {"a symbol of no set: no selection", three, "ORCL", -1, "ORCL"},
      {"no symbols at all", {}, "", -1, ""},
      {"no symbols, the symbol stays", {}, "Q", -1, "Q"},
  };
  for (const auto& c : cases) {
    AllSymbols = c.symbols;
    CurrentSymbol = c.before;
    calls.clear();
    Sheets& s = open();
    EXPECT_EQ(s.Cob_Stock.items(), c.symbols) << c.what;  // in order, duplicates kept
    EXPECT_EQ(s.Cob_Stock.ListIndex.get(), c.selected) << c.what;
    EXPECT_EQ(CurrentSymbol, c.after) << c.what;
    // Choosing the entry ran no company view: the prices are shown, and only they.
    EXPECT_EQ(Routines(calls), Calls{"ReadStkPrice"}) << c.what;
    EXPECT_EQ(s.SheetName, "Current") << c.what;
    s.Unload();
    ui::forms::collect();
  }
}

TEST_F(SheetWindow, AfterTheLoad) {
  Sheets& s = open();
  int screen = ui::Screen().widthTwips;
  EXPECT_EQ(s.Width, screen - 200);
  EXPECT_EQ(s.Left, screen / 2 - s.Width / 2);
  EXPECT_EQ(s.Top, 500);
  EXPECT_EQ(s.CurPanel, 1);
  EXPECT_EQ(s.Panel1(1).BackColor.get(), Yellow);
  EXPECT_EQ(s.Panel1(1).ForeColor.get(), ui::Black);
  EXPECT_FALSE(s.Rect.Visible);
  EXPECT_EQ(s.Rect.Width.get(), s.Panel1(1).Width + 20);
  EXPECT_TRUE(s.mnu_Daily(1).Checked);
  EXPECT_FALSE(s.frmQC.Visible);
  // The width changed before the grid's place was read: the grid went to the corner and
  // spans the window from there; the symbol box stands at the right end.
  EXPECT_EQ(s.GridLeft, 0);
  EXPECT_EQ(s.GridTop, 0);
  EXPECT_EQ(s.FG.Left.get(), 0);
  EXPECT_EQ(s.FG.Width.get(), s.Width - 50);
  EXPECT_EQ(s.Cob_Stock.Left.get(), s.Width - (s.Cob_Stock.Width + 10));
  EXPECT_EQ(s.Status1.Top + s.Status1.Height, s.Height);
  EXPECT_EQ(s.Status1.Width.get(), s.Width);
}

TEST_F(SheetWindow, ChoosingASymbolRerunsTheCompanyViewOnly) {
  AllSymbols = {"MSFT", "IBM"};
  Sheets& s = open();
  struct Case {
    const char* sheet;
    Calls routines;
  } cases[] = {
      {"AIS", {"AIS"}}, {"ABS", {"ABSH"}}, {"ER", {"ER"}},   {"EG", {"EG"}},
      {"EH", {"EH"}},   {"QR", {"QR"}},    {"IT", {"IT"}},   {"Call", {"Calls"}},
      {"Put", {"Puts"}}, {"Current", {}},  {"SUP", {}},      {"WINLOS", {}},
      {"BR", {}},       {"Upgrade", {}},   {"Downgrade", {}}, {"Coverage", {}},
  };
  int pick = 0;
  for (const auto& c : cases) {
    s.SheetName = c.sheet;
    s.BRList = "brPG";
    s.Rect.Visible = true;
    calls.clear();
    pick = 1 - pick;
    s.Cob_Stock.ListIndex = pick;  // as the user's choice: raises the Click
    EXPECT_EQ(CurrentSymbol, AllSymbols[size_t(pick)]) << c.sheet;
    EXPECT_EQ(Routines(calls), c.routines) << c.sheet;
    if (!calls.empty()) {
      EXPECT_EQ(calls[0].arg, "") << c.sheet;
    }
    EXPECT_EQ(s.SheetName, c.sheet);
    EXPECT_EQ(s.BRList, "brPG");
    EXPECT_FALSE(s.Rect.Visible) << c.sheet;
  }
}

TEST_F(SheetWindow, ResizeRefitsTheColumnsOfTheViewShown) {
  Sheets& s = open();
  // A grid 12,000 twips wide after the resize; every fitter has its own first two widths.
  struct Case {
    const char* sheet;
    int col0, col1;
  } cases[] = {
      {"AIS", 5550, 1200},     {"ABS", 5550, 1200},     {"SUP", 1800, 4410},      {"WINLOS", 1200, 6720},
      {"EH", 3150, 1800},      {"EG", 4470, 1920},      {"ER", 4950, 1800},       {"QR", 1920, 1920},
      {"BR", 900, 3510},       {"Call", 4350, 1200},    {"Put", 4350, 1200},      {"Upgrade", 2862, 2160},
      {"Downgrade", 2862, 2160}, {"Coverage", 3360, 1398}, {"IT", 111, 111},     {"Current", 111, 111},
      {"", 111, 111},
  };
  for (const auto& c : cases) {
    fillGrid(s, 10, {"a"});
    for (int col = 0; col < 10; ++col) s.FG.ColWidth(col) = 111;
    s.FldCount = 6;
    s.SheetName = c.sheet;
    s.FG.Move(300, 400, 5000, 3000);
    s.Width = 12050;
    ui::Raise(s.OnResize);
    EXPECT_EQ(s.FG.Left.get(), s.GridLeft) << c.sheet;
    EXPECT_EQ(s.FG.Top.get(), s.GridTop) << c.sheet;
    EXPECT_EQ(s.FG.Width.get(), 12000) << c.sheet;
    EXPECT_EQ(s.FG.Height.get(), 3000) << c.sheet;  // the height stays
    EXPECT_EQ(s.FG.ColWidth(0), c.col0) << c.sheet;
    EXPECT_EQ(s.FG.ColWidth(1), c.col1) << c.sheet;
    EXPECT_EQ(s.Cob_Stock.Left.get(), 12050 - (975 + 10)) << c.sheet;
  }
  // A window narrower than the labels and the box: the box stays right of the last label
  // ("Reports", 7200 + 1095) and is cut with the bar's right end, never over a label.
  s.Width = 6000;
  ui::Raise(s.OnResize);
  EXPECT_EQ(s.Cob_Stock.Left.get(), 8400);
  for (int k = 0; k < 7; ++k) EXPECT_LE(s.Panel1(k).Left + s.Panel1(k).Width, s.Cob_Stock.Left.get()) << k;
}

TEST_F(SheetWindow, TheMouseOverTheFreeAreaHidesTheHoverFrame) {
  Sheets& s = open();
  s.Rect.Visible = true;
  s.OnMouseMove(0, 0, 100, 100);
  EXPECT_FALSE(s.Rect.Visible);
}

TEST_F(SheetWindow, ClosedAndOpenedAgainItKeepsWhatItsLoadDoesNotSet) {
  AllSymbols = {"MSFT", "IBM"};
  CurrentSymbol = "IBM";
  Sheets& s = open();
  s.BRList = "brVL";
  s.SortDirection = 2;
  s.DragArmed = -1;
  s.DragCol = 3;
  s.DB = platform::HtmlDatabase::fromBytes("<table><tr><td>1</td></tr></table>");
  auto db = s.DB;
  s.mnu_Daily(1).Checked = false;
  s.mnu_Daily(6).Checked = true;  // a big-movers list was shown
  s.SheetName = "BR";
  s.frmQC.Visible = true;
  s.Panel1(2).BackColor = Yellow;

  // The view of the last use: a market list, then company views that follow the symbol box.
  const std::vector<std::string> left = {"BR", "ER", "AIS", "Call", "QR"};
  for (size_t i = 0; i < 2 * left.size(); ++i) {
    const bool closeBox = i % 2 == 1;
    s.SheetName = left[i / 2];
    SCOPED_TRACE(s.SheetName + (closeBox ? ", the close box" : ", \"Close DataSheet\""));
    if (closeBox) s.CloseBox();  // the window's own close box
    else s.MnuClose(0).Choose();  // "Close DataSheet"
    EXPECT_FALSE(s.visible());
    EXPECT_FALSE(ui::IsLoaded<Sheets>());
    ui::forms::collect();
    calls.clear();

    Sheets& again = ui::Instance<Sheets>();  // as the main window's button opens it
    again.Show();
    ASSERT_EQ(&again, &s);
    EXPECT_EQ(Routines(calls), Calls{"ReadStkPrice"});  // the load ran again, and nothing else
    EXPECT_EQ(calls[0].sheetNameMeanwhile, "");
    EXPECT_EQ(s.SheetName, "Current");
    EXPECT_EQ(s.BRList, "brVL");
    EXPECT_EQ(s.SortDirection, std::optional<int16_t>(2));
    EXPECT_EQ(s.DragArmed, -1);
    EXPECT_EQ(s.DragCol, 3);
    EXPECT_EQ(s.DB, db);
    // The controls start as designed: the symbols once, one view checked, the links hidden.
    EXPECT_EQ(s.Cob_Stock.items(), AllSymbols);
    EXPECT_EQ(s.Cob_Stock.SelectedText(), "IBM");
    EXPECT_TRUE(s.mnu_Daily(1).Checked);
    EXPECT_FALSE(s.mnu_Daily(6).Checked);
    EXPECT_FALSE(s.frmQC.Visible);
    EXPECT_EQ(s.Panel1(2).BackColor.get(), ui::Black);
    EXPECT_EQ(s.Panel1(1).BackColor.get(), Yellow);
  }
}
