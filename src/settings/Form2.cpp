// The sets editor's rows, its set list and renaming, the checks of its boxes, and its saving.
#include "settings/Form2.h"

#include "mainwindow/Form1.h"
#include "platform/sys/System.h"
#include "settings/Globals.h"
#include "settings/NumberText.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"

using namespace ui;

namespace {

constexpr int Rows = SlotsPerSet;
constexpr Color PriceGrey = RGB(192, 192, 192);
constexpr Color Yellow = RGB(255, 255, 0);

// What a slot keeps of the stock in it, besides its symbol and prices: emptied when the
// symbol is replaced, so the new stock never shows the old one's name, quote or rating.
constexpr const char* StockValues[4] = {"Name", "Time", "Data", "Rec"};

// Grey for the number 0, black for another number; a text that is no number keeps its colour.
void ColourPrice(TextBox& box) {
  auto v = TypedNumberText(box.Text.get());
  if (!v) return;
  box.ForeColor = *v == 0 ? PriceGrey : Black;
}

std::string UpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// 1..5 for "Set1".."Set5"; 0 for anything else.
int SetNumber(const std::string& setKey) {
  if (setKey.size() != 4 || setKey.compare(0, 3, "Set") != 0) return 0;
  char c = setKey[3];
  return c >= '1' && c <= '5' ? c - '0' : 0;
}

void NotANumber(TextBox& box) {
  MsgBox("Type only numbers please.", mb::OKOnly | mb::Information, std::string("String is not legal number"));
  box.Text = "0";
  box.SetFocus();
}

}  // namespace

Form2::Form2()
    : Form("Form2"),
      lblSymbolHeading(make<Label>(this, "lblSymbolHeading")),
      lblPriceHeading(make<Label>(this, "lblPriceHeading")),
      lblLowHeading(make<Label>(this, "lblLowHeading")),
      lblHighHeading(make<Label>(this, "lblHighHeading")),
      lblSets([this]() -> Label& {
        // The rows come first in the window's order, as the focus goes through them.
        for (int k = 0; k < Rows; ++k) {
          int top = 600 + 330 * k;
          auto& caption = make<Label>(this, "lblStock", k);
          caption.Caption = k == 0 ? "Stock 1:" : "Stock " + std::to_string(k + 1) + " :";
          caption.Move(120, top + 30, 960, 255);
          lblStock.set(k, &caption);
          auto& symbol = make<TextBox>(this, "Datatxt", k);
          symbol.Move(1140, top, 1380, 285);
          Datatxt.set(k, &symbol);
          auto& low = make<TextBox>(this, "txtLow", k);
          low.Move(2640, top, 1140, 285);
          low.Alignment = 2;
          low.Text.setQuiet("0");
          txtLow.set(k, &low);
          auto& high = make<TextBox>(this, "txtHigh", k);
          high.Move(3900, top, 1140, 285);
          high.Alignment = 2;
          high.Text.setQuiet("0");
          txtHigh.set(k, &high);
        }
        return make<Label>(this, "lblSets");
      }()),
      lstSet(make<ListBox>(this, "lstSet")),
      cmd_OK(make<CommandButton>(this, "cmd_OK")),
      cmd_cancel(make<CommandButton>(this, "cmd_cancel")),
      cmdHelp(make<CommandButton>(this, "cmdHelp")) {
  SetCaption("Setting");
  BackColor = White;
  BorderStyle = 3;
  ControlBox = false;
  MinButton = false;
  MaxButton = false;
  ShowInTaskbar = false;
  StartUpPosition = 1;
  Width = 5250;
  Height = 6135;

  lblSymbolHeading.Caption = "Enter stock symbol";
  lblSymbolHeading.Move(840, 300, 1800, 255);
  lblSymbolHeading.Transparent = true;
  lblSymbolHeading.Alignment = 2;
  lblPriceHeading.Caption = "Enter Target Price";
  lblPriceHeading.Move(2640, 45, 2400, 240);
  lblPriceHeading.Transparent = true;
  lblPriceHeading.Alignment = 2;
  lblLowHeading.Caption = "Low Price";
  lblLowHeading.Move(2640, 300, 1140, 255);
  lblLowHeading.Transparent = true;
  lblLowHeading.Alignment = 2;
  lblHighHeading.Caption = "High Price";
  lblHighHeading.Move(3900, 300, 1140, 255);
  lblHighHeading.Transparent = true;
  lblHighHeading.Alignment = 2;

  lblSets.Caption = "Sets (Double click  to change Set name)";
  lblSets.Move(120, 4290, 4200, 255);
  lblSets.Transparent = true;
  lstSet.Move(120, 4560, 3300, 1215);
  lstSet.ToolTipText = "Double Click To Edit Set Name";

  cmd_OK.Caption = "&OK";
  cmd_OK.Default = true;
  cmd_OK.Move(3585, 4560, 1455, 375);
  cmd_cancel.Caption = "&Cancel";
  cmd_cancel.CancelButton = true;
  cmd_cancel.Move(3585, 5000, 1455, 375);
  cmdHelp.Caption = "Help";
  cmdHelp.Move(3585, 5440, 1455, 375);

  wireEvents();
}

void Form2::wireEvents() {
  OnLoad = [this] { Form_Load(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  lstSet.Click = [this] { lstSet_Click(); };
  lstSet.DblClick = [this] { lstSet_DblClick(); };
  for (int k = 0; k < Rows; ++k) {
    Datatxt(k).LostFocus = [this, k] { Datatxt_LostFocus(k); };
    for (TextBox* box : {&txtLow(k), &txtHigh(k)}) {
      box->Change = [this, box] { Price_Change(*box); };
      box->LostFocus = [this, box] { Price_LostFocus(*box); };
    }
  }
  cmd_OK.Click = [this] { cmd_OK_Click(); };
  cmd_cancel.Click = [this] { cmd_cancel_Click(); };
  cmdHelp.Click = [this] { cmdHelp_Click(); };
}

void Form2::LoadData() {
  for (int k = 0; k < Rows; ++k) {
    std::string slot = SlotKeyPath(CurrentSetKey, k);
    Datatxt(k).Text = GetRegText(HKEY_CURRENT_USER, slot, "Symbol");
    txtLow(k).Text = GetRegText(HKEY_CURRENT_USER, slot, "Low");
    txtHigh(k).Text = GetRegText(HKEY_CURRENT_USER, slot, "High");
    ColourPrice(txtLow(k));
    ColourPrice(txtHigh(k));
  }
  DoEvents();
}

void Form2::LoadListBox() {
  for (int n = 1; n <= SetCount; ++n) {
    std::string name = GetRegText(HKEY_CURRENT_USER, SetsKey(), SetKeyName(n));
    lstSet.AddItem(name.empty() ? SetKeyName(n) : name);
  }
  // Choosing it acts as the user's click: the rows are saved and loaded again.
  if (int n = SetNumber(CurrentSetKey)) lstSet.ListIndex = n - 1;
}

void Form2::UpdateReg() {
  CreateRegKey(HKEY_CURRENT_USER, ProductKey);
  CreateRegKey(HKEY_CURRENT_USER, SetKeyPath(CurrentSetKey));
  CreateRegKey(HKEY_CURRENT_USER, SetsKey());
  for (int k = 0; k < Rows; ++k) CreateRegKey(HKEY_CURRENT_USER, SlotKeyPath(CurrentSetKey, k));
  DoEvents();

  for (int k = 0; k < Rows; ++k) {
    std::string slot = SlotKeyPath(CurrentSetKey, k);
    const std::string& symbol = Datatxt(k).Text.get();
    if (GetRegText(HKEY_CURRENT_USER, slot, "Symbol") != symbol) {
      for (const char* value : StockValues) {
        auto old = GetRegValue(HKEY_CURRENT_USER, slot, value);
        if (old && !old->empty()) SetRegValue(HKEY_CURRENT_USER, slot, value, "");
      }
    }
    SetRegValue(HKEY_CURRENT_USER, slot, "Symbol", symbol);
    if (!txtLow(k).Text.get().empty()) SetRegValue(HKEY_CURRENT_USER, slot, "Low", FixedNumberText(txtLow(k).Text.get()));
    if (!txtHigh(k).Text.get().empty()) SetRegValue(HKEY_CURRENT_USER, slot, "High", FixedNumberText(txtHigh(k).Text.get()));
  }
  DoEvents();
}

void Form2::CleanRegistry() {
  for (int n = 1; n <= SetCount; ++n)
    for (int k = 0; k < Rows; ++k) {
      std::string slot = SlotKeyPath(SetKeyName(n), k);
      if (GetRegText(HKEY_CURRENT_USER, slot, "Symbol").empty()) DeleteRegKey(HKEY_CURRENT_USER, slot);
    }
}

void Form2::Form_Load() {
  LoadData();
  DoEvents();
  LoadListBox();
  DoEvents();
}

void Form2::lstSet_Click() {
  int i = lstSet.ListIndex;
  if (i < 0 || i >= SetCount) return;
  {
    RegBatch save;
    UpdateReg();  // into the set being left
    save.Commit();
  }
  CurrentSetKey = SetKeyName(i + 1);
  SetCaption(lstSet.List(i));
  LoadData();
}

void Form2::lstSet_DblClick() {
  int i = lstSet.ListIndex;
  if (i < 0 || i >= SetCount) return;
  std::string name = InputBox("Enter New Name For This Set", "New Set Name", lstSet.List(i));
  if (name.empty()) return;
  SetRegValue(HKEY_CURRENT_USER, SetsKey(), SetKeyName(i + 1), name);
  lstSet.ClearList();
  LoadListBox();
  Refresh();
}

void Form2::Datatxt_LostFocus(int k) {
  TextBox& box = Datatxt(k);
  if (!box.Text.get().empty()) box.Text = UpperCase(box.Text.get());
}

void Form2::Price_Change(TextBox& box) { ColourPrice(box); }

void Form2::Price_LostFocus(TextBox& box) {
  if (!TypedNumberText(box.Text.get())) NotANumber(box);
}

void Form2::cmd_OK_Click() {
  // The checks of the boxes, also for the box that still has the focus (Enter on OK leaves
  // it there). A price that is no number stops the saving at that box; an empty one is not
  // stored, so it passes.
  for (int k = 0; k < Rows; ++k) Datatxt_LostFocus(k);
  for (int k = 0; k < Rows; ++k)
    for (TextBox* box : {&txtLow(k), &txtHigh(k)})
      if (!box->Text.get().empty() && !TypedNumberText(box->Text.get())) {
        NotANumber(*box);
        return;
      }

  {
    // The rows and the removal of the empty slots are kept together, or not at all.
    RegBatch save;
    UpdateReg();
    DoEvents();
    CleanRegistry();
    save.Commit();
  }
  DoEvents();
  Instance<Form1>().LoadSets();
  DoEvents();
  Unload();
}

void Form2::cmd_cancel_Click() { Unload(); }

void Form2::cmdHelp_Click() { platform::CurrentHelp().ShowContext(36); }

void Form2::Form_Unload(int&) {
  Form1& main = Instance<Form1>();
  main.CleanPanel();
  if (int n = SetNumber(CurrentSetKey)) {
    main.Panel1(n).BackColor = Yellow;
    main.Panel1(n).ForeColor = Black;
  }
  main.LoadFromDisk();
}
