// The insider trades of the current stock: table 2 of its cached insider-trades page, one
// grid row per trade, the insider's name a link whose address lies in the hidden column 7.
#include <stdexcept>
#include <string>

#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "mainwindow/NumberFormat.h"
#include "settings/Globals.h"
#include "update/CacheFiles.h"
#include "update/HtmlTableImport.h"

using namespace ui;

namespace {

constexpr int TradesTable = 2;
constexpr int InsiderField = 1;
constexpr int ShownFields = 7;  // fields 0 to 6; the address goes into column 7
// Cell alignments of a trade's columns 0 to 6: the share counts and values to the right.
constexpr int TradeAlignment[ShownFields] = {flex::AlignCenterCenter, flex::AlignLeftBottom,
                                             flex::AlignCenterCenter, flex::AlignRightCenter,
                                             flex::AlignCenterCenter, flex::AlignCenterCenter,
                                             flex::AlignRightCenter};
constexpr std::string_view Shares = "#,##";

// The insider's cell must be a link: its text, "#", an address and the closing "#".
LinkParts InsiderLink(const platform::Cell& cell) {
  std::string x = pageread::Required(cell);
  size_t p = x.find('#');
  if (p == std::string::npos || p + 1 == x.size()) throw std::invalid_argument("Invalid procedure call or argument");
  return SplitLinkCell(x);
}

}  // namespace

void Sheets::IT() {
  SetScreenPointer(MousePointer::Hourglass);
  try {
    DB = HtmlTableImport(pageread::PagePath(cache::InsiderTradesPage(CurrentSymbol)));
    TableName = DB->tableDef(TradesTable).name;
    SetCaption(CurrentSymbol + " Insider Trades.");
    RS = DB->openRecordset(TableName);
    RecCount = sheets::ToInt16(RS.RecordCount());
    FldCount = sheets::ToInt16(RS.FieldCount());

    FG.Redraw = false;
    FG.Cols = FldCount + 1;
    FG.Rows = 2;
    FG.BackColor = SystemWindow;
    FG.RowHeight(1) = 0;
    FG.GridLines = flex::GridFlat;
    for (int c = FG.FixedCols; c < FldCount; ++c) FG.TextArray(Fgi(0, int16_t(c))) = RS.SourceField(c);

    platform::Rows trades = RS.GetRows(RecCount);
    for (int r = 0; r < trades.rows(); ++r) {
      LinkParts insider = InsiderLink(trades.at(InsiderField, r));
      std::string line = CellText(trades.at(0, r)) + "\t" + insider.text + "\t" + CellText(trades.at(2, r)) + "\t" +
                         FormatText(CellText(trades.at(3, r)), Shares) + "\t" + CellText(trades.at(4, r)) + "\t" +
                         CellText(trades.at(5, r)) + "\t" + FormatText(CellText(trades.at(6, r)), Shares) + "\t" +
                         insider.address;
      FG.AddItem(line);
      FG.Row = sheets::ToInt16(r + 2);
      FG.Col = InsiderField;
      LinkLook(Site::Estimates, insider.address);
      for (int c = 0; c < ShownFields; ++c) {
        FG.Col = c;
        FG.CellAlignment = TradeAlignment[c];
      }
    }
    for (int c = 0; c < FldCount; ++c) {
      FG.Row = 0;
      FG.Col = c;
      FG.CellAlignment = flex::AlignCenterCenter;
    }

    FG.Redraw = true;
    FixIT();
  } catch (const platform::DaoError& e) {
    ShowReadFailure(e.number, NoInformationText(),
                    "The Insider Trades data is bad, connect to Internet, and update again .");
  } catch (const std::exception&) {
    ShowReadFailure(0, NoInformationText(), "");
  }
  SetScreenPointer(MousePointer::Default);
}
