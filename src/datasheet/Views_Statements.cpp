// The company statement views: the annual balance sheet and the annual income statement of
// the current stock, the first table of its cached company-report page, with placeholder
// cells blanked and the section and total rows marked.
#include <array>
#include <exception>
#include <string>

#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "settings/Globals.h"
#include "update/CacheFiles.h"

using namespace ui;
using pageread::IsPlaceholder;
using pageread::Required;
using sheets::Step;

namespace {

constexpr Color SectionBack = RGB(209, 237, 239);
constexpr Color BalanceHeadingBack = RGB(224, 224, 224);
constexpr Color IncomeHeadingBack = RGB(255, 255, 192);
constexpr Color Blue = RGB(0, 0, 255);

// The income statement's marked rows, by their grid row.
constexpr std::array<int, 8> IncomeTotalRows = {4, 6, 9, 14, 16, 20, 22, 24};
constexpr std::array<int, 2> IncomeHeadingRows = {17, 21};
constexpr int IncomeTotalHeight = 300;

enum class Statement { Balance, Income };

// The look of a heading row: its first cell centred, blue, narrow and inset, its height doubled.
void HeadingLook(Grid& g, int row, Color back) {
  g.Row = row;
  g.Col = 0;
  g.CellAlignment = flex::AlignCenterCenter;
  g.CellTextStyle = flex::TextInsetLight;
  g.CellForeColor = Blue;
  g.CellFontWidth = 6;
  g.CellBackColor = back;
  g.RowHeight(row) = g.RowHeight(row) * 2;
}

// Every cell of a row bold on the section colour.
void BoldRow(Grid& g, int row, int cols) {
  for (int c = 0; c < cols; ++c) {
    g.Row = row;
    g.Col = c;
    g.CellFontBold = true;
    g.CellBackColor = SectionBack;
  }
}

void FillStatement(Sheets& s, Statement kind) {
  const bool balance = kind == Statement::Balance;
  Grid& FG = s.FG;
  try {
    SetScreenPointer(MousePointer::Hourglass);
    std::string file = balance ? cache::BalanceSheetPage(CurrentSymbol) : cache::IncomeStatementPage(CurrentSymbol);
    s.DB = HtmlTableImport(pageread::PagePath(file));
    s.TableName = s.DB->tableDef(0).name;
    s.SetCaption(s.TableName);
    s.RS = s.DB->openRecordset(s.TableName);
    s.RecCount = sheets::ToInt16(s.RS.RecordCount());

    FG.Redraw = false;
    FG.Rows = 2;
    s.FldCount = sheets::ToInt16(s.RS.FieldCount());
    FG.Cols = s.FldCount;
    if (balance) s.FixABS();

    for (int16_t c = 0; c < s.FldCount; ++c) {
      std::string heading = s.RS.SourceField(c);
      FG.TextArray(s.Fgi(0, c)) = IsPlaceholder(heading) ? std::string() : heading;
    }
    if (!balance) s.FixAIS();

    if (balance) s.SheetRows = s.RS.GetRows(s.RecCount);
    FG.ColAlignment(0) = flex::AlignLeftTop;
    for (int c = 1; c < s.FldCount; ++c) FG.ColAlignment(c) = flex::AlignRightCenter;
    FG.RowHeight(1) = 0;
    FG.BackColor = SystemWindow;
    FG.GridLines = balance ? flex::GridFlat : flex::GridNone;
    if (!balance) s.SheetRows = s.RS.GetRows(s.RecCount);

    for (int p = 0; p < s.SheetRows.rows(); ++p) {
      std::string f[6];
      f[0] = Required(s.SheetRows.at(0, p));
      if (IsPlaceholder(f[0])) continue;  // a placeholder line adds no row
      f[1] = Required(s.SheetRows.at(1, p));
      if (IsPlaceholder(f[1])) {
        f[1].clear();
        // The section's name stands in the row above: the row at position p as the grid is now.
        if (balance) BoldRow(FG, p, s.FldCount);
      }
      for (int k = 2; k < 6; ++k) {
        f[k] = Required(s.SheetRows.at(k, p));
        if (IsPlaceholder(f[k])) f[k].clear();
      }
      FG.AddItem(f[0] + '\t' + f[1] + '\t' + f[2] + '\t' + f[3] + '\t' + f[4] + '\t' + f[5]);
    }

    if (balance) {
      for (int r = 0; r < s.RecCount; ++r) {
        FG.Row = r;
        FG.Col = 0;
        if (FG.CellFontBold) HeadingLook(FG, r + 1, BalanceHeadingBack);
      }
    } else {
      for (int r = 0; r < s.RecCount; ++r) {
        for (int t : IncomeTotalRows)
          if (r == t) {
            BoldRow(FG, r, s.FldCount);
            FG.RowHeight(r) = IncomeTotalHeight;
          }
        for (int h : IncomeHeadingRows)
          if (r == h) HeadingLook(FG, r, IncomeHeadingBack);
      }
    }
  } catch (const std::exception& e) {
    switch (pageread::FailureNumber(e)) {
      case platform::DaoError::ObjectNotFound:
      case platform::DaoError::ItemNotFound:
        s.CleanFG(Sheets::NoInformationText());
        break;
      case platform::DaoError::BadTableFormat:
        MsgBox(balance ? "The annual balance sheet data is bad, connect to Internet, and update again ."
                       : "The annual income statement data is bad, connect to Internet, and update again .",
               mb::OKOnly | mb::Exclamation, std::string("Bad Downloaded Data"));
        break;
      default:  // the fill ends where it failed; what it appended stays
        break;
    }
  }
  Step([&] { FG.Redraw = true; });
  Step([&] { SetScreenPointer(MousePointer::Default); });
}

}  // namespace

void Sheets::ABSH() { FillStatement(*this, Statement::Balance); }

void Sheets::AIS() { FillStatement(*this, Statement::Income); }
