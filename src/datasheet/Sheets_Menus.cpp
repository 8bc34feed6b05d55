// The status bar as the window's menu bar: the labels' looks while pressed and released,
// the hover frame, the popups they open, and the view each popup entry shows.
#include <string>

#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "settings/Globals.h"

using namespace ui;
using sheets::Step;

namespace {

constexpr Color Yellow = RGB(255, 255, 0);
constexpr Color Green = RGB(0, 255, 0);

// How far above the status bar's top each popup opens, besides the menu-bar height.
constexpr int StartRise = 670;
constexpr int DailyRise = 4150;
constexpr int SecRise = 1800;
constexpr int OptionsRise = 550;
constexpr int ReportsRise = 1600;

// Daily entries 4 to 10 all run BR, and the entry's index less 4 picks the list: entry 6 gives
// BigMoversLists[2], "brVG".
constexpr int FirstBigMoversEntry = 4, LastBigMoversEntry = 10;
constexpr const char* BigMoversLists[7] = {"brPG", "brPL", "brVG", "brVL", "br52-WPH", "br52-WPL", "brMAS"};
// Indexed by the menu entry, 0 to 13. Entries 2 and 3 share one view name and so do 4 to 10, so
// SheetName alone does not tell which list is shown.
constexpr const char* DailyViews[14] = {"SUP", "Current", "WINLOS", "WINLOS", "BR", "BR", "BR",
                                        "BR", "BR", "BR", "BR", "Upgrade", "Downgrade", "Coverage"};
constexpr const char* SecViews[7] = {"ABS", "AIS", "EG", "EH", "ER", "IT", "QR"};
// Runs parallel to SecViews: the same index gives the name kept in SheetName and the name RunView
// knows. They differ at index 0, "ABS" against "ABSH".
constexpr const char* SecRoutines[7] = {"ABSH", "AIS", "EG", "EH", "ER", "IT", "QR"};

void Look(Label& l, Color back, Color text) {
  l.BackColor = back;
  l.ForeColor = text;
}

}  // namespace

// Callers run this before they paint their own label yellow; the other way round the highlight
// would be wiped out.
void Sheets::CleanPanel() {
  for (auto& [k, p] : Panel1) Look(*p, Black, White);
}

// ---- the labels ----

void Sheets::Panel1_MouseMove(int Index, int, int, int, int) {
  Step([&] {
    Label& label = Panel1(Index);
    // The frame's Left doubles as the record of the label it was last put on, so repeated moves
    // over one label change nothing. A frame hidden by a release also stays hidden until the mouse
    // reaches another label.
    if (Rect.Left == label.Left - 10) return;
    Rect.Visible = true;
    Rect.Left = label.Left - 10;
  });
}

void Sheets::Panel1_MouseDown(int Index, int, int, int, int) {
  Step([&] { Look(Panel1(Index), Green, Black); });
}

void Sheets::Panel1_MouseUp(int Index, int, int, int, int) {
  Step([&] { Rect.Visible = false; });
  Step([&] {
    if (Index == CurPanel) Look(Panel1(Index), Yellow, Black);
    else Look(Panel1(Index), Black, White);
  });
}

void Sheets::Panel1_Click(int Index) {
  Step([&] {
    auto top = [&](int rise) { return Status1.Top - (MenuHeight * TwipsPerPixel + rise); };
    // A label's Left counts from the status bar's edge, a popup's from the form's, hence the sum.
    auto left = [&](int k) { return Status1.Left + Panel1(k).Left; };
    switch (Index) {
      case 0: PopupMenu(mnu_Start, Status1.Left, top(StartRise)); break;
      case 1: PopupMenu(mnuDaily, left(1), top(DailyRise)); break;
      case 2: PopupMenu(mnu_SEC, left(2), top(SecRise)); break;
      case 3: PopupMenu(mnu_Options, left(3), top(OptionsRise)); break;
      case 4:
        MsgBox("Not available in this version, Coming Soon....", mb::OKOnly | mb::Information, std::string("Soon..."));
        break;
      case 5: {
        frmQC.Visible = true;
        Label& label = Panel1(5);
        // Centres the frame over label 5. With the label's left edge at 5000 and widths of 1000
        // and 3000 this gives 5000 + 500 - 1500 = 4000; an odd width leaves a half, which is
        // rounded below.
        double x = left(5) + label.Width / 2.0 - frmQC.Width / 2.0;
        frmQC.Move(int(sheets::RoundHalfEven(x)), Status1.Top - frmQC.Height);
        break;
      }
      case 6: PopupMenu(mnu_Reports, left(6), top(ReportsRise)); break;
      default: break;
    }
  });
}

// ---- the views ----

void Sheets::RunView(const std::string& routine, std::string arg) {
  // A view's failure stops nothing of what its caller does next.
  Step([&] {
    if (ViewRunner) {
      // The copy keeps the running function alive if the runner itself replaces ViewRunner. While
      // one is set, no view routine below is reached.
      auto runner = ViewRunner;
      runner(*this, routine, arg);
      return;
    }
    // A name that matches none of these does nothing, without an error. WinLos and BR take a
    // reference, but to this function's own copy, so a change they make does not reach the caller.
    if (routine == "ReadStkPrice") ReadStkPrice();
    else if (routine == "ABSH") ABSH();
    else if (routine == "AIS") AIS();
    else if (routine == "Sup") Sup();
    else if (routine == "WinLos") WinLos(arg);
    else if (routine == "ER") ER();
    else if (routine == "EG") EG();
    else if (routine == "EH") EH();
    else if (routine == "IT") IT();
    else if (routine == "QR") QR();
    else if (routine == "BR") BR(arg);
    else if (routine == "Calls") Calls();
    else if (routine == "Puts") Puts();
    else if (routine == "Upgrade") Upgrade();
    else if (routine == "Downgrades") Downgrades();
    else if (routine == "Coverage") Coverage();
    else if (routine == "Exoprt_HTML") Exoprt_HTML();
  });
}

// ---- the popups' entries ----

void Sheets::MnuClose_Click(int Index) {
  if (Index == 0) Unload();
  else if (Index == 2) EndProgram(0);  // at once: no window closed, nothing saved
}

void Sheets::mnu_Daily_Click(int Index) {
  if (Index < 0 || Index > 13) return;  // the other entries show no view
  Step([&] {
    for (auto& [k, m] : mnu_Daily) m->Checked = false;
    for (auto& [k, m] : mnuSEC) m->Checked = false;
    mnu_Daily(Index).Checked = true;
  });
  // The view runs while SheetName still names the one shown before.
  switch (Index) {
    case 0: RunView("Sup"); break;
    case 1: RunView("ReadStkPrice"); break;
    case 2: RunView("WinLos", "mwwinners.Sh"); break;
    case 3: RunView("WinLos", "mwlosers.Sh"); break;
    case 11: RunView("Upgrade"); break;
    case 12: RunView("Downgrades"); break;
    case 13: RunView("Coverage"); break;
    // The guard at the top leaves just 4 to 10 for this case, which keeps the array index within 0
    // to 6.
    default: RunView("BR", BigMoversLists[Index - FirstBigMoversEntry]); break;
  }
  // RunView swallows a view's failure, so the name, the highlight and CurPanel move to the new
  // entry even when its view failed.
  SheetName = DailyViews[Index];
  if (Index >= FirstBigMoversEntry && Index <= LastBigMoversEntry) BRList = BigMoversLists[Index - FirstBigMoversEntry];
  Step([&] {
    CleanPanel();
    Look(Panel1(1), Yellow, Black);
  });
  CurPanel = 1;
}

void Sheets::mnuSEC_Click(int Index) {
  if (Index < 0 || Index > 6) return;
  Step([&] {
    for (auto& [k, m] : mnuSEC) m->Checked = false;
    for (auto& [k, m] : mnu_Daily) m->Checked = false;
    mnuSEC(Index).Checked = true;
  });
  // Set before the run, unlike in mnu_Daily_Click: the routine already finds its own view's name
  // here.
  SheetName = SecViews[Index];
  RunView(SecRoutines[Index]);
  Step([&] {
    CleanPanel();
    Look(Panel1(2), Yellow, Black);
  });
  CurPanel = 2;
}

void Sheets::mnuOpt_Click(int Index) {
  if (Index != 0 && Index != 1) return;
  Step([&] {
    CleanPanel();
    Look(Panel1(3), Yellow, Black);
  });
  CurPanel = 3;
  SheetName = Index == 0 ? "Call" : "Put";
  RunView(Index == 0 ? "Calls" : "Puts");
  Step([&] { DoEvents(); });
}

void Sheets::mnuRpt_Click(int) { RunView("Exoprt_HTML"); }
