// The latest quarterly reports of the current stock: table 3 of its cached filings search,
// one grid row per filing, the filing's form a link whose address lies in the hidden column 3.
#include <stdexcept>
#include <string>

#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "settings/Globals.h"
#include "update/CacheFiles.h"
#include "update/HtmlTableImport.h"

using namespace ui;

namespace {

constexpr int FilingsTable = 3;
constexpr int CompanyField = 1;   // a link of which only the text is shown
constexpr int FormField = 2;      // the filing's link
constexpr int AddressColumn = 3;

[[noreturn]] void InvalidCall() { throw std::invalid_argument("Invalid procedure call or argument"); }

// The company's cell: a link whose text alone is kept.
std::string CompanyText(const platform::Cell& cell) {
  std::string x = pageread::Required(cell);
  size_t p = x.find('#');
  if (p == std::string::npos) InvalidCall();
  return x.substr(0, p);
}

// The form's cell: a link whose text is shown and whose address is kept. A cell without "#"
// is shown whole and opens nothing.
LinkParts FormLink(const platform::Cell& cell) {
  std::string x = pageread::Required(cell);
  if (x.empty()) InvalidCall();
  size_t q = x.find('#');
  if (q == std::string::npos) return {x, ""};
  if (q + 1 == x.size()) InvalidCall();
  return SplitLinkCell(x);
}

}  // namespace

void Sheets::QR() {
  SetScreenPointer(MousePointer::Hourglass);
  try {
    DB = HtmlTableImport(pageread::PagePath(cache::QuarterlyReportsPage(CurrentSymbol)));
    TableName = DB->tableDef(FilingsTable).name;
    SetCaption("Latest " + CurrentSymbol + " Quarterly Reports.");
    RS = DB->openRecordset(TableName);
    RecCount = sheets::ToInt16(RS.RecordCount());
    SheetName = "QR";
    FldCount = sheets::ToInt16(RS.FieldCount());

    FG.Redraw = false;
    FG.Cols = FldCount;
    FG.Rows = 2;
    FG.BackColor = SystemWindow;
    FG.RowHeight(1) = 0;
    FG.GridLines = flex::GridFlat;
    FG.ColWidth(AddressColumn) = 0;  // a table of fewer than four fields fails here
    for (int c = 0; c < FldCount; ++c) {
      FG.TextArray(Fgi(0, int16_t(c))) = RS.SourceField(c);
      FG.ColAlignment(c) = flex::AlignLeftBottom;
    }

    platform::Rows filings = RS.GetRows(RecCount);
    for (int r = 0; r < filings.rows(); ++r) {
      std::string company = CompanyText(filings.at(CompanyField, r));
      LinkParts form = FormLink(filings.at(FormField, r));
      FG.AddItem(CellText(filings.at(0, r)) + "\t" + company + "\t" + form.text + "\t" + form.address);
      FG.Row = sheets::ToInt16(r + 2);
      FG.Col = FormField;
      LinkLook(Site::Filings, form.address);
    }

    FG.Redraw = true;
    FixQR();
  } catch (const platform::DaoError& e) {
    ShowReadFailure(e.number, NoInformationText(),
                    "The Quarterly Report data is bad, connect to Internet, and update again .");
  } catch (const std::exception&) {
    ShowReadFailure(0, NoInformationText(), "");
  }
  SetScreenPointer(MousePointer::Default);
}
