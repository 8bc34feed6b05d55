// The big movers of the day: one of seven market-wide lists, table 2 of the list's cached
// page, one grid row per stock, the symbol a link whose address lies in the hidden column 9.
//
// The view reports nothing. A page that is missing or unreadable, or has no list table,
// leaves an empty grid and an empty caption (rather than the rows of the view shown before);
// past that point every step that fails is skipped and the view goes on to its end.
#include <string>

#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "mainwindow/NumberFormat.h"
#include "update/CacheFiles.h"
#include "update/HtmlTableImport.h"

using namespace ui;
using sheets::Step;

namespace {

constexpr int ListTable = 2;
constexpr int SymbolField = 1;
constexpr int RowFields = 9;  // fields 0 to 8; the address goes into column 9
constexpr int CaptionSkip = 23;  // characters of the table's name left out of the caption
constexpr std::string_view WholeGrouped = "#,##0;";

// Whether a list shows field f with thousands separators: the percentage lists their field 5,
// the most actives their fields 4 and 5.
bool Grouped(const std::string& list, int f) {
  if (list == "brPG" || list == "brPL" || list == "brVG" || list == "brVL") return f == 5;
  if (list == "brMAS") return f == 4 || f == 5;
  return false;
}

std::string Underscores(std::string s) {
  for (char& ch : s)
    if (ch == '_') ch = ' ';
  return s;
}

}  // namespace

void Sheets::BR(std::string& List) {
  Step([&] { SetScreenPointer(MousePointer::Hourglass); });
  const std::string code = List.size() > 2 ? List.substr(2) : std::string();

  std::shared_ptr<platform::HtmlDatabase> page;
  std::string name;
  try {
    page = HtmlTableImport(pageread::PagePath(cache::BigMoversPage(code)));
    name = page->tableDef(ListTable).name;
  } catch (const std::exception&) {
    CleanFG("");
    Step([&] { SetScreenPointer(MousePointer::Default); });
    return;
  }
  DB = page;
  TableName = name;
  Step([&] { SetCaption(TableName.substr(platform::CharOffset(TableName, CaptionSkip))); });
  Step([&] { RS = DB->openRecordset(TableName); });
  Step([&] { RecCount = sheets::ToInt16(RS.RecordCount()); });
  Step([&] { FldCount = sheets::ToInt16(RS.FieldCount()); });

  Step([&] { FG.Cols = FldCount + 1; });
  Step([&] { FG.Redraw = false; });
  Step([&] { FG.Rows = 2; });
  Step([&] { FG.BackColor = White; });
  int firstTitle = 0;
  Step([&] { firstTitle = FG.FixedCols; });
  for (int c = firstTitle; c < FldCount; ++c) {
    Step([&] { FG.TextArray(Fgi(0, int16_t(c))) = Underscores(RS.SourceField(c)); });
    Step([&] { FG.ColAlignment(c) = flex::AlignCenterBottom; });
  }
  Step([&] { FG.RowHeight(1) = 0; });

  platform::Rows movers;
  Step([&] { movers = RS.GetRows(RecCount); });
  for (int r = 0; r < movers.rows(); ++r) {
    std::string symbol, address;
    Step([&] {
      symbol = CellText(movers.at(SymbolField, r));
      if (symbol.find('#') == std::string::npos) return;
      LinkParts parts = SplitLinkCell(symbol);
      symbol = parts.text;
      address = parts.address;
    });
    // A record without all nine fields gives no row.
    std::string line;
    bool complete = false;
    Step([&] {
      for (int f = 0; f < RowFields; ++f) {
        std::string cell = f == SymbolField ? symbol : CellText(movers.at(f, r));
        if (Grouped(List, f)) cell = FormatText(cell, WholeGrouped);
        line += cell + "\t";
      }
      line += address;
      complete = true;
    });
    if (!complete) continue;
    Step([&] { FG.AddItem(line); });
    Step([&] {
      FG.Row = sheets::ToInt16(r + 2);
      FG.Col = SymbolField;
    });
    Step([&] {
      if (!LinkLook(Site::MarketReports, address)) FG.CellForeColor = Black;
    });
    for (int c = 0; c < RowFields; ++c)
      Step([&] {
        FG.Row = sheets::ToInt16(r + 2);
        FG.Col = c;
        FG.CellAlignment = c <= 3 ? flex::AlignLeftBottom : flex::AlignRightBottom;
      });
  }

  Step([&] { FG.Redraw = true; });
  Step([&] { FixBR(); });
  Step([&] { SetScreenPointer(MousePointer::Default); });
}
