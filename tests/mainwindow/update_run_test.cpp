/*
 * Runs the main window's update with its task body replaced by a recorder, so what is checked is
 * the run itself: which tasks it picks, in what order, and what the window shows meanwhile. A test
 * calls window() first, chooses boxes, starts the run from the menu or with UpdateSelected, and
 * then looks at the recorded tasks and counters. The onTask hook is called inside each task, which
 * lets a test look at or change the window in the middle of a run. Most tests end with expectIdle,
 * because a run must leave the window idle however it went.
 */
#include "ProgramFixture.h"
#include "mainwindow/Form1.h"
#include "settings/Options.h"

class UpdateRun : public ProgramFixture {
 protected:
  Form1& window() {
    dialup.connected = {"eth0"};  // on line
    Form1& w = ui::Instance<Form1>();
    // Captures the fixture and reads the counter panel when a task starts, so tasks and counters
    // stay in step, one entry for each task.
    w.TaskRunner = [this](Form1& f, int i) {
      tasks.push_back(i);
      counters.push_back(f.Panel1(7).Caption);
      if (onTask) onTask(f, i);
    };
    return w;
  }
  void chooseOnly(std::initializer_list<int> chosen) {
    auto& o = ui::Instance<Options>();
    // All 24 boxes are cleared first, because a fresh store has them checked.
    for (int i = 0; i <= 23; ++i) o.chkUpdate(i).Value = 0;
    for (int i : chosen) o.chkUpdate(i).Value = 1;
  }
  void expectIdle(Form1& w) {
    EXPECT_FALSE(w.mnu_stop.Enabled);
    EXPECT_TRUE(w.mnu_update.Enabled);
    EXPECT_TRUE(w.mFile(0).Enabled);
    EXPECT_FALSE(w.mFile(1).Enabled);
    EXPECT_TRUE(w.SAction(0).Enabled);
    EXPECT_FALSE(w.SAction(1).Enabled);
    EXPECT_EQ(w.lblDesc(0).Caption.get(), "Update");
    EXPECT_EQ(w.Panel1(7).Caption.get(), "");
    EXPECT_EQ(w.Caption(), w.Capt);
    EXPECT_EQ(w.ActiveInet, nullptr);
    EXPECT_EQ(w.Cancel, -1);
  }
  std::vector<int> tasks;
  std::vector<std::string> counters;
  std::function<void(Form1&, int)> onTask;
};

TEST_F(UpdateRun, AllTasksRunInOrderWithTheCounterGoingDown) {
  Form1& w = window();  // a fresh store: every box of the options dialog is checked
  bool runningSeen = false;
  // The running state can only be seen from inside a task; by the time Choose returns, the window
  // is idle again.
  onTask = [&](Form1& f, int i) {
    if (i == 0) {
      runningSeen = f.lblDesc(0).Caption == "Stop" && f.mnu_stop.Enabled && !f.mnu_update.Enabled &&
                    !f.mFile(0).Enabled && f.mFile(1).Enabled && !f.SAction(0).Enabled && f.SAction(1).Enabled &&
                    f.ActiveInet == &f.Inet1 && f.Cancel == 0;
    }
  };
  w.mnu_update.Choose();
  std::vector<int> all;
  // Boxes 21 to 23 are checked too but have no task, so the run counts 21. The counter shows tasks
  // left over the total and includes the one starting, hence 21/21 down to 1/21.
  for (int i = 0; i <= 20; ++i) all.push_back(i);
  EXPECT_EQ(tasks, all);
  EXPECT_TRUE(runningSeen);
  EXPECT_EQ(w.TaskCount, 21);
  EXPECT_EQ(counters.front(), "21/21");
  EXPECT_EQ(counters.back(), "1/21");
  EXPECT_EQ(w.TasksLeft, 0);
  expectIdle(w);
}

TEST_F(UpdateRun, NoTaskChosenShowsZeroOfZeroAndEndsIdle) {
  Form1& w = window();
  chooseOnly({21, 22, 23});  // boxes without a task
  std::vector<std::string> seen;
  // Records each caption the counter takes, since "0/0" is already cleared when the run returns.
  ui->onChange = [&](ui::Control& c, ui::PropId id) {
    if (&c == &w.Panel1(7) && id == ui::PropId::Caption) seen.push_back(w.Panel1(7).Caption);
  };
  w.mnu_update.Choose();
  // The hook refers to locals of this test, so it is taken off once the run is over.
  ui->onChange = nullptr;
  EXPECT_TRUE(tasks.empty());
  EXPECT_EQ(seen, (std::vector<std::string>{"0/0", ""}));
  EXPECT_EQ(w.TaskCount, 0);
  expectIdle(w);
}

TEST_F(UpdateRun, ConnectionCheckSayingNoFetchesNothing) {
  putProduct("Prompt", "1");
  Form1& w = window();
  chooseOnly({1, 3});
  // Must come after window(), which puts a connection in the list.
  dialup.connected.clear();
  ui->msgBoxAnswers.push_back(ui::mb::No);  // "Do you wish to connect now?"
  // With a foreign caption in place, the check below passes only if the caption is really put
  // back.
  w.SetCaption("something else");
  w.mnu_update.Choose();
  EXPECT_TRUE(tasks.empty());
  EXPECT_EQ(w.Caption(), w.Capt);
  expectIdle(w);
}

TEST_F(UpdateRun, StopDuringATaskLeavesTheRestWithoutATransferControl) {
  Form1& w = window();
  chooseOnly({2, 5, 9});
  std::vector<platform::Inet*> bound;
  onTask = [&](Form1& f, int i) {
    // Noted before Stop is chosen, so task 2 still records the control.
    bound.push_back(f.ActiveInet);
    if (i == 2) f.mFile(1).Choose();  // Stop from the tray menu while the task works
  };
  w.mnu_update.Choose();
  // The run still goes through its boxes; the tasks after Stop find no control bound.
  EXPECT_EQ(tasks, (std::vector<int>{2, 5, 9}));
  EXPECT_EQ(bound, (std::vector<platform::Inet*>{&w.Inet1, nullptr, nullptr}));
  expectIdle(w);
}

TEST_F(UpdateRun, BoxesChangedDuringTheRunFollowForTasksNotReached) {
  Form1& w = window();
  chooseOnly({1, 4});
  // Each box is read when the run reaches it, but the total is taken at the start: 4 is skipped, 6
  // and 7 are added, and 2 - 3 leaves -1.
  onTask = [&](Form1&, int i) {
    if (i == 1) {
      auto& o = ui::Instance<Options>();
      o.chkUpdate(4).Value = 0;
      o.chkUpdate(6).Value = 1;
      o.chkUpdate(7).Value = 1;
    }
  };
  w.mnu_update.Choose();
  EXPECT_EQ(tasks, (std::vector<int>{1, 6, 7}));
  EXPECT_EQ(w.TaskCount, 2);
  EXPECT_EQ(w.TasksLeft, -1);  // counted two, did three
}

TEST_F(UpdateRun, UpdateSelectedNarrowsAndRestoresAllSymbols) {
  putSlot(1, 0, "Symbol", "IBM");
  putSlot(2, 0, "Symbol", "GE");
  putSlot(3, 0, "Symbol", "IBM");
  Form1& w = window();
  chooseOnly({3});
  // A symbol that no slot holds, so it can't be mistaken for one of the list. Afterwards the list
  // must be back in slot order with its duplicate.
  CurrentSymbol = "NEWCO";
  std::vector<std::string> during;
  onTask = [&](Form1&, int) { during = AllSymbols; };
  w.UpdateSelected();
  EXPECT_EQ(during, (std::vector<std::string>{"NEWCO"}));
  EXPECT_EQ(AllSymbols, (std::vector<std::string>{"IBM", "GE", "IBM"}));
}

TEST_F(UpdateRun, UpdateSelectedDuringARunRunsNestedAndTheOuterRunEndsWithoutControl) {
  Form1& w = window();
  chooseOnly({3, 4});
  CurrentSymbol = "IBM";
  int depth = 0;
  std::vector<std::pair<int, platform::Inet*>> seen;
  onTask = [&](Form1& f, int i) {
    seen.push_back({i, f.ActiveInet});
    // Only the first task 3 starts the inner run; the inner task 3 finds depth at 1, which ends
    // the nesting.
    if (i == 3 && depth++ == 0) f.UpdateSelected();
  };
  w.mnu_update.Choose();
  // outer 3, inner 3 and 4, outer 4 without a control
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].first, 4);
  EXPECT_EQ(seen[3].second, nullptr);
  expectIdle(w);
}

TEST_F(UpdateRun, TransferStatesShowTheirTexts) {
  Form1& w = window();
  // The order of the rows matters: all go to one window, and state 5 expects the text left by
  // state 7.
  struct Case {
    int state;
    std::string text;
  } cases[] = {
      {3, "Connecting..."},
      {7, "Downloading Data..."},
      {5, "Downloading Data..."},  // a state not listed shows the last text again
      {9, "Disconnecting..."},
      {10, "Disconnected from the host."},
      {11, "An error occurred in communicating."},
      {12, "The request has completed and all data has been received."},
  };
  for (const auto& c : cases) {
    w.Inet1_StateChanged(int16_t(c.state));
    EXPECT_EQ(w.Panel1(6).Caption.get(), c.text) << c.state;
  }
}

TEST_F(UpdateRun, ACompletedTransferOutsideARunPutsTheWindowIdle) {
  Form1& w = window();
  w.mnu_stop.Enabled = true;  // as if a run had been left running
  w.lblDesc(0).Caption = "Stop";
  w.TasksLeft = 0;
  w.Inet1_StateChanged(12);
  expectIdle(w);
  EXPECT_EQ(ui::ScreenPointer(), ui::MousePointer::Default);
}

TEST_F(UpdateRun, MissingButtonPicturesNeverStopTheRun) {
  Form1& w = window();  // the program folder holds no pictures
  chooseOnly({0});
  w.mnu_update.Choose();
  EXPECT_EQ(tasks, (std::vector<int>{0}));
  expectIdle(w);
}
