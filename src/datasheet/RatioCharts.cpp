// The ratio-chart links of the data sheet: a frame of 21 links, one per fundamental quantity
// or ratio; a click opens that quantity's chart of the current stock at the chart service in
// the browser. Nothing is downloaded.
#include <exception>
#include <string>

#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "platform/sys/Shell.h"
#include "settings/Connection.h"
#include "settings/Globals.h"
#include "update/Sites.h"

using namespace ui;
using sheets::Step;

namespace {

// The chart service's code of each link's quantity, by the link's index.
const char* const RatioFields[21] = {
    "bookvalue", "commonequity", "currassets", "currliabilities", "deratio",  "depreciation", "dividends",
    "payout",    "ebit",         "eps",        "longtermdebt",    "icoverage", "netincome",    "peratio",
    "pricebook", "pricesales",   "profitmargin", "roe",           "roa",       "revenues",     "sharesout"};

// The program's partner identifier at the chart service.
constexpr const char* ChartPartnerId = "73846215";

}  // namespace

std::string Sheets::RatioChartAddress(int Index, const std::string& Symbol) {
  if (Index < 0 || Index > 20) return {};
  return SiteBase(Site::RatioCharts) + "/home/wchart/chart.html?id=" + ChartPartnerId +
         "&symbol=" + UrlEncodeQueryValue(Symbol) + "&field=" + RatioFields[Index];
}

void Sheets::lbl_QC_Click(int Index) {
  try {
    if (CheckConnection()) {
      SetScreenPointer(MousePointer::Hourglass);
      if (Cob_Stock.SelectedText().empty()) {
        MsgBox("Select Some Stock Symbol", mb::OKOnly | mb::Information, std::string("No stock symbol selected"));
        Cob_Stock.SetFocus();
        Cob_Stock.DropDown();
      } else {
        platform::OpenWebAddress(RatioChartAddress(Index, CurrentSymbol));
        DoEvents();
      }
    }
  } catch (const std::exception&) {
  }
  Step([&] { SetScreenPointer(MousePointer::Default); });
  Step([&] { frmQC.Visible = false; });
}

void Sheets::frmQC_MouseDown(int, int, int, int) {
  Step([&] { frmQC.Visible = false; });
}
