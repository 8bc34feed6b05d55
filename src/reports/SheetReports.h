// The reports of the data sheet's views: each writer of Sheets fills in a ReportPage and hands
// it to WriteFromGrid, which reads the grid as it is shown (sorted, or with moved columns),
// writes the file and opens it.
#pragma once

#include <string>

#include "reports/ReportPage.h"

class Sheets;

namespace reports {

// The report folders under the program folder (made at the main window's start).
inline constexpr const char* ReportsFolder = "Cache/Reports";
inline constexpr const char* BalanceSheetFolder = "Cache/Reports/Annual Balance Shit";
inline constexpr const char* IncomeStatementFolder = "Cache/Reports/Annual Income statement";
inline constexpr const char* OptionsFolder = "Cache/Reports/Options";
inline constexpr const char* InsidersFolder = "Cache/Reports/Insiders Traders";
inline constexpr const char* QuarterlyFolder = "Cache/Reports/Quarterly Reports";

// The file of the coverage report in ReportsFolder.
inline constexpr const char* CoverageFileName = "Coverage Initiated.htm";

// The company name of the stock shown: the "Name" stored with the quote of the last slot,
// in set and slot order, whose symbol begins with `symbol`; the symbol itself when no slot
// matches or the name is empty.
std::string CompanyNameOf(const std::string& symbol);

// The page skeleton over the sheet's grid: hourglass, page text with the grid's redraw off,
// one write, the browser, the default pointer.
void WriteFromGrid(Sheets& sheet, const ReportPage& page);

}  // namespace reports
