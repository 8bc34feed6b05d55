// The program-wide values, one copy each for the whole run.
#pragma once

#include <string>
#include <vector>

// The set shown: "Set1".."Set5".
extern std::string CurrentSetKey;
// The stock selected in the main window or the data sheet.
extern std::string CurrentSymbol;
// The slot of the row last clicked.
extern int CurrentStockIndex;
// The symbols of all five sets, filled once at start (items numbered from 1 in the
// program's texts; here a plain vector).
extern std::vector<std::string> AllSymbols;
// "Pic" (the analysts' graph) or "Details" (current prices).
extern std::string ViewMode;
// The pictures of the chosen bar style, by their bare names.
extern std::string BarPicture;
extern std::string MarkerPicture;
// The menu-bar height in pixels, and the screen-saver delay of this run in minutes.
extern int MenuHeight;
extern int SaverDelayMinutes;

// Puts every value back to its state before the program's start (tests).
void ResetProgramValues();
