// The main window's commands: every popup entry's action, the run state of the Update and
// Stop entries, the picture buttons and their pictures, the tray icon, the screen-saver timer
// and help.
#include <filesystem>
#include <fstream>

#include "ProgramFixture.h"
#include "mainwindow/Form1.h"
#include "settings/Options.h"

namespace fs = std::filesystem;

class Commands : public ProgramFixture {
 protected:
  // The pictures are copied so that a test may delete them from its own folder and leave the
  // program's directory untouched. copy_file throws when a source is missing, which fails the test
  // here and not later at some odd picture.
  void SetUp() override {
    ProgramFixture::SetUp();
    for (const char* p : {"B1.kep", "B2.kep", "B3.kep", "B4.kep"})
      fs::copy_file(fs::path(PELLANDOR_BIN_DIR) / p, fs::path(folder) / p);
  }

  // Sets the connection up before the window is first asked for, so whatever the window reads
  // while loading is already there. Calling it again after closeAll() gives a fresh window with
  // the same recorders.
  Form1& window() {
    dialup.connected = {"eth0"};  // on line
    dialup.startDialog("My ISP");  // and a connection that the program brought up
    Form1& w = ui::Instance<Form1>();
    // One task per run, recorded instead of fetched.
    auto& o = ui::Instance<Options>();
    // With just box 9 of 0 to 23 ticked, a run calls TaskRunner once, so `runs` can be read as the
    // number of runs. A second ticked box would make one run count as two.
    for (int i = 0; i <= 23; ++i) o.chkUpdate(i).Value = i == 9 ? 1 : 0;
    // The count goes up before onTask is called, so a callback sees runs == 1 during the first
    // run. The guards in the callbacks below rely on this order.
    w.TaskRunner = [this](Form1& f, int) {
      ++runs;
      if (onTask) onTask(f);
    };
    // Notes the name and returns at once, so a modal window doesn't hold up the test.
    ui->onModal = [this](ui::Form& f) { modal.push_back(f.name()); };
    return w;
  }

  // What the last action did, in a few words.
  std::string seen(Form1& w, size_t formsBefore, size_t helpBefore, bool ended) {
    std::string s;
    auto add = [&](const std::string& part) { s += (s.empty() ? "" : ", ") + part; };
    // A run hides a stop: Cancel is looked at when no task ran. Callers set Cancel back to 0
    // first, or a -1 from an earlier case would be reported as "stop" again.
    if (runs) add("run");
    else if (w.Cancel == -1) add("stop");
    for (const auto& m : modal) add("modal " + m);
    // Forms shown since the caller took its count. One that is also in `modal` is left out, so a
    // modal Form2 reads "modal Form2" and not "modal Form2, shown Form2".
    for (size_t i = formsBefore; i < ui->shownForms.size(); ++i) {
      const std::string& f = ui->shownForms[i];
      if (std::find(modal.begin(), modal.end(), f) == modal.end()) add("shown " + f);
    }
    for (size_t i = helpBefore; i < help.contexts.size(); ++i)
      add(help.contexts[i] == -1 ? "help contents" : "help " + std::to_string(help.contexts[i]));
    // Unlike the forms and help calls, this list has no starting index: what an earlier case hung
    // up appears again unless the caller cleared it.
    for (const auto& h : dialup.hungUp) add("hang up " + h);
    // An empty first label counts as redrawn rows. That means something only if the caller wrote
    // text into it beforehand, which is why the tests fill the labels with "row".
    if (w.lbl(0).Caption == "") add("rows");
    if (ended) add("end");
    return s;
  }

  int runs = 0;
  std::vector<std::string> modal;
  // Called inside a running task, which lets a test act in the middle of a run. May be left empty;
  // once set it stays for later runs of the same test.
  std::function<void(Form1&)> onTask;
};

namespace {

// The picture on each of the seven buttons: 1..4 for B1..B4, "-" for none.
std::string Pictures(Form1& w) {
  std::string s;
  for (int k = 0; k <= 6; ++k) {
    // "B3.kep" has six characters and starts with B, so its second one, 3, is taken. A button
    // without a picture has an empty path, hence an empty name and "-".
    std::string name = fs::path(w.Picture1(k).PictureProp->path).filename().string();
    s += name.size() == 6 && name[0] == 'B' ? name[1] : '-';
  }
  return s;
}

}  // namespace

// All entries are chosen on one window, one after the other, so each round first undoes the traces
// of the one before.
TEST_F(Commands, EveryEntryDoesItsAction) {
  Form1& w = window();
  struct Case {
    const char* caption;
    std::function<ui::Menu&()> entry;
    std::string does;
  } cases[] = {
      {"Update Set", [&]() -> ui::Menu& { return w.SAction(0); }, "run"},
      {"Load From Disk", [&]() -> ui::Menu& { return w.SAction(2); }, "rows"},
      {"Hang Up", [&]() -> ui::Menu& { return w.SHang; }, "hang up My ISP"},
      {"Stock Symbols", [&]() -> ui::Menu& { return w.SSetting(0); }, "modal Form2"},
      {"Option", [&]() -> ui::Menu& { return w.SSetting(1); }, "modal Options"},
      {"&Pellandor Help", [&]() -> ui::Menu& { return w.SHelp(0); }, "help contents"},
      {"Analysts List", [&]() -> ui::Menu& { return w.SHelp(1); }, "shown Form3"},
      {"About Pellandor", [&]() -> ui::Menu& { return w.SAbout; }, "shown frmSplash"},
      {"Shut Down Pellandor", [&]() -> ui::Menu& { return w.SExit; }, "end"},
      {"Update", [&]() -> ui::Menu& { return w.mFile(0); }, "run"},
      {"Setting", [&]() -> ui::Menu& { return w.mFile(3); }, "modal Form2"},
      {"Analysts", [&]() -> ui::Menu& { return w.mFile(4); }, "shown Form3"},
      {"About", [&]() -> ui::Menu& { return w.mFile(5); }, "shown frmSplash"},
      {"Close", [&]() -> ui::Menu& { return w.mFile(10); }, "stop, end"},
      {"Stock &Symbols", [&]() -> ui::Menu& { return w.mnu_setting; }, "modal Form2"},
      {"&Options", [&]() -> ui::Menu& { return w.mnu_options; }, "modal Options"},
      // Stop is offered only while a run goes on.
      {"Stop", [&]() -> ui::Menu& { return w.SAction(1); }, ""},
      {"Stop", [&]() -> ui::Menu& { return w.mFile(1); }, ""},
  };
  for (const auto& c : cases) {
    ui::Menu& m = c.entry();
    EXPECT_EQ(m.Caption, c.caption);
    runs = 0;
    modal.clear();
    dialup.hungUp.clear();
    // Close leaves -1 here; without the reset the entries after it that start no run would all
    // read "stop" as well.
    w.Cancel = 0;
    for (int k = 0; k <= 10; ++k) w.lbl(k).Caption = "row";
    size_t forms = ui->shownForms.size(), helps = help.contexts.size();
    bool ended = false;
    // Ending the program arrives as an exception from the headless backend. Catching it turns the
    // end into a result, and the entries further down the table can still be tried on the same
    // window.
    try {
      m.Choose();
    } catch (const ui::HeadlessBackend::Ended&) {
      ended = true;
    }
    EXPECT_EQ(seen(w, forms, helps, ended), c.does) << c.caption;
  }
}

TEST_F(Commands, UpdateAndStopFollowTheRunState) {
  Form1& w = window();
  std::vector<std::string> during;
  onTask = [&](Form1& f) {
    // Should an Update entry start a run inside the run, this stops the nesting after one level,
    // and the test fails on the count of runs and not by endless recursion.
    if (runs > 1) return;
    // The Update entries and the update button's caption offer only Stop now.
    f.SAction(0).Choose();
    f.mFile(0).Choose();
    during.push_back(f.lblDesc(0).Caption);
    f.SAction(1).Choose();
    // The caption is back to "Update" as soon as Stop is chosen, while the task is still under
    // way.
    during.push_back(f.lblDesc(0).Caption);
  };
  w.SAction(0).Choose();
  EXPECT_EQ(runs, 1);  // no run inside the run
  EXPECT_EQ(during, (std::vector<std::string>{"Stop", "Update"}));
  EXPECT_TRUE(w.SAction(0).Enabled);
  EXPECT_FALSE(w.SAction(1).Enabled);
}

// Tells the ways of ending apart by the caption they leave: "Stop" means the run was still marked
// as going on at the end, "Update" that it was stopped first.
TEST_F(Commands, ShutDownDuringARunEndsWithoutStopButTrayCloseAndClosingTheWindowStopFirst) {
  Form1& w = window();
  struct Case {
    const char* what;
    std::function<void(Form1&)> end;
    std::string update;  // the update button's caption left behind
  } cases[] = {
      {"Shut Down Pellandor", [](Form1& f) { f.SExit.Choose(); }, "Stop"},
      {"tray Close", [](Form1& f) { f.mFile(10).Choose(); }, "Update"},
      {"the window's close button", [](Form1& f) { f.CloseBox(); }, "Update"},
  };
  for (const auto& c : cases) {
    onTask = c.end;
    // The exception is thrown inside the task and passes out through the run to this call, so the
    // code that would normally finish the run can't tidy the caption.
    EXPECT_THROW(w.SAction(0).Choose(), ui::HeadlessBackend::Ended) << c.what;
    EXPECT_EQ(w.lblDesc(0).Caption.get(), c.update) << c.what;
    // The run was broken off, and after Shut Down the window still counts as updating. This puts
    // it back, so that the next case can start a run from the Update entry.
    w.mnu_stop_Click();
  }
}

// The cases go to Details, to Pic and back, so the check marks and the scale are seen changing in
// both directions. The scale belongs to the Pic view.
TEST_F(Commands, ViewMenuSetsTheViewAndTheScale) {
  Form1& w = window();
  struct Case {
    int entry;
    const char* view;
    bool graphChecked, pricesChecked, scale;
  } cases[] = {{1, "Details", false, true, false}, {0, "Pic", true, false, true}, {1, "Details", false, true, false}};
  for (const auto& c : cases) {
    w.Showmenu(c.entry).Choose();
    EXPECT_EQ(ViewMode, c.view);
    EXPECT_EQ(w.Showmenu(0).Checked, c.graphChecked);
    EXPECT_EQ(w.Showmenu(1).Checked, c.pricesChecked);
    for (int i = 0; i <= 4; ++i) {
      EXPECT_EQ(w.Line1(i).Visible.get(), c.scale) << c.entry;
      EXPECT_EQ(w.lblImg0(i).Visible.get(), c.scale) << c.entry;
    }
  }
}

TEST_F(Commands, PictureButtonsOpenTheirWindowsAndMenus) {
  Form1& w = window();
  // What the user picks from a popup, handed back by onPopup; null stands for a menu dismissed
  // without a choice.
  ui::Menu* choice = nullptr;
  ui->onPopup = [&](ui::Menu&) { return choice; };
  struct Case {
    int k;
    std::string does;
    const char* popup;  // the menu opened, if any
  } cases[] = {
      {0, "run", nullptr},
      {1, "rows", "Show_mnu"},  // dismissed: the rows are redrawn all the same
      {2, "shown Sheets", nullptr},
      {3, "", "mnuPop"},
      {5, "shown Scr", nullptr},
      {6, "", "mnu_option"},
  };
  for (const auto& c : cases) {
    runs = 0;
    w.Cancel = 0;
    for (int k = 0; k <= 10; ++k) w.lbl(k).Caption = "row";
    size_t forms = ui->shownForms.size(), popups = ui->popups.size();
    ui::HeadlessBackend::click(w.Picture1(c.k));
    EXPECT_EQ(seen(w, forms, help.contexts.size(), false), c.does) << c.k;
    if (c.popup) {
      ASSERT_EQ(ui->popups.size(), popups + 1) << c.k;
      EXPECT_EQ(ui->popups.back().menu, c.popup);
    } else {
      EXPECT_EQ(ui->popups.size(), popups) << c.k;
    }
  }

  // The menus open where the mouse let go of the button.
  w.Picture1(3).MouseUp(ui::LeftButton, 0, 30, 45);
  // The click carries no position of its own. The menu opens at the place the window kept from the
  // MouseUp before it: the button's corner plus 30 and 45.
  ui::HeadlessBackend::click(w.Picture1(3));
  EXPECT_EQ(ui->popups.back().x, w.Picture1(3).Left + 30);
  EXPECT_EQ(ui->popups.back().y, w.Picture1(3).Top + 45);

  // The view chosen from button 1 is the view redrawn.
  choice = &w.Showmenu(1);
  ui::HeadlessBackend::click(w.Picture1(1));
  EXPECT_EQ(ViewMode, "Details");
  // The choice is also stored under the program's "Switch" setting, not just in ViewMode.
  EXPECT_EQ(product("Switch"), "1");
}

// The caption is the button's state. "Update" starts a run, after which it reads "Update" again;
// "Stop" turns to "Update" without a run; other texts, the empty one included, make the click do
// nothing.
TEST_F(Commands, UpdateButtonFollowsItsCaption) {
  Form1& w = window();
  struct Case {
    const char* caption;
    int runs;
    const char* after;
  } cases[] = {{"Update", 1, "Update"}, {"Stop", 0, "Update"}, {"", 0, ""}, {"Busy", 0, "Busy"}};
  for (const auto& c : cases) {
    runs = 0;
    w.lblDesc(0).Caption = c.caption;
    ui::HeadlessBackend::click(w.Picture1(0));
    EXPECT_EQ(runs, c.runs) << c.caption;
    EXPECT_EQ(w.lblDesc(0).Caption.get(), c.after) << c.caption;
  }
}

// The cases build on each other in one folder: a file or directory placed by one is still there
// for the next, so their order matters.
TEST_F(Commands, TickerButtonStartsTheCompanionOnlyWhenItIsThere) {
  Form1& w = window();
  struct Case {
    const char* what;
    std::function<void()> place;
    bool started;
  } cases[] = {
      {"missing", [] {}, false},
      {"name in other case", [&] { std::ofstream(fs::path(folder) / "Pellandor-Ticker") << "x"; }, false},
      {"a folder of that name", [&] { fs::create_directory(fs::path(folder) / Form1::TickerProgramName); }, false},
      {"present",
       [&] {
         // Removes the empty directory of the case before; a file can't be opened for writing
         // under a name that a directory holds.
         fs::remove(fs::path(folder) / Form1::TickerProgramName);
         std::ofstream(fs::path(folder) / Form1::TickerProgramName) << "x";
       },
       true},
  };
  for (const auto& c : cases) {
    c.place();
    shell.calls.clear();
    ui->boxes.clear();
    ui::HeadlessBackend::click(w.Picture1(4));
    if (c.started) {
      ASSERT_EQ(shell.calls.size(), 1u) << c.what;
      EXPECT_EQ(shell.calls[0].program, folder + "/" + Form1::TickerProgramName);
      EXPECT_TRUE(shell.calls[0].args.empty());
      EXPECT_TRUE(ui->boxes.empty());
    } else {
      EXPECT_TRUE(shell.calls.empty()) << c.what;
      ASSERT_EQ(ui->boxes.size(), 1u) << c.what;
      EXPECT_EQ(ui->boxes[0].title, "No Ticker Found");
      EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Information);
      EXPECT_EQ(ui->boxes[0].prompt, "To use this option you must have the Ticker plagin.\nYou can download it in: " +
                                         w.TickerDownloadAddress());
    }
  }
}

// In the expected texts the position is the button and the digit its picture: 1 at rest, 2
// pressed, 3 under the mouse, 4 on the update button during a run. "1113111" is button 3 lit.
// Moving straight from 3 to 4 keeps 3 lit; another button can light up once the mouse has crossed
// the window's background.
TEST_F(Commands, ButtonPicturesFollowTheMouse) {
  enum Kind { Down, Up, Move, Background, Running };
  struct Ev {
    Kind kind;
    int k = 0;
  };
  struct Case {
    const char* what;
    std::vector<Ev> events;
    std::string pictures;
    bool lit;
  } cases[] = {
      {"at load", {}, "1111111", false},
      {"pressed", {{Down, 2}}, "1121111", false},
      {"released", {{Down, 2}, {Up, 2}}, "1111111", false},
      {"mouse over", {{Move, 3}}, "1113111", true},
      {"straight onto another button", {{Move, 3}, {Move, 4}}, "1113111", true},
      {"over the window", {{Move, 3}, {Background}}, "1111111", false},
      {"  then another button", {{Move, 3}, {Background}, {Move, 5}}, "1111131", true},
      {"update button while running", {{Running}, {Move, 0}}, "4111111", false},
      {"  another one while running", {{Running}, {Move, 0}, {Move, 6}}, "4111113", true},
      {"  over the window while running", {{Running}, {Move, 6}, {Background}}, "4111111", false},
  };
  for (const auto& c : cases) {
    Form1& w = window();
    for (const auto& e : c.events) {
      switch (e.kind) {
        case Down: w.Picture1(e.k).MouseDown(ui::LeftButton, 0, 5, 5); break;
        case Up: w.Picture1(e.k).MouseUp(ui::LeftButton, 0, 5, 5); break;
        case Move: w.Picture1(e.k).MouseMove(0, 0, 5, 5); break;
        case Background: w.OnMouseMove(0, 0, 10, 10); break;
        // Gives the update button the look of a run without starting one. It then neither lights
        // up under the mouse nor loses its picture when the mouse leaves the buttons.
        case Running:
          w.lblDesc(0).Caption = "Stop";
          w.Picture1(0).SetPicture(ui::LoadPicture(folder + "/B4.kep"));
          break;
      }
    }
    EXPECT_EQ(Pictures(w), c.pictures) << c.what;
    EXPECT_EQ(w.ButtonLit, c.lit) << c.what;
    // Each case needs a newly loaded window, as a lit button or a "Stop" caption would carry over
    // into the next.
    ui::forms::closeAll();
  }
}

// The files are removed after the window has loaded, so this also shows that the pictures are read
// when the mouse event comes. A failed load must keep the old picture and not blank the button.
TEST_F(Commands, MissingPictureLeavesTheButtonAsItWas) {
  Form1& w = window();
  fs::remove(fs::path(folder) / "B3.kep");
  w.Picture1(2).MouseMove(0, 0, 5, 5);
  EXPECT_EQ(Pictures(w), "1111111");
  fs::remove(fs::path(folder) / "B2.kep");
  w.Picture1(2).MouseDown(ui::LeftButton, 0, 5, 5);
  EXPECT_EQ(Pictures(w), "1111111");
}

TEST_F(Commands, TrayIconStartsAndStopsTheRun) {
  Form1& w = window();
  EXPECT_EQ(w.TrayIcon1.ToolTipText.get(), "Double Click To Update");
  int stopsSeen = 0;
  onTask = [&](Form1& f) {
    // Limits the double click to the first run, so the second run goes through without being
    // stopped.
    if (runs == 1) {
      ui::Raise(f.TrayIcon1.DblClick);  // during the run: Stop
      stopsSeen += f.lblDesc(0).Caption == "Update";
    }
  };
  ui::Raise(w.TrayIcon1.DblClick);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(stopsSeen, 1);
  // After the run, the next double click starts a new one.
  ui::Raise(w.TrayIcon1.DblClick);
  EXPECT_EQ(runs, 2);

  // The right button opens the tray menu; any other brings a minimized window back and
  // leaves a normal one as it is.
  struct Case {
    const char* what;
    int state, button, stateAfter;
    bool menu;
  };
  constexpr int Normal = ui::Form::Normal, Minimized = ui::Form::Minimized;
  for (const Case& c : {Case{"left, window normal", Normal, ui::LeftButton, Normal, false},
                        Case{"left, window minimized", Minimized, ui::LeftButton, Normal, false},
                        Case{"middle, window minimized", Minimized, ui::MiddleButton, Normal, false},
                        Case{"right, window minimized", Minimized, ui::RightButton, Minimized, true},
                        Case{"right, window normal", Normal, ui::RightButton, Normal, true}}) {
    SCOPED_TRACE(c.what);
    ui->popups.clear();
    // Tells the form which state it is in, as a window manager would, so that no real window has
    // to be minimized.
    w.noteWindowState(c.state);
    w.TrayIcon1.MouseDown(c.button, 0, 0, 0);
    EXPECT_EQ(w.WindowState(), c.stateAfter);
    ASSERT_EQ(ui->popups.size(), c.menu ? 1u : 0u);
    if (!c.menu) continue;
    EXPECT_EQ(ui->popups[0].menu, "mnu_tray");
    EXPECT_EQ(ui->popups[0].captions,
              (std::vector<std::string>{"Update", "Stop", "-", "Setting", "Analysts", "About", "-", "Close"}));
  }
}

TEST_F(Commands, BareStatusBar) {
  Form1& w = window();
  w.StatusBar1.MouseDown(ui::LeftButton, 0, 100, 100);
  EXPECT_TRUE(modal.empty());
  w.StatusBar1.MouseDown(ui::RightButton, 0, 100, 100);
  EXPECT_EQ(modal, (std::vector<std::string>{"Form2"}));
  w.Rect.Visible = true;
  w.StatusBar1.MouseMove(0, 0, 100, 100);
  EXPECT_FALSE(w.Rect.Visible);
}

// SaverSeconds is a 16-bit count that goes back to 0 at each start and stays at 32767 once there.
// With 1 minute, 181 seconds give starts at 60, 120 and 180 and leave 1. A delay of 546 minutes is
// 32760 seconds and is still reached; 547 would be 32820, beyond the count's end, so it never
// starts. Zero and negative delays never start it either.
TEST_F(Commands, ScreenSaverIsAskedForEveryDelay) {
  struct Case {
    int minutes;
    int seconds;    // of running time
    int starts;     // screen-saver starts asked for
    int16_t count;  // SaverSeconds afterwards
  } cases[] = {
      {1, 59, 0, 59},       {1, 60, 1, 0},         {1, 181, 3, 1},        {12, 720, 1, 0},
      {0, 40000, 0, 32767},  // never, and the count stops
      {546, 32760, 1, 0},    {547, 40000, 0, 32767}, {-5, 400, 0, 400},
  };
  for (const auto& c : cases) {
    SaverDelayMinutes = c.minutes;
    Form1& w = window();
    shell.calls.clear();
    ui->advance(c.seconds * 1000);
    int starts = 0;
    for (const auto& call : shell.calls)
      if (call.program == "xdg-screensaver" && call.args == std::vector<std::string>{"activate"}) ++starts;
    EXPECT_EQ(starts, c.starts) << c.minutes << " min, " << c.seconds << " s";
    EXPECT_EQ(w.SaverSeconds, c.count) << c.minutes << " min, " << c.seconds << " s";
    // The count lives in the window. Left open, the 59 seconds of the first case would make the
    // second one start after a single second.
    ui::forms::closeAll();
  }
}

// Closing the help is recorded as a quit and adds no further help context.
TEST_F(Commands, HelpContentsAndClose) {
  Form1& w = window();
  w.mnuHelpContents_Click();
  w.CloseHelp();
  EXPECT_EQ(help.contexts, (std::vector<int>{-1}));
  EXPECT_EQ(help.quits, 1);
}
