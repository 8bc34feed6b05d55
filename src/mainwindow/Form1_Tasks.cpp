// The download tasks of the update run. Each one fetches its pages into the cache; the
// run calls them in the order of the task table.
#include "mainwindow/Form1.h"

// The pages of the quotes, the news, the recommendations and the company and market pages
// are fetched by the tasks below; until they fetch anything, a run with them chosen goes
// through its counter and ends.
void Form1::UpdateRec() {}
void Form1::UpdateCurrentPrices() {}
void Form1::UpdateNews() {}
void Form1::UpdateAnnualReport(const std::string&, const std::string&) {}
void Form1::UpdateEE() {}
void Form1::UpdateQR() {}
void Form1::UpdateIT() {}
void Form1::UpdateOptions() {}
void Form1::UpdateSurp() {}
void Form1::UpdateWinners() {}
void Form1::UpdateLosser() {}
void Form1::UpdateBigReports(const std::string&, const std::string&, const std::string&) {}
void Form1::UpdateUpDown() {}
