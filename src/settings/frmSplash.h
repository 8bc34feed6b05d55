// The splash window, shown at start for the stored delay; the About entries show the same
// window, which then stays until its picture is clicked.
#pragma once

#include "platform/ui/Ui.h"

class frmSplash : public ui::Form {
 public:
  frmSplash();
  ui::Image& Image2;
  ui::Label& Label1;
  ui::Label& Label2;
  ui::Label& lblEmail;

  void Form_Load();
  void Image2_Click();
  void Label2_MouseDown(int button, int shift, int x, int y);
  void lblEmail_Click();
};

// The About window: the splash window shown without waiting.
void ShowAbout();
