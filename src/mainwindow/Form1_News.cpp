// The news ticker of the stock selected.
#include "mainwindow/Form1.h"

void Form1::wireNews() {}

// The news task (update task 2).
void Form1::UpdateNews() {}
