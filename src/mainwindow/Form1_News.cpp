// The news ticker of the stock selected.
#include "mainwindow/Form1.h"

void Form1::wireNews() {}
