// The current-prices view of the rows.
#include "mainwindow/Form1.h"
#include "settings/Options.h"

void Form1::wirePrices() {}

void Form1::LoadDetails() {
  Clear();
  ui::Instance<Options>().optShow(1).Value = true;
}

void Form1::LoadOneStockDetatils(const std::string&, const std::string&, int16_t) {}

// The current-prices task (update task 1).
void Form1::UpdateCurrentPrices() {}
