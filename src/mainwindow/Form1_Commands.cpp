// The window's commands: the popup menus, the picture buttons, the tray icon, the
// screen-saver timer, help and the two ways to end the program. The web and mail links are
// in Form1_Links.cpp.
#include <filesystem>
#include <system_error>

#include "datasheet/Sheets.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Form3.h"
#include "mainwindow/ProgramFolder.h"
#include "mainwindow/Properties.h"
#include "platform/sys/Files.h"
#include "platform/sys/Shell.h"
#include "platform/sys/System.h"
#include "screener/Scr.h"
#include "settings/Connection.h"
#include "settings/Form2.h"
#include "settings/Globals.h"
#include "settings/Options.h"
#include "settings/ProductInfo.h"
#include "settings/frmSplash.h"

namespace {

constexpr int16_t SaverCountLimit = 32767;

// A picture button's picture; a missing file leaves the button as it was.
void ShowButtonPicture(Form1& w, int k, const char* file) {
  ui::Picture p = ui::LoadPicture(PictureFile(w.Path, file));
  if (!p.empty()) w.Picture1(k).SetPicture(p);
}

bool RunGoing(const Form1& w) { return w.lblDesc(0).Caption == "Stop"; }

// True when the folder's listing holds a regular file of exactly this name (case counts).
bool FolderHoldsFile(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec))
    if (it->path().filename().string() == name) return it->is_regular_file(ec);
  return false;
}

void ShowSetsEditor(Form1& w) {
  ui::Instance<Form2>().Show(ui::ShowMode::Modal, &w);
  ui::DoEvents();
}

void ShowOptions(Form1& w) {
  ui::Instance<Options>().Show(ui::ShowMode::Modal, &w);
  ui::DoEvents();
}

void ShowAnalysts() {
  ui::Instance<Form3>().Show();
  ui::DoEvents();
}

// "End": pending events run once, then the program stops without closing any window.
[[noreturn]] void EndNow() {
  ui::DoEvents();
  ui::EndProgram(0);
}

}  // namespace

void Form1::wireCommands() {
  // Start menu.
  for (auto& [i, m] : SAction) {
    int n = i;
    m->Click = [this, n] { SAction_Click(n); };
  }
  SHang.Click = [this] { SHang_Click(); };
  for (auto& [i, m] : SSetting) {
    int n = i;
    m->Click = [this, n] { SSetting_Click(n); };
  }
  for (auto& [i, m] : SHelp) {
    int n = i;
    m->Click = [this, n] { SHelp_Click(n); };
  }
  for (auto& [i, m] : SContact) {
    int n = i;
    m->Click = [this, n] { SContact_Click(n); };
  }
  SAbout.Click = [this] { SAbout_Click(); };
  SExit.Click = [this] { SExit_Click(); };

  // Tray menu, Setting menu, view menu.
  for (auto& [i, m] : mFile) {
    int n = i;
    if (!m->isSeparator()) m->Click = [this, n] { mFile_Click(n); };
  }
  mnu_setting.Click = [this] { mnu_setting_Click(); };
  mnu_options.Click = [this] { mnu_options_Click(); };
  for (auto& [i, m] : Showmenu) {
    int n = i;
    m->Click = [this, n] { Showmenu_Click(n); };
  }

  // Web menu: its two submenus' entries, then the entries of its own.
  const char* charts[12] = {"1 Day Chart", "-", "3 Months Chart", "-", "1 Year Chart", "2 Years Chart",
                            "5 Years Chart", "-", "Max Chart", "-", "Moving Avg", "vs SP 500"};
  for (int i = 0; i < 12; ++i) {
    ui::Menu& m = mnuChart.add("mnuChart", charts[i], i);
    mnuChartEntry.set(i, &m);
    m.Click = [this, i] { mnuChart_Click(i); };
  }
  const char* news[4] = {"Yahoo News", "Microsoft Investor News", "EDGAR Online ", "Smart Money Online"};
  for (int i = 0; i < 4; ++i) {
    ui::Menu& m = MnuNews.add("MnuNews", news[i], i);
    MnuNewsEntry.set(i, &m);
    m.Click = [this, i] { MnuNews_Click(i); };
  }
  mnuReport.Click = [this] { mnuReport_Click(); };
  mnuProfile.Click = [this] { mnuProfile_Click(); };
  cmdFind.Click = [this] { cmdFind_Click(); };
  cmdFind.ToolTipText = "Click here to find symbols";

  // Stock popup and the rows' double click.
  for (auto& [i, m] : mnuStockPop) {
    int n = i;
    if (!m->isSeparator()) m->Click = [this, n] { mnuStockPop_Click(n); };
  }
  for (auto& [k, row] : img) {
    int n = k;
    row->DblClick = [this, n] { img_DblClick(n); };
  }

  // Picture buttons.
  for (auto& [k, b] : Picture1) {
    int n = k;
    b->Click = [this, n] { Picture1_Click(n); };
    b->MouseDown = [this, n](int bt, int s, int x, int y) { Picture1_MouseDown(n, bt, s, x, y); };
    b->MouseMove = [this, n](int bt, int s, int x, int y) { Picture1_MouseMove(n, bt, s, x, y); };
    b->MouseUp = [this, n](int bt, int s, int x, int y) { Picture1_MouseUp(n, bt, s, x, y); };
  }

  // Timer, tray icon, bare status bar.
  Timer1.OnTimer = [this] { Timer1_Timer(); };
  TrayIcon1.DblClick = [this] { TrayIcon1_DblClick(); };
  TrayIcon1.MouseDown = [this](int bt, int, int, int) { TrayIcon1_MouseDown(int16_t(bt)); };
  StatusBar1.MouseDown = [this](int bt, int s, int x, int y) { StatusBar1_MouseDown(bt, s, x, y); };
  StatusBar1.MouseMove = [this](int bt, int s, int x, int y) { StatusBar1_MouseMove(bt, s, x, y); };
}

// ---- Start menu ----

void Form1::SAction_Click(int Index) {
  switch (Index) {
    case 0: mnu_update_Click(); break;
    case 1: mnu_stop_Click(); break;
    case 2: LoadFromDisk(); break;
    default: break;
  }
}

void Form1::SHang_Click() { HangUpDialUp(); }

void Form1::SSetting_Click(int Index) {
  if (Index == 0) ShowSetsEditor(*this);
  else if (Index == 1) ShowOptions(*this);
}

void Form1::SHelp_Click(int Index) {
  if (Index == 0) mnuHelpContents_Click();
  else if (Index == 1) ShowAnalysts();
}

void Form1::SAbout_Click() { ShowAbout(); }

void Form1::SExit_Click() { EndNow(); }

// ---- tray menu, Setting menu, view menu ----

void Form1::mFile_Click(int Index) {
  switch (Index) {
    case 0: mnu_update_Click(); break;
    case 1: mnu_stop_Click(); break;
    case 3: ShowSetsEditor(*this); break;
    case 4: ShowAnalysts(); break;
    case 5: ShowAbout(); break;
    case 10: StopAndEnd();
    default: break;
  }
}

void Form1::mnu_setting_Click() { ShowSetsEditor(*this); }

void Form1::mnu_options_Click() { ShowOptions(*this); }

void Form1::Showmenu_Click(int Index) {
  if (Index != 0 && Index != 1) return;
  for (auto& [i, m] : Showmenu) m->Checked = false;
  bool graph = Index == 0;
  ViewMode = graph ? "Pic" : "Details";
  Showmenu(Index).Checked = true;
  // The graph's scale shows with the graph only.
  for (auto& [i, line] : Line1) line->Visible = graph;
  for (auto& [i, caption] : lblImg0) caption->Visible = graph;
}

// ---- picture buttons ----

void Form1::Picture1_Click(int Index) {
  switch (Index) {
    case 0:
      if (lblDesc(0).Caption == "Update") mnu_update_Click();
      else if (lblDesc(0).Caption == "Stop") mnu_stop_Click();
      break;
    case 1:
      PopupMenu(Show_mnu, ButtonMouseX, ButtonMouseY);
      // Whether a view was chosen or the menu was dismissed.
      RedrawRows();
      break;
    case 2: ui::Instance<Sheets>().Show(); break;
    case 3: PopupMenu(mnuPop, ButtonMouseX, ButtonMouseY); break;
    case 4:
      if (FolderHoldsFile(Path, TickerProgramName)) {
        platform::CurrentShell().Spawn(platform::files::Join(Path, TickerProgramName), {});
      } else {
        ui::MsgBox("To use this option you must have the Ticker plagin.\nYou can download it in: " +
                       TickerDownloadAddress(),
                   ui::mb::Information, std::string("No Ticker Found"));
      }
      break;
    case 5: ui::Instance<Scr>().Show(); break;
    case 6: PopupMenu(mnu_option, ButtonMouseX, ButtonMouseY); break;
    default: break;
  }
}

std::string Form1::TickerDownloadAddress() const { return MakerHomePage() + "/ticker"; }

void Form1::Picture1_MouseDown(int Index, int, int, int X, int Y) {
  if (!Picture1.find(Index)) return;
  ButtonMouseX = Picture1(Index).AbsLeft() + X;
  ButtonMouseY = Picture1(Index).AbsTop() + Y;
  ShowButtonPicture(*this, Index, "B2.kep");
}

void Form1::Picture1_MouseUp(int Index, int, int, int X, int Y) {
  if (!Picture1.find(Index)) return;
  ButtonMouseX = Picture1(Index).AbsLeft() + X;
  ButtonMouseY = Picture1(Index).AbsTop() + Y;
  ShowButtonPicture(*this, Index, "B1.kep");
}

void Form1::Picture1_MouseMove(int Index, int, int, int, int) {
  if (!Picture1.find(Index)) return;
  // One button lit at a time; the update button keeps its running picture.
  if (ButtonLit) return;
  if (Index == 0 && RunGoing(*this)) return;
  ShowButtonPicture(*this, Index, "B3.kep");
  ButtonLit = true;
}

// ---- screen-saver timer ----

void Form1::Timer1_Timer() {
  if (SaverSeconds < SaverCountLimit) ++SaverSeconds;
  if (SaverDelayMinutes == 0) return;
  if (long(SaverSeconds) == long(SaverDelayMinutes) * 60) {
    platform::CurrentShell().Spawn("xdg-screensaver", {"activate"});
    SaverSeconds = 0;
  }
}

// ---- tray icon ----

void Form1::TrayIcon1_DblClick() {
  if (RunGoing(*this)) mnu_stop_Click();
  else mnu_update_Click();
}

void Form1::TrayIcon1_MouseDown(int16_t Button) {
  // The right button opens the tray menu (at the mouse: the icon is outside the window);
  // any other brings a minimized window back.
  if (Button == ui::RightButton) PopupMenu(mnu_tray, 0, 0);
  else if (WindowState() == Minimized) SetWindowState(Normal);
}

// ---- the bare status bar ----

void Form1::StatusBar1_MouseDown(int Button, int, int, int) {
  if (Button == ui::RightButton) ShowSetsEditor(*this);
}

void Form1::StatusBar1_MouseMove(int, int, int, int) { Rect.Visible = false; }

// ---- dial-up and help ----

void Form1::HangUpDialUp() {
  Class1 connection;
  connection.ISPHangup();
}

void Form1::mnuHelpContents_Click() { platform::CurrentHelp().ShowContents(); }

void Form1::CloseHelp() { platform::CurrentHelp().Quit(); }

void Form1::StopAndEnd() {
  mnu_stop_Click();
  EndNow();
}

// ---- the stock properties dialog ----

void Form1::img_DblClick(int Index) {
  if (Index < 0 || Index > 10) return;
  Properties::Open(*this, CurrentSetKey, Index, StockCaption);
}

void Form1::mnuStockPop_Click(int Index) {
  if (Index == 3) {
    UpdateSelected();
  } else if (Index == 5) {
    // The selected stock, as "Update Selected" beside it: its title, quote and target prices
    // all come from the slot of the row last clicked.
    Properties::Open(*this, CurrentSetKey, CurrentStockIndex, Properties::SlotCaption(CurrentSetKey, CurrentStockIndex));
  }
}
