/*
 * Drives the eight status-bar labels of the main window with single mouse events and checks their
 * looks, the set shown, the menus opened and the hover frame. Label 0 is Start, 1 to 5 are the set
 * tabs, 6 is the status text and 7 the counter. Tests describe input as a list of Ev that run()
 * sends in order, then read the looks back as a string. Press, release and click are separate
 * events, so a real click on a tab is written as Down, Up, Click. Tests that loop over cases close
 * all forms first, so that no mark or caption carries over.
 */
#include <map>

#include "ProgramFixture.h"
#include "mainwindow/Form1.h"
#include "settings/Options.h"

namespace {
constexpr ui::Color Green = ui::RGB(0, 255, 0);
constexpr ui::Color Yellow = ui::RGB(255, 255, 0);

// One event on a status-bar label.
struct Ev {
  enum Kind { Down, Up, Move, Click, DblClick } kind;
  int k;
  // Used by Down and Up only; run() sends Move without a button and the clicks through the
  // backend.
  int button = ui::LeftButton;
};

// The looks of the eight labels: N normal, P pressed, M marked.
std::string Looks(Form1& w) {
  std::string s;
  for (int k = 0; k <= 7; ++k) {
    auto& p = w.Panel1(k);
    if (p.BackColor == ui::Black && p.ForeColor == ui::White) s += 'N';
    else if (p.BackColor == Green && p.ForeColor == ui::Black) s += 'P';
    else if (p.BackColor == Yellow && p.ForeColor == ui::Black) s += 'M';
    else s += '?';
  }
  return s;
}
}  // namespace

class SetTabs : public ProgramFixture {
 protected:
  Form1& window() {
    // The menu height is fixed because it enters the places where menus open: 20 pixels at 15
    // twips make the 300 twips that the tests expect.
    MenuHeight = 20;
    return ui::Instance<Form1>();
  }
  void run(Form1& w, const std::vector<Ev>& events) {
    for (const auto& e : events) {
      auto& p = w.Panel1(e.k);
      switch (e.kind) {
        case Ev::Down: p.MouseDown(e.button, 0, 5, 5); break;
        case Ev::Up: p.MouseUp(e.button, 0, 5, 5); break;
        case Ev::Move: p.MouseMove(0, 0, 5, 5); break;
        case Ev::Click: ui::HeadlessBackend::click(p); break;
        case Ev::DblClick: ui::HeadlessBackend::dblClick(p); break;
      }
    }
  }
  void putName(int set, const std::string& name) {
    SetRegValue(HKEY_CURRENT_USER, SetsKey(), SetKeyName(set), name);
  }
  // Marks the rows as drawn, so a redraw shows as their emptying.
  static void markRows(Form1& w) {
    for (int k = 0; k <= 10; ++k) w.lbl(k).Caption = "row";
  }
  // This relies on the set shown having no stocks, so that drawing it blanks the captions. With a
  // stock in row 0 or 10 a redraw could go unnoticed.
  static bool rowsRedrawn(Form1& w) { return w.lbl(0).Caption == "" && w.lbl(10).Caption == ""; }
  static std::vector<bool> checkedSets(Form1& w) {
    std::vector<bool> v;
    // The Sets entries count from 0 and the tabs from 1: SSet(2) belongs to tab 3 and "Set3".
    for (int i = 0; i < 5; ++i) v.push_back(w.SSet(i).Checked);
    return v;
  }
};

TEST_F(SetTabs, LooksFollowPressAndRelease) {
  using E = Ev;
  const int R = ui::RightButton;
  struct Case {
    const char* what;
    std::vector<Ev> events;
    // The mark moves on release, not on press: with tab 3 marked, pressing tab 1 gives "NPNMNNNN",
    // and only its release gives "NMNNNNNN". Start is pressed like a tab but is never marked.
    std::string looks;
  } cases[] = {
      {"pressing tab 3", {{E::Down, 3}}, "NNNPNNNN"},
      {"releasing tab 3", {{E::Down, 3}, {E::Up, 3}}, "NNNMNNNN"},
      {"a second tab takes the mark", {{E::Down, 3}, {E::Up, 3}, {E::Down, 1}}, "NPNMNNNN"},
      {"  and keeps it on release", {{E::Down, 3}, {E::Up, 3}, {E::Down, 1}, {E::Up, 1}}, "NMNNNNNN"},
      {"pressing Start", {{E::Down, 0}}, "PNNNNNNN"},
      {"Start released keeps the mark", {{E::Down, 3}, {E::Up, 3}, {E::Down, 0}, {E::Up, 0}}, "NNNMNNNN"},
      {"the middle button presses too", {{E::Down, 5, ui::MiddleButton}}, "NNNNNPNN"},
      {"right on Start: no look", {{E::Down, 0, R}}, "NNNNNNNN"},
      {"right on a tab: no pressed look", {{E::Down, 2, R}}, "NNNNNNNN"},
      {"  but its release marks it", {{E::Down, 2, R}, {E::Up, 2, R}}, "NNMNNNNN"},
      {"status text and counter have no looks", {{E::Down, 6}, {E::Down, 7}, {E::Up, 6}, {E::Up, 7}}, "NNNNNNNN"},
      {"clicks change no look", {{E::Click, 4}, {E::Click, 6}}, "NNNNNNNN"},
  };
  for (const auto& c : cases) {
    ui::forms::closeAll();
    Form1& w = window();
    ui->onPopup = nullptr;
    run(w, c.events);
    EXPECT_EQ(Looks(w), c.looks) << c.what;
  }
}

TEST_F(SetTabs, SetCaptionsComeFromTheStoredNames) {
  struct Case {
    // Names by set number, 1 to 5. A missing or empty name falls back to "Set" and the number, but
    // a name of blanks is kept as it is.
    std::map<int, std::string> names;
    std::vector<std::string> captions;
  } cases[] = {
      {{}, {"Set1", "Set2", "Set3", "Set4", "Set5"}},
      {{{5, "Retire"}}, {"Set1", "Set2", "Set3", "Set4", "Retire"}},
      {{{1, ""}, {2, "Tech & Co"}, {3, "  "}}, {"Set1", "Tech & Co", "  ", "Set4", "Set5"}},
  };
  for (const auto& c : cases) {
    ui::forms::closeAll();
    // A new store drops the names of the previous case. UseSettingsStore takes a plain pointer, so
    // it has to be called again for each new store.
    store = platform::SettingsStore::memory();
    UseSettingsStore(store.get());
    Form1& w = window();
    for (const auto& [n, name] : c.names) putName(n, name);
    // The names were written after the window was opened, so they reach the captions only through
    // this call.
    w.LoadSets();
    for (int n = 1; n <= 5; ++n) {
      EXPECT_EQ(w.Panel1(n).Caption.get(), c.captions[n - 1]) << n;
      EXPECT_EQ(w.SSet(n - 1).Caption, c.captions[n - 1]) << n;
    }
  }
  // A missing Sets key reads as no names.
  ui::forms::closeAll();
  Form1& w = window();
  putName(2, "Gone");
  w.LoadSets();
  // "Gone" has been loaded by now, so the second LoadSets must put the default caption back and
  // not just leave the old one standing.
  store->deleteKey(SetsKey());
  w.LoadSets();
  EXPECT_EQ(w.Panel1(2).Caption.get(), "Set2");
}

TEST_F(SetTabs, ClickOnATabShowsItsSetAndClearsTheRowHighlight) {
  Form1& w = window();
  w.lbl(4).ForeColor = ui::RGB(0, 0, 255);
  w.lbl(4).SetFontBold(true);
  markRows(w);
  // The release marks the tab, while the click changes the set and removes the row highlight.
  run(w, {{Ev::Down, 3}, {Ev::Up, 3}, {Ev::Click, 3}});
  EXPECT_EQ(CurrentSetKey, "Set3");
  EXPECT_EQ(checkedSets(w), (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(w.lbl(4).ForeColor.get(), ui::Black);
  EXPECT_FALSE(w.lbl(4).FontProp->bold);
  EXPECT_TRUE(rowsRedrawn(w));
  EXPECT_EQ(Looks(w), "NNNMNNNN");
  EXPECT_TRUE(ui->popups.empty());
}

TEST_F(SetTabs, SetsEntryShowsTheSetButKeepsMarksAndHighlight) {
  Form1& w = window();
  run(w, {{Ev::Down, 1}, {Ev::Up, 1}});
  w.lbl(2).SetFontBold(true);
  markRows(w);
  // Choosing from the menu sends no event to a tab. The mark therefore stays on tab 1 although
  // Set4 is now shown.
  w.SSet(3).Choose();
  EXPECT_EQ(CurrentSetKey, "Set4");
  EXPECT_EQ(checkedSets(w), (std::vector<bool>{false, false, false, true, false}));
  EXPECT_TRUE(rowsRedrawn(w));
  EXPECT_EQ(Looks(w), "NMNNNNNN");
  EXPECT_TRUE(w.lbl(2).FontProp->bold);
}

TEST_F(SetTabs, TheSetChoiceDrawsTheRowsInTheViewShown) {
  struct Case {
    std::string view;
    int choice;  // the options dialog's view choice after the drawing; -1: not drawn
  } cases[] = {{"Pic", 0}, {"Details", 1}, {"other", -1}};
  for (const auto& c : cases) {
    ui::forms::closeAll();
    store = platform::SettingsStore::memory();
    UseSettingsStore(store.get());
    Form1& w = window();
    Options& o = ui::Instance<Options>();
    // For "Pic" and "Details" this starts from the opposite choice, so only a drawing can produce
    // the expected one. For "other" option 1 is set and must survive, as the set changes without a
    // drawing.
    o.optShow(c.choice == 1 ? 0 : 1).Value = true;  // another one than the drawing chooses
    int before = o.optShow(1).Value ? 1 : 0;
    ViewMode = c.view;
    w.SSet(1).Choose();
    EXPECT_EQ(CurrentSetKey, "Set2") << c.view;
    int now = o.optShow(1).Value ? 1 : 0;
    EXPECT_EQ(now, c.choice == -1 ? before : c.choice) << c.view;
    EXPECT_EQ(product("Switch"), std::to_string(now)) << c.view;
  }
}

TEST_F(SetTabs, StartOpensItsMenuAboveTheBarWithTheSetsRereadAndChecked) {
  Form1& w = window();
  CurrentSetKey = "Set4";
  // Stored only after the window exists. Reading the caption inside the callback shows that the
  // names are reread before the menu opens, not after it closes.
  putName(4, "Renamed");
  std::string sets;
  std::vector<bool> checked;
  ui->onPopup = [&](ui::Menu&) -> ui::Menu* {
    sets = w.SSet(3).Caption;
    checked = checkedSets(w);
    return nullptr;
  };
  run(w, {{Ev::Down, 0}, {Ev::Up, 0}, {Ev::Click, 0}});
  ASSERT_EQ(ui->popups.size(), 1u);
  EXPECT_EQ(ui->popups[0].menu, "mnuStart");
  EXPECT_EQ(ui->popups[0].x, w.StatusBar1.Left.get());
  // The menu opens 300 + 1450 = 1750 twips above the bar's top edge.
  EXPECT_EQ(ui->popups[0].y, w.StatusBar1.Top - (20 * 15 + 1450));
  EXPECT_EQ(sets, "Renamed");
  EXPECT_EQ(checked, (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(Looks(w), "NNNNNNNN");
  EXPECT_EQ(CurrentSetKey, "Set4");

  // A set chosen from the menu.
  ui->onPopup = [&](ui::Menu&) -> ui::Menu* { return &w.SSet(1); };
  // Returning an entry from onPopup stands for choosing it, so this one click opens the menu and
  // switches to Set2.
  ui::HeadlessBackend::click(w.Panel1(0));
  EXPECT_EQ(CurrentSetKey, "Set2");
  EXPECT_EQ(checkedSets(w), (std::vector<bool>{false, true, false, false, false}));
}

TEST_F(SetTabs, RightPressOpensTheViewMenuAtTheLabelAndRedrawsAfterIt) {
  Form1& w = window();
  for (int k : {1, 5, 6, 7}) {
    ui->popups.clear();
    // Repeated for each label, since the redraw after the previous menu has emptied the captions.
    markRows(w);
    run(w, {{Ev::Down, k, ui::RightButton}});
    ASSERT_EQ(ui->popups.size(), 1u) << k;
    EXPECT_EQ(ui->popups[0].menu, "Show_mnu") << k;
    EXPECT_EQ(ui->popups[0].x, w.StatusBar1.Left + w.Panel1(k).Left) << k;
    EXPECT_EQ(ui->popups[0].y, w.StatusBar1.Top - (20 * 15 + 550)) << k;
    EXPECT_TRUE(rowsRedrawn(w)) << "nothing chosen, still redrawn: " << k;
  }
  ui->popups.clear();
  run(w, {{Ev::Down, 0, ui::RightButton}});
  EXPECT_TRUE(ui->popups.empty());
}

TEST_F(SetTabs, HoverFrameFollowsTheTabsOnly) {
  Form1& w = window();
  run(w, {{Ev::Move, 1}});
  EXPECT_TRUE(w.Rect.Visible);
  // The frame starts 10 twips left of its label and is 10 twips wider than it.
  EXPECT_EQ(w.Rect.Left.get(), w.Panel1(1).Left - 10);
  run(w, {{Ev::Move, 4}});
  EXPECT_EQ(w.Rect.Left.get(), w.Panel1(4).Left - 10);
  EXPECT_EQ(w.Rect.Width.get(), w.Panel1(4).Width + 10);
  EXPECT_EQ(w.Rect.Top.get(), 0);
  EXPECT_EQ(w.Rect.Height.get(), 255);
  // The status text and the counter do not move the frame; it stays at tab 4, where it was last.
  run(w, {{Ev::Move, 6}, {Ev::Move, 7}});
  EXPECT_EQ(w.Rect.Left.get(), w.Panel1(4).Left - 10);
  // After a click the frame stays hidden while the mouse stays over the tab.
  run(w, {{Ev::Down, 4}, {Ev::Up, 4}, {Ev::Click, 4}, {Ev::Move, 4}});
  EXPECT_FALSE(w.Rect.Visible);
  // Moving to another label brings the frame back. Start counts here as well, and as it lies at
  // the left edge the frame begins at -10.
  run(w, {{Ev::Move, 0}});
  EXPECT_TRUE(w.Rect.Visible);
  EXPECT_EQ(w.Rect.Left.get(), -10);
  // Any release hides it, the status text's too.
  run(w, {{Ev::Up, 6}});
  EXPECT_FALSE(w.Rect.Visible);
}

TEST_F(SetTabs, StatusTextAndCounterIgnoreClicks) {
  Form1& w = window();
  w.Panel1(6).Caption = "Finished Updating";
  w.Panel1(7).Caption = "3/21";
  markRows(w);
  run(w, {{Ev::Click, 6}, {Ev::DblClick, 6}, {Ev::Click, 7}, {Ev::DblClick, 7}, {Ev::DblClick, 0}});
  EXPECT_TRUE(ui->popups.empty());
  EXPECT_TRUE(ui->shownForms.empty());
  EXPECT_EQ(CurrentSetKey, "Set1");
  EXPECT_FALSE(rowsRedrawn(w));

  // The press is left without a release, so CleanPanel alone has to bring tab 2 back to its normal
  // look. The captions of labels 6 and 7 must outlive it.
  run(w, {{Ev::Down, 2}});
  w.CleanPanel();
  EXPECT_EQ(Looks(w), "NNNNNNNN");
  EXPECT_EQ(w.Panel1(6).Caption.get(), "Finished Updating");
  EXPECT_EQ(w.Panel1(7).Caption.get(), "3/21");
}

TEST_F(SetTabs, ClearEmptiesTheRowsAndLeavesTheScale) {
  Form1& w = window();
  // Each row gets a picture, a text, a marker and a caption, so that a part Clear() forgets would
  // show up in the checks below.
  for (int k = 0; k <= 10; ++k) {
    w.img(k).SetPicture(ui::Picture{"bar.kep", 10, 10});
    w.img(k).Print("IBM 12.5");
    w.PicPoint(k).Visible = true;
    w.lbl(k).Caption = "IBM";
  }
  w.lblImg0(2).Caption = "Hold";
  w.Clear();
  for (int k = 0; k <= 10; ++k) {
    EXPECT_TRUE(w.img(k).PictureProp->empty()) << k;
    EXPECT_TRUE(w.img(k).displayList().empty()) << k;
    EXPECT_FALSE(w.PicPoint(k).Visible) << k;
    EXPECT_EQ(w.lbl(k).Caption.get(), "") << k;
  }
  EXPECT_EQ(w.lblImg0(2).Caption.get(), "Hold");
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(w.Line1(i).Visible) << i;
}
