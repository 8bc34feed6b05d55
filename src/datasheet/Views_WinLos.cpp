// The percentage winners and losers view: the market's daily list of one cached page, read in
// three sections (one table each: the section's name as the heading of its first field, a
// title record, then the stocks) and stacked in one grid, each section under a heading row.
// Each stock's symbol is a link whose address the grid keeps in the hidden column 5.
#include <exception>
#include <string>

#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "mainwindow/NumberFormat.h"

using namespace ui;
using pageread::Required;
using sheets::Step;

namespace {

constexpr Color ListBack = RGB(209, 237, 239);
constexpr Color Yellow = RGB(255, 255, 0);
constexpr std::string_view WholeGrouped = "#,##0;";

// The page tables of the three sections. The list's sections stand at tables 2, 3 and 4 of
// the page; the third section is table 3, so the middle one is read from table 4 when the
// page has a list there, and is the first section again otherwise.
constexpr int FirstSectionTable = 2;
constexpr int LastSectionTable = 3;
constexpr int OtherSectionTable = 4;
constexpr int SectionFields = 6;  // rank, symbol, and the four values shown

int MiddleSectionTable(const platform::HtmlDatabase& db) {
  if (db.tableCount() > OtherSectionTable &&
      int(db.tableDef(OtherSectionTable).headings.size()) >= SectionFields)
    return OtherSectionTable;
  return FirstSectionTable;
}

// A section's heading row: its name in column 1, bold and narrow on yellow.
void AddHeading(Grid& g, const std::string& name, int textStyle) {
  g.AddItem("\t" + name);
  g.Row = g.Rows - 1;
  g.Col = 1;
  g.CellFontBold = true;
  g.CellFontWidth = 4;
  g.CellBackColor = Yellow;
  g.CellTextStyle = textStyle;
}

// The section's stocks, from record 1 on: symbol, company, last, volume, change, address.
void AddStocks(Grid& g, const platform::Rows& rows) {
  for (int r = 1; r < rows.rows(); ++r) {
    std::string cell = Required(rows.at(1, r));
    LinkParts symbol = SplitLinkCell(cell);  // no "#": all symbol, no address
    g.AddItem(symbol.text + '\t' + CellText(rows.at(2, r)) + '\t' + CellText(rows.at(3, r)) + '\t' +
              FormatText(CellText(rows.at(4, r)), WholeGrouped) + '\t' + CellText(rows.at(5, r)) + '\t' +
              symbol.address);
  }
}

}  // namespace

void Sheets::WinLos(std::string& File) {
  try {
    SetScreenPointer(MousePointer::Hourglass);
    DB = HtmlTableImport(pageread::PagePath(File));
    std::string table = DB->tableDef(FirstSectionTable).name;
    SetCaption(File == "mwwinners.Sh" ? "Percentage Winners " : "Percentage Losers ");
    RS = DB->openRecordset(table);
    int16_t count = sheets::ToInt16(RS.RecordCount());
    SheetName = "WINLOS";

    FG.Redraw = false;
    int16_t fields = sheets::ToInt16(RS.FieldCount());
    FG.Cols = fields;
    FG.Rows = 2;
    FG.BackColor = ListBack;
    FG.RowHeight(1) = 0;
    FG.GridLines = flex::GridFlat;
    for (int c = 0; c < fields; ++c) FG.ColAlignment(c) = c <= 1 ? flex::AlignLeftTop : flex::AlignRightCenter;

    platform::Rows rows = RS.GetRows(count);
    for (int16_t c = 0; c + 1 < fields; ++c) FG.TextArray(Fgi(0, c)) = CellText(rows.at(c + 1, 0));
    FixWinLos();

    AddHeading(FG, RS.SourceField(0), flex::TextRaisedLight);
    AddStocks(FG, rows);
    RS.Close();

    for (int position : {MiddleSectionTable(*DB), LastSectionTable}) {
      RS = DB->openRecordset(DB->tableDef(position).name);
      count = sheets::ToInt16(RS.RecordCount());
      AddHeading(FG, RS.SourceField(0), position == LastSectionTable ? flex::TextInsetLight : flex::TextRaisedLight);
      AddStocks(FG, RS.GetRows(count));
    }

    for (int r = 1; r < FG.Rows; ++r) {
      FG.Row = r;
      FG.Col = 0;
      LinkLook(Site::MarketLists, FG.TextMatrix(r, 5));
    }
  } catch (const std::exception& e) {
    switch (pageread::FailureNumber(e)) {
      case platform::DaoError::SubscriptOutOfRange:
      case platform::DaoError::ObjectNotFound:
      case platform::DaoError::ItemNotFound:
        CleanFG(NoInformationText());
        break;
      case platform::DaoError::BadTableFormat:
        MsgBox("The Percentage Winners/Losers  data is bad, connect to Internet, and update again .",
               mb::OKOnly | mb::Exclamation, std::string("Bad Downloaded Data"));
        break;
      default:
        CleanFG("");
        break;
    }
  }
  Step([&] { FG.Redraw = true; });
  Step([&] { SetScreenPointer(MousePointer::Default); });
}
