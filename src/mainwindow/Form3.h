// The analyst firms list: the names of the firms whose recommendations the analysts' graph
// averages. One window; it is filled afresh at each load.
#pragma once

#include "platform/ui/Ui.h"

class Form3 : public ui::Form {
 public:
  Form3();

  ui::Label& Label1;   // "Analyst Firms Making Recommendations "
  ui::TextBox& Text1;  // the names, one a line

  void Form_Load();
};
