// The options dialog: the update tasks to run, the exchange of the market lists, the view,
// the bar style of the analysts' graph, the price display options, the splash and screen-saver
// delays, the offer to dial, and emptying the page cache.
//
// Its one program-wide instance, ui::Instance<Options>(), is also used unseen: the update run
// reads the chosen tasks from its check boxes, and every drawing of the main window's rows sets
// its view choice, which stores the view. OK and Cancel unload it; the next use loads it again
// from the settings.
#pragma once

#include "platform/ui/Ui.h"

// The bar styles of the analysts' graph, in the order of the style list: the caption, the
// picture of the bar and the picture of the marker on it, by their bare names.
struct BarStyle {
  const char* caption;
  const char* bar;
  const char* marker;
};
inline constexpr int BarStyleCount = 11;
extern const BarStyle BarStyleTable[BarStyleCount];

// The task check boxes: box i is task i of the update run and is stored as "Update" i; boxes
// 21 to 23 cannot be changed by the user, and 22 and 23 are not stored.
inline constexpr int TaskBoxCount = 24;
inline constexpr int StoredTaskBoxes = 22;  // 0..21
extern const char* const TaskBoxCaptions[TaskBoxCount];

class Options : public ui::Form {
 public:
  Options();

  ui::Frame& Frame1;  // "Update Options"
  ui::Label& lblStocksData;
  ui::Label& lblDaily;
  ui::Array<ui::CheckBox> chkUpdate;  // 0..23
  ui::Array<ui::CommandButton> cmdSelect;  // 0 Select All, 1 Clear All
  ui::Frame& FrameExchange;  // "*"
  ui::Array<ui::OptionButton> OptExchange;  // 0 NYSE, 1 NASDAQ, 2 AMEX

  ui::Frame& Frame2;  // "General Options"
  ui::CheckBox& chkPrompt;
  ui::Array<ui::CheckBox> ChkNumeric;  // 0 fractions, 1 volume in hundreds
  ui::Array<ui::OptionButton> optShow;  // 0 analysts' graph, 1 current prices
  ui::CommandButton& cmdEmpty;
  ui::Label& lblSplash;
  ui::TextBox& Text1;  // splash delay, seconds
  ui::Label& lblSaver;
  ui::TextBox& Text2;  // screen-saver delay, minutes
  ui::Label& lblStyle;
  ui::ComboBox& cobStyle;

  ui::CommandButton& cmd_OK;
  ui::CommandButton& cmd_cancel;
  ui::CommandButton& cmdHelp;

  // ---- events ----
  void Form_Load();
  void chkPrompt_Click();
  void OptExchange_Click(int n);
  void optShow_Click(int n);
  void cobStyle_Click();
  void cmdSelect_Click(int i);
  void Text1_LostFocus();
  void Text2_LostFocus();
  void cmdEmpty_Click();
  void cmdHelp_Click();
  void cmd_cancel_Click();
  void cmd_OK_Click();

 private:
  // True when at least one task box (0..22) is checked; else checks box 0, says so, false.
  bool CheckUpdateOptions();
  void wireEvents();
};
