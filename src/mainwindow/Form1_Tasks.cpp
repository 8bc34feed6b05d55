// The download tasks of the update run. Each one fetches its pages into the cache; the
// run calls them in the order of the task table. The page tasks (annual reports, estimates,
// quarterly reports, insider trades, option chains and the market-wide lists) are in
// Form1_PageTasks.cpp.
#include "mainwindow/Form1.h"

// The pages of the quotes, the news and the recommendations are fetched by the tasks below;
// until they fetch anything, a run with them chosen goes through its counter and ends.
void Form1::UpdateRec() {}
void Form1::UpdateCurrentPrices() {}
void Form1::UpdateNews() {}
