// The update run: the one command that goes on line. It asks the connection check, binds
// the transfer control, switches the window into its running state, performs the chosen
// tasks in their fixed order with progress in the caption and the status bar, and puts the
// window back when it ends or the user chooses Stop.
#include "mainwindow/Form1.h"
#include "mainwindow/ProgramFolder.h"
#include "settings/Connection.h"
#include "settings/Globals.h"
#include "settings/Options.h"

namespace {

// The run side of the task table: task i is the options dialog's box i. Boxes 21 to 23
// have no task.
constexpr int LastTask = 20;

void RunTask(Form1& w, int i) {
  // The tasks that draw rows draw each row of the set once: the picture files are looked at
  // again for the task, not for each row.
  ui::RecheckPictures();
  switch (i) {
    case 0: w.UpdateRec(); break;
    case 1: w.UpdateCurrentPrices(); break;
    case 2: w.UpdateNews(); break;
    case 3: w.UpdateAnnualReport("ABS", "   Updating Annual Balance Sheet..."); break;
    case 4: w.UpdateAnnualReport("AIS", "   Updating Annual Income Statement..."); break;
    case 5: w.UpdateEE(); break;
    case 6: w.UpdateQR(); break;
    case 7: w.UpdateIT(); break;
    case 8: w.UpdateOptions(); break;
    case 9: w.UpdateSurp(); break;
    case 10: w.UpdateWinners(); break;
    case 11: w.UpdateLosser(); break;
    case 12: w.UpdateBigReports("bigmovers/price-gain", "PG", "Price-Gain"); break;
    case 13: w.UpdateBigReports("bigmovers/price-loss", "PL", "Price-Loss"); break;
    case 14: w.UpdateBigReports("bigmovers/volume-gain", "VG", "Volume-Gain"); break;
    case 15: w.UpdateBigReports("bigmovers/volume-loss", "VL", "Volume-Loss"); break;
    case 16: w.UpdateBigReports("bigmovers/52wk-high", "52-WPH", "52-Week Price Highs"); break;
    case 17: w.UpdateBigReports("bigmovers/52wk-low", "52-WPL", "52-Week Price Lows"); break;
    case 18: w.UpdateBigReports("bigmovers/most-active", "MAS", "Most-Active Stocks"); break;
    case 19: w.UpdateBigReports("bigmovers/money-movers", "LMM", "Largest Money Movers"); break;
    case 20: w.UpdateUpDown(); break;
    default: break;
  }
}

bool TaskChosen(int i) { return ui::Instance<Options>().chkUpdate(i).Value != 0; }

// Cancels a transfer still executing, as the run's start and Stop do, and drops the page
// asked for ahead.
void CancelTransferInProgress(platform::Inet& inet) {
  inet.setRequestTimeout(1);
  if (inet.StillExecuting()) {
    inet.Cancel();
    ui::DoEvents();
  }
  inet.DropAhead();
}

// A picture button's picture; a missing file leaves the button as it was.
void ShowButtonPicture(Form1& w, int k, const char* file) {
  ui::Picture p = ui::LoadPicture(PictureFile(w.Path, file));
  if (!p.empty()) w.Picture1(k).SetPicture(p);
}

// The menus and the update button while a run goes on, or idle.
void ShowRunState(Form1& w, bool running) {
  w.mnu_stop.Enabled = running;
  w.mnu_update.Enabled = !running;
  w.mFile(0).Enabled = !running;
  w.mFile(1).Enabled = running;
  w.SAction(0).Enabled = !running;
  w.SAction(1).Enabled = running;
  w.lblDesc(0).Caption = running ? "Stop" : "Update";
  ShowButtonPicture(w, 0, running ? "B4.kep" : "B1.kep");
  w.Panel1(7).Caption = "";
}

}  // namespace

void Form1::mnu_update_Click() {
  if (CheckConnection()) {
    // 2. The transfer control, with nothing left over from before.
    ActiveInet = &Inet1;
    CancelTransferInProgress(*ActiveInet);
    ActiveInet->setRequestTimeout(60);

    // 3. Running state.
    ShowRunState(*this, true);

    // 4, 5. The tasks of this run, counted once.
    Cancel = 0;
    int16_t count = 0;
    for (int i = 0; i <= LastTask; ++i)
      if (TaskChosen(i)) ++count;
    TaskCount = count;
    TasksLeft = TaskCount;
    Panel7(TasksLeft);

    // 6. Every chosen task in order; each tests Cancel itself. A box changed while the run
    // waits counts for the tasks not yet reached.
    for (int i = 0; i <= LastTask; ++i) {
      if (!TaskChosen(i)) continue;
      if (TaskRunner) TaskRunner(*this, i);
      else RunTask(*this, i);
      --TasksLeft;
      Panel7(TasksLeft);
      ui::DoEvents();
    }
  }
  // 7. Closing steps.
  Panel1(7).Caption = "";
  Cancel = -1;
  mnu_stop_Click();
}

void Form1::mnu_stop_Click() {
  Cancel = -1;
  ActiveInet = &Inet1;
  CancelTransferInProgress(*ActiveInet);
  ActiveInet->setRequestTimeout(30);
  ActiveInet = nullptr;

  // Idle state.
  ShowRunState(*this, false);
  SetCaption(Capt);
}

void Form1::FetchAhead(const std::string& url) {
  if (ActiveInet && Cancel != -1) ActiveInet->Ahead(url);
}

void Form1::Panel7(int16_t Task) {
  Panel1(7).Caption = std::to_string(Task) + "/" + std::to_string(TaskCount);
}

void Form1::UpdateSelected() {
  std::vector<std::string> saved = AllSymbols;
  AllSymbols.clear();
  AllSymbols.push_back(CurrentSymbol);
  // The run's own handler: its menu entry is disabled while a run goes on.
  mnu_update_Click();
  ui::DoEvents();
  AllSymbols = std::move(saved);
}

void Form1::Inet1_StateChanged(int16_t State) {
  switch (State) {
    case 3:
      msg = "Connecting...";
      break;
    case 7:
      msg = "Downloading Data...";
      ui::DoEvents();
      break;
    case 9:
      msg = "Disconnecting...";
      SetCaption(Capt);
      break;
    case 10:
      msg = "Disconnected from the host.";
      break;
    case 11:
      msg = "An error occurred in communicating.";
      SetCaption(Capt);
      if (TasksLeft == 0) {
        mnu_stop_Click();
        ui::SetScreenPointer(ui::MousePointer::Default);
      }
      ui::DoEvents();
      break;
    case 12:
      msg = "The request has completed and all data has been received.";
      if (TasksLeft == 0) {
        mnu_stop_Click();
        ui::SetScreenPointer(ui::MousePointer::Default);
      }
      break;
    default:
      break;
  }
  Panel1(6).Caption = msg;
}
