// The earnings-surprises view: the day's top 25 earnings surprises of the market, the first
// table of the cached page 25_surp.Sh, each company a link whose address the grid keeps in
// the hidden column 5.
#include <exception>
#include <string>

#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "mainwindow/NumberFormat.h"
#include "update/CacheFiles.h"

using namespace ui;
using pageread::Required;
using sheets::Step;

namespace {

constexpr Color SurprisesBack = RGB(209, 237, 239);

}  // namespace

void Sheets::Sup() {
  try {
    SetScreenPointer(MousePointer::Hourglass);
    DB = HtmlTableImport(pageread::PagePath(cache::SurprisesPage));
    TableName = DB->tableDef(0).name;
    SetCaption(TableName);
    RS = DB->openRecordset(TableName);
    RecCount = sheets::ToInt16(RS.RecordCount());

    FG.Redraw = false;
    FG.Rows = 2;
    FldCount = sheets::ToInt16(RS.FieldCount());
    FG.Cols = FldCount + 1;  // and the addresses of the links
    for (int16_t c = 0; c < FldCount; ++c) FG.TextArray(Fgi(0, c)) = RS.SourceField(c);
    FixSUP();

    for (int c = 0; c < FldCount; ++c) FG.ColAlignment(c) = c <= 1 ? flex::AlignLeftTop : flex::AlignRightCenter;
    FG.BackColor = SurprisesBack;
    FG.RowHeight(1) = 0;
    FG.GridLines = flex::GridFlat;
    SheetRows = RS.GetRows(RecCount);

    for (int i = 0; i < SheetRows.rows(); ++i) {
      // The company is a link cell; one without its "#" ends the fill.
      std::string company = Required(SheetRows.at(0, i));
      if (company.find('#') == std::string::npos) throw std::invalid_argument("Invalid procedure call or argument");
      LinkParts link = SplitLinkCell(company);
      FG.AddItem(link.text + '\t' + CellText(SheetRows.at(1, i)) + '\t' +
                 FormatText(CellText(SheetRows.at(2, i)), GroupedTwoDecimals) + '\t' +
                 FormatText(CellText(SheetRows.at(3, i)), GroupedTwoDecimals) + '\t' + CellText(SheetRows.at(4, i)) +
                 "%" + '\t' + link.address);
      FG.Row = i + 2;
      FG.Col = 0;
      LinkLook(Site::CompanyReport, link.address);
      FG.Col = 2;
    }
  } catch (const std::exception& e) {
    int n = pageread::FailureNumber(e);
    if (n == platform::DaoError::ObjectNotFound || n == platform::DaoError::BadTableFormat)
      CleanFG("The 25 Top Earning data is bad, connect to Internet, and update again .");
    // Any other failure ends the fill where it came; the rows appended so far stay.
  }
  Step([&] { SetScreenPointer(MousePointer::Default); });
  Step([&] { FG.Redraw = true; });
  Step([&] { DoEvents(); });
}
