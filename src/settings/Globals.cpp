/*
 * Defines the program-wide values with their starting contents, and a reset that repeats the same
 * contents, so a changed default has to be changed in both places.
 */
#include "settings/Globals.h"

std::string CurrentSetKey = "Set1";
std::string CurrentSymbol;
int CurrentStockIndex = 0;
std::vector<std::string> AllSymbols;
std::string ViewMode = "Pic";
std::string BarPicture;
std::string MarkerPicture;
int MenuHeight = 0;
int SaverDelayMinutes = 12;

void ResetProgramValues() {
  CurrentSetKey = "Set1";
  CurrentSymbol.clear();
  CurrentStockIndex = 0;
  AllSymbols.clear();
  ViewMode = "Pic";
  BarPicture.clear();
  MarkerPicture.clear();
  MenuHeight = 0;
  SaverDelayMinutes = 12;
}
