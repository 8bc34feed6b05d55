// The status bar as the window's menu bar and set switcher: the set captions, the looks of the
// labels while pressed and released, the hover frame, and the choice of the set shown.
#include "mainwindow/Form1.h"
#include "platform/ui/Ui.h"
#include "settings/Form2.h"
#include "settings/Globals.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"

namespace {

constexpr ui::Color Green = ui::RGB(0, 255, 0);
constexpr ui::Color Yellow = ui::RGB(255, 255, 0);
constexpr int FirstTab = 1, LastTab = 5;

bool IsTab(int k) { return k >= FirstTab && k <= LastTab; }

// How far above the status bar's top each popup opens: the menu-bar height (in pixels) and a
// fixed amount for the menu's own height.
constexpr int StartMenuRise = 1450;
constexpr int ViewMenuRise = 550;
int PopupTop(const ui::PictureBox& bar, int rise) { return bar.Top - (MenuHeight * ui::TwipsPerPixel + rise); }

void Look(ui::Label& l, ui::Color back, ui::Color text) {
  l.BackColor = back;
  l.ForeColor = text;
}

}  // namespace

void Form1::LoadSets() {
  for (int n = 1; n <= SetCount; ++n) {
    std::string name = GetRegText(HKEY_CURRENT_USER, SetsKey(), SetKeyName(n));
    std::string caption = name.empty() ? SetKeyName(n) : name;
    SSet(n - 1).Caption = caption;
    Panel1(n).Caption = caption;
  }
}

void Form1::Clear() {
  for (int k = 0; k <= 10; ++k) {
    img(k).Cls();
    img(k).SetPicture(ui::Picture{});
    PicPoint(k).Visible = false;
    lbl(k).Caption = "";
  }
  ui::DoEvents();
}

void Form1::CleanPanel() {
  for (auto& [k, p] : Panel1) Look(*p, ui::Black, ui::White);
}

void Form1::RedrawRows() {
  if (ViewMode == "Pic") LoadFromDisk();
  else if (ViewMode == "Details") LoadDetails();
}

void Form1::SSet_Click(int i) {
  if (i < 0 || i >= SetCount) return;
  for (auto& [n, m] : SSet) m->Checked = false;
  SSet(i).Checked = true;
  CurrentSetKey = SetKeyName(i + 1);
  RedrawRows();
  ui::DoEvents();
}

void Form1::mnuStart_Click() {
  LoadSets();
  for (auto& [n, m] : SSet) m->Checked = CurrentSetKey == SetKeyName(n + 1);
}

void Form1::Panel1_Click(int k) {
  if (k == 0) {
    // The menu's opening re-reads the set captions (mnuStart_Click).
    PopupMenu(mnuStart, StatusBar1.Left, PopupTop(StatusBar1, StartMenuRise));
  } else if (IsTab(k)) {
    SSet_Click(k - 1);
    // The highlight of a selected row goes.
    for (auto& [r, l] : lbl) {
      l->ForeColor = ui::Black;
      l->SetFontBold(false);
    }
  }
}

void Form1::Panel1_DblClick(int k) {
  if (IsTab(k)) ui::Instance<Form2>().Show(ui::ShowMode::Modal, this);
}

void Form1::Panel1_MouseDown(int k, int button, int, int, int) {
  if (button == ui::RightButton) {
    if (k < 1) return;
    PopupMenu(Show_mnu, Panel1(k).AbsLeft(), PopupTop(StatusBar1, ViewMenuRise));
    // Whether or not a view was chosen.
    RedrawRows();
    return;
  }
  if (k >= 0 && k <= LastTab) Look(Panel1(k), Green, ui::Black);
}

void Form1::Panel1_MouseUp(int k, int, int, int, int) {
  Rect.Visible = false;
  if (IsTab(k)) {
    CleanPanel();
    Look(Panel1(k), Yellow, ui::Black);
  } else if (k == 0) {
    Look(Panel1(0), ui::Black, ui::White);
  }
}

void Form1::Panel1_MouseMove(int k, int, int, int, int) {
  ui::Label& label = Panel1(k);
  if (Rect.Left == label.Left - 10) return;
  if (k == 6 || k == 7) return;
  Rect.Visible = true;
  Rect.Left = label.Left - 10;
  Rect.Width = label.Width + 10;
  label.Pointer = ui::MousePointer::Default;
  ui::DoEvents();
}
