// The sets editor: for the set chosen in its list, eleven rows of stock symbol and low and
// high target price; a double click in the list renames the set. OK saves the rows, deletes
// the keys of empty slots in all five sets and has the main window re-read the set names;
// closing it in any way has the main window mark the tab of the set chosen and draw its rows.
#pragma once

#include "platform/ui/Ui.h"

class Form2 : public ui::Form {
 public:
  Form2();

  ui::Label& lblSymbolHeading;  // "Enter stock symbol"
  ui::Label& lblPriceHeading;   // "Enter Target Price"
  ui::Label& lblLowHeading;
  ui::Label& lblHighHeading;
  ui::Array<ui::Label> lblStock;  // "Stock 1:" .. "Stock 11 :"
  ui::Array<ui::TextBox> Datatxt;  // symbols, rows 0..10
  ui::Array<ui::TextBox> txtLow;
  ui::Array<ui::TextBox> txtHigh;
  ui::Label& lblSets;
  ui::ListBox& lstSet;
  ui::CommandButton& cmd_OK;
  ui::CommandButton& cmd_cancel;
  ui::CommandButton& cmdHelp;

  // The rows of CurrentSetKey from the settings.
  void LoadData();
  // The five set names, and the entry of CurrentSetKey chosen (which saves and reloads its rows).
  void LoadListBox();
  // Saves the rows into CurrentSetKey.
  void UpdateReg();
  // Deletes the slot keys of all five sets whose symbol is empty or missing.
  void CleanRegistry();

  // ---- events ----
  void Form_Load();
  void Form_Unload(int& cancel);
  void lstSet_Click();
  void lstSet_DblClick();
  void Datatxt_LostFocus(int k);
  void Price_Change(ui::TextBox& box);
  void Price_LostFocus(ui::TextBox& box);
  void cmd_OK_Click();
  void cmd_cancel_Click();
  void cmdHelp_Click();

 private:
  void wireEvents();
};
