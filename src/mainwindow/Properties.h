// The stock properties dialog: a stock's quote and its target prices; every use opens a new one.
//
// A dialog belongs to the slot it was opened for: its activations and its OK read and store
// the target prices of that slot, whatever row is clicked in the main window meanwhile.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Ui.h"

class Form1;

class Properties : public ui::Form {
 public:
  Properties();

  ui::Label& lblNameTitle;  // "Name:"
  ui::Label& lblName;
  ui::Label& lblTimeTitle;  // "Last Update:"
  ui::Label& lblTime;
  ui::Frame& FrameData;     // "Current Data"
  ui::Array<ui::Label> lbl1;     // captions 0..17
  ui::Array<ui::Label> lblData;  // values 0..17
  ui::LineControl& LineSplit;
  ui::PictureBox& pic1;
  ui::Frame& FrameTarget;   // "Enter Target Prices:"
  ui::Array<ui::Label> lblTarget;    // 0 "Low", 1 "High"
  ui::Array<ui::TextBox> txtTarget;  // 0 low, 1 high
  ui::CommandButton& cmdOK;
  ui::CommandButton& cmdCancel;
  ui::CommandButton& cmdHelp;

  // The slot the dialog shows: a set key ("Set1".."Set5") and a slot number 0..10.
  std::string SetKey;
  int Slot = 0;

  // Opens a new dialog for slot `slot` of `setKey`, titled `title`, owned by the main window.
  static Properties& Open(Form1& main, const std::string& setKey, int slot, const std::string& title);
  // A slot's stock name, or its symbol when the name has fewer than two characters.
  static std::string SlotCaption(const std::string& setKey, int slot);

  // Fills the quote labels from a stored quote record.
  void ShowQuote(const std::string& data, bool fractions, bool volumeInHundreds);

  // ---- events ----
  void Form_Activate();
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdHelp_Click();
};

// A volume shown in hundreds: the text read as a number (thousands separators allowed),
// divided by 100, rounded to a whole number with thousands separators; a value that rounds to
// 0 gives empty text. Nothing when the text is not a number.
std::optional<std::string> VolumeInHundreds(const std::string& text);
