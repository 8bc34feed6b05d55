// The stock rows of the main window: a row click selects its stock and shows its news in the
// ticker, presses and pointing, the stock menu; and the analysts' graph drawn from the stored
// average recommendations.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "ProgramFixture.h"
#include "mainwindow/Form1.h"
#include "settings/Options.h"

namespace fs = std::filesystem;

namespace {

constexpr ui::Color Grey = ui::RGB(128, 128, 128);
constexpr ui::Color Blue = ui::RGB(0, 0, 255);
// The leading blank belongs to the text: the tests compare it whole with what a row has printed.
const std::string kNoRecommendation = " Insufficient information to display the graphs for this symbol";

// Puts the two picture files into the program's folder and keeps a pointer to the main window. The
// helpers only write stored values and news files or read the controls; nothing shows on the rows
// until a test clicks, points or calls LoadFromDisk.
class Rows : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // copy_file without options throws when the target exists, so the folder must not hold these
    // pictures yet.
    for (const char* p : {"NeonBlue", "NeonBlueB"}) fs::copy_file(fs::path(PELLANDOR_BIN_DIR) / p, fs::path(folder) / p);
    w = &ui::Instance<Form1>();
  }

  // A stock of the set shown; an unset value stays missing.
  void stock(int k, const std::string& symbol, std::optional<std::string> name = std::nullopt,
             std::optional<std::string> rec = std::nullopt) {
    // A name or recommendation left out is not written at all, so a value stored earlier in the
    // same slot stays. Tests that loop over cases therefore use another row for each case or
    // overwrite the same values each time.
    putSlot(1, k, "Symbol", symbol);
    if (name) putSlot(1, k, "Name", *name);
    if (rec) putSlot(1, k, "Rec", *rec);
  }
  void putNews(const std::string& S, const std::string& content) const {
    // Binary mode keeps the "\r\n" of the content as given. The stream does not report a failed
    // open, so Cache/News must exist already.
    std::ofstream(folder + "/Cache/News/" + S + ".txt", std::ios::binary) << content;
  }

  // The labels as letters: g grey, k black, B blue and bold; anything else '?'.
  std::string labelLooks() const {
    // One letter for each row from 0 to 10, so "kkBkkkkkkkk" means that row 2 is the selected one.
    // Colour and weight are judged together: a blue label that is not bold gives '?'.
    std::string s;
    for (int k = 0; k <= 10; ++k) {
      const auto& l = w->lbl(k);
      const bool bold = l.FontProp->bold;
      if (l.ForeColor == Grey && !bold) s += 'g';
      else if (l.ForeColor == ui::Black && !bold) s += 'k';
      else if (l.ForeColor == Blue && bold) s += 'B';
      else s += '?';
    }
    return s;
  }

  // What row k of the graph shows.
  struct Drawn {
    std::string label;
    std::string bar;  // the row's picture file, "" for none
    std::vector<std::string> texts;
    // No value stands for a hidden marker, whatever its Left holds.
    std::optional<double> marker;  // the marker's left edge in pixels while it is shown
    // The marker's place is kept in twips: to the nearest fifteenth of a pixel.
    bool operator==(const Drawn& o) const {
      // Both sides must agree on having a marker before either is dereferenced. The tolerance is
      // half a twip plus 0.005 for the expected values, which are written to two decimals. For
      // example 437.68125 pixels are 6565.2 twips, kept as 6565, which reads back as 437.667 and
      // still matches 437.68.
      const bool sameMarker = marker.has_value() == o.marker.has_value() &&
                              (!marker || std::fabs(*marker - *o.marker) <= 0.5 / ui::TwipsPerPixel + 0.005);
      return label == o.label && bar == o.bar && texts == o.texts && sameMarker;
    }
    // GoogleTest finds this by argument lookup and uses it in failure messages. It gives only the
    // number of texts, not their wording.
    friend void PrintTo(const Drawn& d, std::ostream* os) {
      *os << "{label \"" << d.label << "\", bar \"" << d.bar << "\", " << d.texts.size() << " texts, marker ";
      if (d.marker) *os << *d.marker;
      else *os << "none";
      *os << "}";
    }
  };
  // Reads the row's controls as they are now, so it must be called after the drawing under test.
  // The picture of a shown marker is checked here as well, which spares the tests from comparing
  // it.
  Drawn drawn(int k) const {
    const auto& pic = w->img(k).PictureProp.get();
    const auto& m = w->PicPoint(k);
    std::optional<double> marker;
    if (m.Visible) {
      EXPECT_EQ(fs::path(m.PictureProp->path).filename(), "NeonBlueB") << "row " << k;
      // Dividing by a double keeps the fraction of a pixel.
      marker = m.Left / double(ui::TwipsPerPixel);
    }
    return {w->lbl(k).Caption, pic.empty() ? "" : fs::path(pic.path).filename().string(), w->img(k).printedTexts(),
            marker};
  }
  // What a cleared row shows. It is expected for a slot without a symbol and also for rows that a
  // drawing did not reach.
  static Drawn empty() { return {"", "", {}, std::nullopt}; }

  Form1* w = nullptr;
};


}  // namespace

// ---- selecting a row ---------------------------------------------------------------------------

TEST_F(Rows, AClickSelectsTheRowsStockAndShowsItsNewsInTheTicker) {
  struct Case {
    std::string name;
    int k;
    // Without a symbol the slot is never written. A case with news must have a symbol, as the news
    // file is named after it.
    std::optional<std::string> symbol, company;
    std::optional<std::string> news;  // the news file's content, or none
    std::string selected, caption, ticker;
    std::vector<std::string> links;
  };
  // Each quoted line holds a headline, then its address between two '#', then ';'. The ticker gets
  // "a;b;" and the addresses go to NewsLinks in the same order; a line without '#' adds no link.
  const std::string two = "\"a#http://x.example/#;\"\r\n\"b#http://y.example/#;\"\r\n";
  // Each case has a row of its own, so nothing stored by one case reaches another; row 7 stays
  // empty.
  const std::vector<Case> cases = {
      {"a stock with its name and news", 3, "IBM", "Intl Business Machines", two, "IBM", "Intl Business Machines",
       "... Latest Intl Business Machines News ...;a;b;", {"http://x.example/", "http://y.example/"}},
      {"a name of one character gives way to the symbol", 0, "GE", "G", two, "GE", "GE", "... Latest GE News ...;a;b;",
       {"http://x.example/", "http://y.example/"}},
      {"no name at all", 10, "KO", std::nullopt, "\"c;\"\r\n", "KO", "KO", "... Latest KO News ...;c;", {}},
      {"no news file", 5, "MMM", "3M Company", std::nullopt, "MMM", "3M Company", "Please Update For Latest News", {}},
      {"an empty row selects nothing", 7, std::nullopt, std::nullopt, std::nullopt, "", "",
       "Please Update For Latest News", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.symbol) stock(c.k, *c.symbol, c.company);
    if (c.news) putNews(*c.symbol, *c.news);
    // Old values are planted so that the empty row passes only if the click really clears the
    // symbol and replaces the ticker.
    CurrentSymbol = "OLD";
    w->NewsTicker1.Text = "old ticker";
    ui::HeadlessBackend::click(w->img(c.k));
    EXPECT_EQ(CurrentStockIndex, c.k);
    EXPECT_EQ(CurrentSymbol, c.selected);
    EXPECT_EQ(w->StockCaption, c.caption);
    EXPECT_EQ(w->NewsTicker1.Text.get(), c.ticker);
    // The list must exist even when the news has no links or there is no news file.
    EXPECT_TRUE(w->NewsLinks.Exists());
    EXPECT_EQ(w->NewsLinks.items(), c.links);
  }
}

TEST_F(Rows, TheClickedLabelTurnsBlueAndBoldAndARedrawKeepsTheColours) {
  stock(2, "IBM", "Intl Business Machines", "2");
  stock(6, "GE", "General Electric");
  // Before the first click every label is grey; a click turns all the others black, rows without a
  // stock included.
  EXPECT_EQ(labelLooks(), "ggggggggggg");
  ui::HeadlessBackend::click(w->img(2));
  EXPECT_EQ(labelLooks(), "kkBkkkkkkkk");
  ui::HeadlessBackend::click(w->img(6));
  EXPECT_EQ(labelLooks(), "kkkkkkBkkkk");

  // A redraw reads the rows from the store again but must leave the selection and its colours
  // alone.
  w->LoadFromDisk();
  EXPECT_EQ(labelLooks(), "kkkkkkBkkkk");
  EXPECT_EQ(CurrentSymbol, "GE");
  EXPECT_EQ(CurrentStockIndex, 6);
}

TEST_F(Rows, APressShowsABorderUntilReleasedAndAShiftClickIsAPlainClick) {
  stock(4, "IBM", "Intl Business Machines");
  ViewMode = "Pic";
  struct Case {
    int button, shift;
  };
  for (Case c : {Case{ui::LeftButton, 0}, Case{ui::MiddleButton, 0}, Case{ui::LeftButton, ui::ShiftMask}}) {
    SCOPED_TRACE(::testing::Message() << "button " << c.button << " shift " << c.shift);
    // Cleared on each pass, so the check below proves that this click selected the stock.
    CurrentSymbol.clear();
    auto& row = w->img(4);
    row.MouseDown(c.button, c.shift, 10, 5);
    EXPECT_EQ(row.BorderStyle.get(), 1);
    row.MouseUp(c.button, c.shift, 10, 5);
    EXPECT_EQ(row.BorderStyle.get(), 0);
    ui::HeadlessBackend::click(row);
    EXPECT_EQ(CurrentSymbol, "IBM");
    // Nothing else: no view is chosen and no row is drawn.
    EXPECT_EQ(ViewMode, "Pic");
    // The stock has no recommendation, so drawing its row would print the "Insufficient
    // information" text; an empty list shows that no drawing took place.
    EXPECT_TRUE(row.printedTexts().empty());
    EXPECT_TRUE(ui->popups.empty());
  }
  // The marker lies on the row: pressing and clicking it are done on the row.
  CurrentSymbol.clear();
  auto& mark = w->PicPoint(4);
  // Shown by hand, because a stock without a recommendation gets no marker.
  mark.Visible = true;
  mark.MouseDown(ui::LeftButton, 0, 30, 30);
  EXPECT_EQ(w->img(4).BorderStyle.get(), 1);
  mark.MouseUp(ui::LeftButton, 0, 30, 30);
  EXPECT_EQ(w->img(4).BorderStyle.get(), 0);
  ui::HeadlessBackend::click(mark);
  EXPECT_EQ(CurrentSymbol, "IBM");
}

TEST_F(Rows, PointingSetsTheCaptionAndTheTooltips) {
  struct Case {
    std::string name;
    std::optional<std::string> symbol, company;
    // The caption and the row's tip fall back to the symbol when the name has fewer than two
    // characters. The label's tip does not: it is then empty. On an empty row the name part is
    // empty too, which leaves two blanks in "Latest  News".
    std::string caption, rowTip, labelTip;
  };
  const std::vector<Case> cases = {
      {"a named stock", "IBM", "Intl Business Machines", "Intl Business Machines",
       "Click For Latest Intl Business Machines News", "Intl Business Machines"},
      {"a name of one character", "GE", "G", "GE", "Click For Latest GE News", ""},
      {"no name", "KO", std::nullopt, "KO", "Click For Latest KO News", ""},
      {"an empty row", std::nullopt, std::nullopt, "", "Click For Latest  News", ""},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.symbol) stock(k, *c.symbol, c.company);
    // A planted tip shows that the label's tip is really emptied, not just left unset.
    w->lbl(k).ToolTipText = "old";
    w->img(k).MouseMove(0, 0, 30, 5);
    EXPECT_EQ(w->StockCaption, c.caption);
    EXPECT_EQ(w->img(k).ToolTipText.get(), c.rowTip);
    w->lbl(k).MouseMove(0, 0, 30, 5);
    EXPECT_EQ(w->lbl(k).ToolTipText.get(), c.labelTip);
    ++k;
  }
  // Pointing selects nothing.
  EXPECT_EQ(CurrentSymbol, "");
}

TEST_F(Rows, TheRightButtonOpensTheStockMenuForTheStockSelectedThen) {
  stock(2, "IBM", "Intl Business Machines");
  stock(4, "GE", "General Electric");
  struct Case {
    std::string name;
    // The cases build on each other in this order: the selection made by one lasts into the next,
    // so the case with nothing selected has to come first.
    std::optional<int> clicked;  // the row clicked before
    int pressed;
    std::string update;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"nothing selected yet", std::nullopt, 4, "Update ", false},
      {"the stock selected, not the one pressed", 2, 4, "Update IBM", true},
      {"an empty row selected", 8, 2, "Update ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.clicked) ui::HeadlessBackend::click(w->img(*c.clicked));
    // Starts without a value, which equals neither true nor false, so the check fails if the hook
    // never ran.
    std::optional<bool> enabledWhileOpen;
    // Runs while the menu is open and reads its fourth item, the update entry. Returning nullptr
    // chooses nothing.
    ui->onPopup = [&](ui::Menu& m) -> ui::Menu* {
      enabledWhileOpen = m.children().at(3)->Enabled;
      return nullptr;
    };
    // Drops the popup of the case before, so that exactly one is expected below.
    ui->popups.clear();
    auto& row = w->img(c.pressed);
    row.MouseDown(ui::RightButton, 0, 20, 7);
    ASSERT_EQ(ui->popups.size(), 1u);
    const auto& p = ui->popups.back();
    EXPECT_EQ(p.menu, "mnu_StockPop");
    EXPECT_EQ(p.captions, (std::vector<std::string>{"Enter Purchase", "Enter Sale", "-", c.update, "-", "Stock Properties"}));
    EXPECT_EQ(enabledWhileOpen, c.enabled);
    EXPECT_FALSE(w->mnuStockPop(0).Enabled || w->mnuStockPop(1).Enabled);
    // At the mouse, in the window's twips.
    EXPECT_EQ(p.x, row.AbsLeft() + 20 * ui::TwipsPerPixel);
    EXPECT_EQ(p.y, row.AbsTop() + 7 * ui::TwipsPerPixel);
    // The right button leaves the border alone and selects nothing by itself.
    EXPECT_EQ(row.BorderStyle.get(), 0);
    // With no click so far the index is 0, although no stock is selected.
    EXPECT_EQ(CurrentStockIndex, c.clicked.value_or(0));
  }
}

// ---- the analysts' graph -----------------------------------------------------------------------

TEST_F(Rows, EachRowShowsItsRecommendationAsAMarkerOnTheBar) {
  struct Case {
    std::string name;
    std::optional<std::string> symbol, rec;
    // The marker's left edge is 465 * (0.025 * R + 0.935 * (5 - R)) / 4. For R = 3 that is 465 *
    // 1.945 / 4 = 226.11. The result is not limited to the row, so 0 gives 543.47 and 6 gives
    // -91.26. Blanks around the number do no harm: " 4 " is drawn as 4.
    Drawn shown;
  };
  // The row is 465 pixels wide: 1 Strong Buy at the right end, 5 Sell at the left.
  const std::vector<Case> cases = {
      {"1", "AA", "1", {"AA : ", "NeonBlue", {}, 437.68}},
      {"3", "BB", "3", {"BB : ", "NeonBlue", {}, 226.11}},
      {"5", "CC", "5", {"CC : ", "NeonBlue", {}, 14.53}},
      {"2.5", "DD", "2.5", {"DD : ", "NeonBlue", {}, 279.0}},
      {"0 lies beyond the row's right edge", "EE", "0", {"EE : ", "NeonBlue", {}, 543.47}},
      {"6 lies left of the row", "FF", "6", {"FF : ", "NeonBlue", {}, -91.26}},
      {"no recommendation", "GG", std::nullopt, {"GG : ", "", {kNoRecommendation}, std::nullopt}},
      {"a one-character symbol with one", "H", "2", {"H : ", "NeonBlue", {}, 331.89}},
      {"a one-character symbol without one", "I", std::nullopt, {"I : ", "", {kNoRecommendation}, std::nullopt}},
      {"an empty slot", std::nullopt, std::nullopt, empty()},
      {"rows after an empty slot are drawn", "KK", " 4 ", {"KK : ", "NeonBlue", {}, 120.32}},
  };
  // The loops index the cases by row, so a missing case must stop the test here.
  ASSERT_EQ(cases.size(), 11u);
  for (int k = 0; k <= 10; ++k) {
    if (cases[k].symbol) putSlot(1, k, "Symbol", *cases[k].symbol);
    if (cases[k].rec) putSlot(1, k, "Rec", *cases[k].rec);
    // What the rows showed before goes.
    w->img(k).Print("stale");
    w->lbl(k).Caption = "stale";
    // A marker left showing on every row proves that rows without a recommendation or a symbol
    // hide theirs.
    w->PicPoint(k).Visible = true;
  }
  w->LoadFromDisk();
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE(cases[k].name);
    const Drawn d = drawn(k);
    EXPECT_EQ(d, cases[k].shown);
  }
}

TEST_F(Rows, TheGraphShowsItsScaleAndMarksItsViewWhateverTheViewBefore) {
  // Everything is first set to the opposite of what the graph leaves behind, so each check below
  // can pass only through the drawing.
  putProduct("Switch", "1");
  ViewMode = "Details";
  for (int i = 0; i <= 4; ++i) {
    w->Line1(i).Visible = false;
    w->lblImg0(i).Visible = false;
  }
  w->Showmenu(0).Checked = false;
  w->Showmenu(1).Checked = true;
  w->LoadFromDisk();
  for (int i = 0; i <= 4; ++i) {
    EXPECT_TRUE(w->Line1(i).Visible);
    EXPECT_TRUE(w->lblImg0(i).Visible);
  }
  EXPECT_TRUE(w->Showmenu(0).Checked);
  EXPECT_FALSE(w->Showmenu(1).Checked);
  EXPECT_EQ(product("Switch"), "0");
  EXPECT_EQ(ViewMode, "Details");  // the drawing does not choose the view
}

TEST_F(Rows, ARecThatIsNoNumberEndsTheDrawingAtItsRow) {
  // A number must fill the whole text: "2.5x" is not taken as 2.5, and "1e999" is too large for a
  // double.
  for (const std::string bad : {"abc", "2.5x", "n/a", "1e999"}) {
    SCOPED_TRACE(bad);
    ui::Instance<Options>().optShow(1).Value = true;  // current prices chosen, and stored
    stock(0, "AA", std::nullopt, "1");
    stock(1, "BB", std::nullopt, bad);
    // A good value after the bad one: its row stays empty only because the drawing ended before
    // it.
    stock(2, "CC", std::nullopt, "3");
    stock(3, "DD");
    w->LoadFromDisk();
    EXPECT_EQ(drawn(0), (Drawn{"AA : ", "NeonBlue", {}, 437.68}));
    EXPECT_EQ(drawn(1), (Drawn{"BB : ", "NeonBlue", {}, std::nullopt}));  // label and bar, no marker
    EXPECT_EQ(drawn(2), empty());
    EXPECT_EQ(drawn(3), empty());
    // The view is marked and stored even when the drawing ends early.
    EXPECT_TRUE(w->Showmenu(0).Checked);
    EXPECT_EQ(product("Switch"), "0");
    // The stored value stays as it was.
    EXPECT_EQ(GetRegText(HKEY_CURRENT_USER, SlotKeyPath("Set1", 1), "Rec"), bad);
  }
}

TEST_F(Rows, PictureFilesThatAreMissingOrNoPictures) {
  // A file that exists but cannot be read as a picture is treated differently from a missing one:
  // the first ends the drawing, the second only leaves that picture out.
  std::ofstream(folder + "/Broken", std::ios::binary) << "this is no picture";
  struct Case {
    std::string name, bar, marker;
    Drawn first, second;  // rows 0 and 1, each with a recommendation
  };
  // A row gets its label first, then the bar, then the marker, so what row 0 shows tells where the
  // drawing ended: a broken bar leaves only the label, a broken marker leaves label and bar.
  const std::vector<Case> cases = {
      {"a missing bar leaves the bars out", "NoSuchBar", "NeonBlueB", {"AA : ", "", {}, 437.68},
       {"BB : ", "", {}, 14.53}},
      {"a missing marker leaves the markers out", "NeonBlue", "NoSuchMarker", {"AA : ", "NeonBlue", {}, std::nullopt},
       {"BB : ", "NeonBlue", {}, std::nullopt}},
      {"a bar that is no picture ends the drawing", "Broken", "NeonBlueB", {"AA : ", "", {}, std::nullopt}, empty()},
      {"a marker that is no picture ends the drawing", "NeonBlue", "Broken",
       {"AA : ", "NeonBlue", {}, std::nullopt}, empty()},
  };
  stock(0, "AA", std::nullopt, "1");
  stock(1, "BB", std::nullopt, "5");
  // Has no recommendation, so its row needs neither picture and shows whether the drawing got that
  // far.
  stock(2, "CC");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BarPicture = c.bar;
    MarkerPicture = c.marker;
    w->Showmenu(0).Checked = false;
    w->LoadFromDisk();
    EXPECT_EQ(drawn(0), c.first);
    // The second case draws rows 1 and 2, and the third expects them empty although its drawing
    // ends at row 0. So all rows must be cleared before the first one is drawn.
    EXPECT_EQ(drawn(1), c.second);
    // A drawing that went on reaches the row without a recommendation.
    const bool wentOn = c.second.label == "BB : ";
    EXPECT_EQ(drawn(2), (wentOn ? Drawn{"CC : ", "", {kNoRecommendation}, std::nullopt} : empty()));
    EXPECT_TRUE(w->Showmenu(0).Checked);
  }
}
