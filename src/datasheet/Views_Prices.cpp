// The current-prices view: the stored quote of every stock slot of the five sets, one grid
// row per slot that holds one, under twenty fixed titles. It reads the settings only.
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"

using namespace ui;
using sheets::Step;

namespace {

constexpr Color Red = RGB(255, 0, 0);
constexpr Color Blue = RGB(0, 0, 255);

struct PriceColumn {
  const char* title;
  int alignment;  // of the data cells
};

constexpr int L = flex::AlignLeftTop, R = flex::AlignRightCenter, C = flex::AlignCenterCenter;
const PriceColumn PriceColumns[20] = {
    {"Companey", L},       {"Last Sale", R},    {"Change", R},           {"% Change", R},
    {"Volume", R},         {"Today's High", R}, {"Today's Low", R},      {"Bid", R},
    {"Ask", R},            {"Last Trade Size", C}, {"Open", R},          {"Previous Close", R},
    {"52 Week High", C},   {"52 Week Low", C},  {"EPS", R},              {"P/E Ratio", R},
    {"Dividend Per Sharev", C}, {"Exchange", L}, {"Industry", L},        {"Last Update", C},
};
constexpr int PercentChangeColumn = 3;

// Column 0 is 3200 wide, the last two 1800, every other one 1200 and a twip per character of
// its title.
int PriceColumnWidth(int c) {
  if (c == 0) return 3200;
  if (c >= 18) return 1800;
  return 1200 + int(platform::CharCount(PriceColumns[c].title));
}

// A stored quote record as the cells of its row: each run of characters up to a ";" is one
// cell. What follows the last ";" belongs to no cell.
std::string RowText(const std::string& record) {
  std::string row, cell;
  bool first = true;
  for (char ch : record) {
    if (ch != ';') {
      cell += ch;
      continue;
    }
    if (!first) row += '\t';
    row += cell;
    cell.clear();
    first = false;
  }
  return row;
}

}  // namespace

void Sheets::SetGridTitle(Grid& grd, const std::vector<std::string>& strCaptions) {
  for (size_t i = 0; i < strCaptions.size(); ++i) grd.TextMatrix(0, int(i)) = strCaptions[i];
}

void Sheets::ReadStkPrice() {
  try {
    SetScreenPointer(MousePointer::Hourglass);
    SetCaption("Current Prices");

    FG.Clear();
    FG.Rows = 2;
    FG.Cols = 20;
    FG.BackColor = SystemWindow;
    FG.RowHeight(1) = 0;
    FG.GridLines = flex::GridNone;
    FG.Redraw = false;

    std::vector<std::string> titles;
    for (const auto& c : PriceColumns) titles.push_back(c.title);
    SetGridTitle(FG, titles);
    for (int c = 0; c < 20; ++c) {
      FG.Row = 0;
      FG.Col = c;
      FG.CellAlignment = flex::AlignCenterCenter;
      FG.ColWidth(c) = PriceColumnWidth(c);
    }

    for (int j = 0; j < SlotCount; ++j) {
      SlotRef slot = SlotOfIndex(j);
      RegText.Text = GetRegText(HKEY_CURRENT_USER, SlotKeyPath(slot.setKey, slot.slot), "Data");
      const std::string& record = RegText.Text;
      // Lengths are 16-bit numbers here: a longer value ends the view.
      sheets::ToInt16((long long)platform::CharCount(record));
      if (platform::CharCount(record) >= 2) FG.AddItem(RowText(record));
    }

    for (int c = 0; c < 20; ++c)
      for (int r = 2; r < FG.Rows; ++r) {
        FG.Row = r;
        FG.Col = c;
        FG.CellAlignment = PriceColumns[c].alignment;
        if (c == PercentChangeColumn) {
          FG.CellFontWidth = 4;
          std::string text = FG.TextMatrix(r, c);
          FG.CellForeColor = text.rfind('-', 0) == 0 ? Red : Blue;
        }
      }
  } catch (const std::exception&) {
    // Whatever failed ends the view; the rows added so far stay.
  }
  Step([&] { FG.Redraw = true; });
  Step([&] { SetScreenPointer(MousePointer::Default); });
}
