// The status bar as the data sheet's menu bar: the labels' looks and hover frame, where the
// popups open, and what every popup entry shows and sets.
#include <string>
#include <vector>

#include "SheetFixture.h"
#include "settings/Globals.h"

namespace {
constexpr ui::Color Green = ui::RGB(0, 255, 0);
constexpr ui::Color Yellow = ui::RGB(255, 255, 0);
constexpr ui::Color Grey = ui::RGB(192, 192, 192);

// The looks of the seven labels: N white on black, P pressed, M marked, G grey text.
std::string Looks(Sheets& s) {
  // Labels 0 to 6 give one character each, in order, so "NMNNGNN" means label 1 marked, label 4
  // grey and the other five plain. Both colours must match; any other pair gives "?", which no
  // expected string contains, so a half-changed label fails the comparison.
  std::string out;
  for (int k = 0; k <= 6; ++k) {
    auto& p = s.Panel1(k);
    if (p.BackColor == ui::Black && p.ForeColor == ui::White) out += 'N';
    else if (p.BackColor == Green && p.ForeColor == ui::Black) out += 'P';
    else if (p.BackColor == Yellow && p.ForeColor == ui::Black) out += 'M';
    else if (p.BackColor == ui::Black && p.ForeColor == Grey) out += 'G';
    else out += '?';
  }
  return out;
}

// One character per entry in the array's order, so a single comparison shows both that the right
// entry is checked and that no other one is.
std::string Checks(const ui::Array<ui::Menu>& entries) {
  std::string out;
  for (auto& [i, m] : entries) out += m->Checked ? 'x' : '.';
  return out;
}
}  // namespace

class SheetMenus : public SheetFixture {
 protected:
  // The symbol is set before a test calls open(), so it is already there when the window loads.
  void SetUp() override {
    SheetFixture::SetUp();
    CurrentSymbol = "IBM";
  }
};

TEST_F(SheetMenus, EveryDailyEntryShowsItsViewAndThenNamesIt) {
  Sheets& s = open();
  struct Case {
    int entry;
    // The view routine expected, its argument, and the SheetName in force when it was called.
    ViewCall call;
    // The SheetName and BRList expected afterwards; "keep" means the entry must leave BRList
    // alone, as the WinLos entries do although they pass an argument too.
    std::string sheet, list;
  } cases[] = {
      {0, {"Sup", "", "prev"}, "SUP", "keep"},
      {1, {"ReadStkPrice", "", "prev"}, "Current", "keep"},
      {2, {"WinLos", "mwwinners.Sh", "prev"}, "WINLOS", "keep"},
      {3, {"WinLos", "mwlosers.Sh", "prev"}, "WINLOS", "keep"},
      {4, {"BR", "brPG", "prev"}, "BR", "brPG"},
      {5, {"BR", "brPL", "prev"}, "BR", "brPL"},
      {6, {"BR", "brVG", "prev"}, "BR", "brVG"},
      {7, {"BR", "brVL", "prev"}, "BR", "brVL"},
      {8, {"BR", "br52-WPH", "prev"}, "BR", "br52-WPH"},
      {9, {"BR", "br52-WPL", "prev"}, "BR", "br52-WPL"},
      {10, {"BR", "brMAS", "prev"}, "BR", "brMAS"},
      {11, {"Upgrade", "", "prev"}, "Upgrade", "keep"},
      {12, {"Downgrades", "", "prev"}, "Downgrade", "keep"},
      {13, {"Coverage", "", "prev"}, "Coverage", "keep"},
  };
  for (const auto& c : cases) {
    // Each pass starts from values the entry has to change: another view name, another panel and a
    // check mark in the other menu. Without them a handler that sets nothing could pass.
    s.SheetName = "prev";  // the view runs while the one shown before is still named
    s.BRList = "keep";
    s.CurPanel = 2;
    s.mnuSEC(3).Checked = true;
    calls.clear();
    s.mnu_Daily(c.entry).Choose();
    // Stops the test here if no view ran, before calls[0] is read.
    ASSERT_EQ(calls.size(), 1u) << c.entry;
    EXPECT_EQ(calls[0], c.call) << c.entry;
    EXPECT_EQ(s.SheetName, c.sheet) << c.entry;
    EXPECT_EQ(s.BRList, c.list) << c.entry;
    EXPECT_EQ(s.CurPanel, 1) << c.entry;
    EXPECT_EQ(Looks(s), "NMNNNNN") << c.entry;
    // Sixteen entries, though only 0 to 13 are chosen here. The marks are not reset between
    // passes, so each choice must also clear the one before: after entry 4 only position 4 may
    // hold "x".
    std::string checks(16, '.');
    checks[size_t(c.entry)] = 'x';
    EXPECT_EQ(Checks(s.mnu_Daily), checks) << c.entry;
    EXPECT_EQ(Checks(s.mnuSEC), ".......") << c.entry;
  }
}

// The reverse order of the daily entries: the recorded call already carries the new name, not
// "prev". Entry 0 also shows that routine and name can differ, ABSH running under "ABS".
TEST_F(SheetMenus, EveryStockDataEntryNamesItsViewFirst) {
  Sheets& s = open();
  struct Case {
    int entry;
    std::string routine, sheet;
  } cases[] = {
      {0, "ABSH", "ABS"}, {1, "AIS", "AIS"}, {2, "EG", "EG"}, {3, "EH", "EH"},
      {4, "ER", "ER"},    {5, "IT", "IT"},   {6, "QR", "QR"},
  };
  for (const auto& c : cases) {
    s.SheetName = "prev";
    // A mark in the daily menu, which the choice below must clear.
    s.mnu_Daily(5).Checked = true;
    calls.clear();
    s.mnuSEC(c.entry).Choose();
    EXPECT_EQ(calls, (std::vector<ViewCall>{{c.routine, "", c.sheet}})) << c.entry;
    EXPECT_EQ(s.SheetName, c.sheet);
    EXPECT_EQ(s.CurPanel, 2);
    EXPECT_EQ(Looks(s), "NNMNNNN");
    std::string checks(7, '.');
    checks[size_t(c.entry)] = 'x';
    EXPECT_EQ(Checks(s.mnuSEC), checks);
    EXPECT_EQ(Checks(s.mnu_Daily), std::string(16, '.'));
  }
}

TEST_F(SheetMenus, OptionEntriesLeaveTheCheckMarks) {
  Sheets& s = open();
  s.mnuSEC(0).Choose();  // "Annual Balance Sheet"
  struct Case {
    int entry;
    ViewCall call;
    std::string sheet;
  } cases[] = {{0, {"Calls", "", "Call"}, "Call"}, {1, {"Puts", "", "Put"}, "Put"}};
  for (const auto& c : cases) {
    calls.clear();
    // The counter runs on through the whole test, so it is compared with its value just before the
    // choice.
    int events = ui->doEventsCalls;
    s.mnuOpt(c.entry).Choose();
    EXPECT_EQ(calls, std::vector<ViewCall>{c.call});
    EXPECT_EQ(s.SheetName, c.sheet);
    EXPECT_EQ(s.CurPanel, 3);
    EXPECT_EQ(Looks(s), "NNNMNNN");
    EXPECT_EQ(Checks(s.mnuSEC), "x......");  // still "Annual Balance Sheet"
    EXPECT_GT(ui->doEventsCalls, events);
  }
  // A daily list takes that check mark away.
  s.mnu_Daily(2).Choose();
  EXPECT_EQ(Checks(s.mnuSEC), ".......");
}

TEST_F(SheetMenus, ReportsAndDisabledEntries) {
  Sheets& s = open();
  s.SheetName = "QR";
  calls.clear();
  // The export runs for the view on show: it is recorded under "QR" and leaves that name in place.
  s.mnuRpt(0).Choose();
  EXPECT_EQ(calls, (std::vector<ViewCall>{{"Exoprt_HTML", "", "QR"}}));
  // The handler exports whatever entry it is given; the user can choose only "HTML".
  calls.clear();
  s.mnuRpt_Click(4);
  EXPECT_EQ(calls.size(), 1u);
  calls.clear();
  // Choosing a disabled entry must not reach its handler, so no call is recorded and neither the
  // view name nor the check marks change.
  for (int i = 1; i <= 5; ++i) s.mnuRpt(i).Choose();
  s.mnu_Daily(14).Choose();
  s.mnu_Daily(15).Choose();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(s.SheetName, "QR");
  EXPECT_FALSE(s.mnu_Daily(14).Checked);
}

TEST_F(SheetMenus, LabelsOpenTheirPopupsAboveTheBar) {
  Sheets& s = open();
  int barTop = s.Status1.Top;
  // The popup positions are in twips, so the menu height is converted from pixels first.
  int menuBar = MenuHeight * ui::TwipsPerPixel;
  struct Case {
    int label;
    std::string menu;
    // x is the popup's left edge; rise is how far it opens above the bar, on top of the menu bar's
    // height. For label 0 that makes y = barTop - (menuBar + 670).
    int x, rise;
  } cases[] = {
      {0, "mnu_Start", 0, 670},   {1, "mnuDaily", 1215, 4150}, {2, "mnu_SEC", 2415, 1800},
      {3, "mnu_Options", 3600, 550}, {6, "mnu_Reports", 7200, 1600},
  };
  for (const auto& c : cases) {
    // Emptied for each label, so popups[0] is the one just opened; after the loop it is still that
    // of label 6, whose captions are checked last.
    ui->popups.clear();
    ui::HeadlessBackend::click(s.Panel1(c.label));
    ASSERT_EQ(ui->popups.size(), 1u) << c.label;
    EXPECT_EQ(ui->popups[0].menu, c.menu);
    EXPECT_EQ(ui->popups[0].x, c.x) << c.label;
    EXPECT_EQ(ui->popups[0].y, barTop - (menuBar + c.rise)) << c.label;
  }
  EXPECT_EQ(ui->popups.empty() ? std::vector<std::string>{} : ui->popups[0].captions,
            (std::vector<std::string>{"HTML", "Comma Delimited", "Tab Delimited", "MeataStock (ASCII)", "Excel", "Access"}));
}

TEST_F(SheetMenus, NewsAndRatioLabels) {
  Sheets& s = open();
  ui::HeadlessBackend::click(s.Panel1(4));
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].prompt, "Not available in this version, Coming Soon....");
  EXPECT_EQ(ui->boxes[0].title, "Soon...");
  EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Information);
  EXPECT_EQ(ui->boxes[0].buttons(), ui::mb::OKOnly);

  // Label 5 shows the frame instead of a popup. Both halves of the centring are integer divisions:
  // 6000 + 547 - 1687 = 4860.
  ui::HeadlessBackend::click(s.Panel1(5));
  EXPECT_TRUE(s.frmQC.Visible);
  // Centred above the label, standing on the status bar.
  EXPECT_EQ(s.frmQC.Left.get(), 6000 + 1095 / 2 - 3375 / 2);
  EXPECT_EQ(s.frmQC.Top + s.frmQC.Height, s.Status1.Top);
}

TEST_F(SheetMenus, LabelLooksAndTheHoverFrame) {
  Sheets& s = open();
  EXPECT_EQ(Looks(s), "NMNNGNN");
  auto& p3 = s.Panel1(3);
  // The pressed look lies over label 3 alone; label 1 keeps its mark, and the release gives label
  // 3 its plain look back.
  p3.MouseDown(ui::LeftButton, 0, 5, 5);
  EXPECT_EQ(Looks(s), "NMNPGNN");
  p3.MouseUp(ui::LeftButton, 0, 5, 5);
  EXPECT_EQ(Looks(s), "NMNNGNN");
  s.Panel1(1).MouseDown(ui::RightButton, 0, 5, 5);
  s.Panel1(1).MouseUp(ui::RightButton, 0, 5, 5);
  EXPECT_EQ(Looks(s), "NMNNGNN");  // the group shown stays marked
  // "News" keeps its grey text until its own release.
  s.Panel1(4).MouseUp(ui::LeftButton, 0, 5, 5);
  EXPECT_EQ(Looks(s), "NMNNNNN");

  s.Panel1(2).MouseMove(0, 0, 5, 5);
  EXPECT_TRUE(s.Rect.Visible);
  // The frame starts 10 twips left of its label: 2405 for label 2, then 7190 for label 6.
  EXPECT_EQ(s.Rect.Left.get(), 2415 - 10);
  s.Panel1(6).MouseMove(0, 0, 5, 5);
  EXPECT_EQ(s.Rect.Left.get(), 7200 - 10);
  // Off to the free area and back to the same label: the frame stays hidden.
  s.OnMouseMove(0, 0, 100, 100);
  s.Panel1(6).MouseMove(0, 0, 5, 5);
  EXPECT_FALSE(s.Rect.Visible);
  // A release hides it too.
  s.Panel1(0).MouseMove(0, 0, 5, 5);
  s.Panel1(0).MouseUp(ui::LeftButton, 0, 5, 5);
  EXPECT_FALSE(s.Rect.Visible);
}

TEST_F(SheetMenus, CloseAndShutDown) {
  Sheets& s = open();
  s.MnuClose(0).Choose();
  EXPECT_FALSE(ui::IsLoaded<Sheets>());
  ui::forms::collect();

  Sheets& again = open();
  // The headless backend throws Ended where the program would end, so the test can go on and look
  // at the state left behind.
  EXPECT_THROW(again.MnuClose(2).Choose(), ui::HeadlessBackend::Ended);
  EXPECT_TRUE(ui->ended);
  // Nothing was closed on the way out.
  EXPECT_TRUE(ui::IsLoaded<Sheets>());
}
