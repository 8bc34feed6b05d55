// The eleven rows of the set shown, in the analysts' graph or as current prices. Each drawing
// starts from empty rows and chooses its view in the options dialog, which stores it as the
// view to start in.
#include "mainwindow/Form1.h"
#include "settings/Options.h"

void Form1::LoadFromDisk() {
  Clear();
  ui::Instance<Options>().optShow(0).Value = true;
}

void Form1::LoadDetails() {
  Clear();
  ui::Instance<Options>().optShow(1).Value = true;
}
