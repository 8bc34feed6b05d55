// The eleven rows of the set shown: selecting a row, and the analysts' graph. Each drawing
// starts from empty rows and chooses its view in the options dialog, which stores it as the
// view to start in.
#include "mainwindow/Form1.h"
#include "settings/Options.h"

void Form1::wireRows() {}

void Form1::LoadFromDisk() {
  Clear();
  ui::Instance<Options>().optShow(0).Value = true;
}

// The recommendation task (update task 0).
void Form1::UpdateRec() {}
