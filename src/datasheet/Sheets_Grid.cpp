// The grid's mouse behaviour, the same for every view and chosen by the view shown: links
// open in the browser, statement cells turn red, a double click sorts, a press marks the
// title of its column, a press on the title row and a move drag a column to another place.
// Also the grid's message in place of a view, and the cell index of its flat text array.
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Characters.h"
#include "platform/sys/Files.h"
#include "platform/sys/Shell.h"
#include "settings/Globals.h"
#include "update/Sites.h"

using namespace ui;
using sheets::Step;

namespace {

constexpr Color Red = RGB(255, 0, 0);
constexpr Color Blue = RGB(0, 0, 255);
constexpr int DragDistance = 50;  // twips the mouse moves, across and down added, before a drag

struct LinkColumns {
  int link;     // the column whose cells are links
  int address;  // the hidden column with their addresses
  Site site;    // the site the view's cached page is fetched from
};

std::optional<LinkColumns> LinkColumnsOf(const std::string& sheet) {
  if (sheet == "SUP") return LinkColumns{0, 5, Site::CompanyReport};
  if (sheet == "WINLOS") return LinkColumns{0, 5, Site::MarketLists};
  if (sheet == "Call" || sheet == "Put") return LinkColumns{0, 7, Site::Options};
  if (sheet == "QR") return LinkColumns{2, 3, Site::Filings};
  if (sheet == "IT") return LinkColumns{1, 7, Site::Estimates};
  if (sheet == "BR") return LinkColumns{1, 9, Site::MarketReports};
  if (sheet == "Upgrade" || sheet == "Downgrade") return LinkColumns{1, 5, Site::Estimates};
  if (sheet == "Coverage") return LinkColumns{1, 4, Site::Estimates};
  return std::nullopt;
}

bool Sorts(const std::string& sheet) {
  for (const char* s : {"Current", "SUP", "QR", "IT", "BR", "Upgrade", "Downgrade", "Coverage", "Call", "Put"})
    if (sheet == s) return true;
  return false;
}

}  // namespace

std::optional<Site> Sheets::LinkSiteOf(const std::string& sheetName) {
  if (auto link = LinkColumnsOf(sheetName)) return link->site;
  return std::nullopt;
}

bool Sheets::LinkLook(Site site, const std::string& address) { return LinkLook(!SiteLink(site, address).empty()); }

bool Sheets::LinkLook(bool link) {
  FG.CellFontUnderline = link;
  if (link) FG.CellForeColor = Blue;
  return link;
}

std::string Sheets::LinkTarget(int row) const {
  auto link = LinkColumnsOf(SheetName);
  if (!link || row < 2 || row >= FG.Rows || link->address >= FG.Cols) return {};
  // Only an absolute http or https address is handed to the browser; an address relative to
  // the site's root gets the base address of the site the page came from.
  const std::string address = FG.TextMatrix(row, link->address);
  return SiteLink(link->site, address);
}

void Sheets::FG_Click() {
  if (auto link = LinkColumnsOf(SheetName)) {
    if (FG.Col != link->link || FG.RowSel < 2) return;
    // A cell whose address is refused is plain text: a click on it does nothing.
    std::string target;
    Step([&] { target = LinkTarget(FG.RowSel); });
    if (target.empty()) return;
    Step([&] { SetScreenPointer(MousePointer::Hourglass); });
    Step([&] { platform::OpenWebAddress(target); });
    Step([&] { DoEvents(); });
    Step([&] { SetScreenPointer(MousePointer::Default); });
  } else if (SheetName == "AIS" || SheetName == "ABS") {
    Step([&] { FG.CellForeColor = Red; });
  }
  Step([&] {
    if (Rect.Visible) Rect.Visible = false;
  });
}

void Sheets::FG_DblClick() {
  if (!Sorts(SheetName)) return;
  SortDirection = SortDirection == 1 ? 2 : 1;
  Step([&] {
    // The hidden spacer row under the titles keeps its place: sorted with the others, a
    // descending sort would put a stock's row there, out of sight.
    const ui::Grid& shown = FG;
    int row = FG.Row, rowSel = FG.RowSel;
    bool spacer = row == rowSel && FG.Rows > 3 && shown.RowHeight(1) == 0;
    if (spacer) {
      FG.Row = 2;
      FG.RowSel = FG.Rows - 1;
    }
    FG.Sort = *SortDirection;
    if (spacer) {
      FG.Row = row;
      FG.RowSel = rowSel;
    }
  });
}

void Sheets::FG_MouseDown(int, int, int x, int y) {
  int16_t remembered = 0;
  Step([&] { remembered = sheets::ToInt16(FG.Row); });
  Step([&] { FG.Redraw = false; });
  Step([&] {
    for (int c = 0; c < FG.Cols; ++c) {
      FG.Row = 0;
      FG.Col = c;
      FG.CellForeColor = Black;
    }
  });
  Step([&] {
    FG.Col = FG.MouseCol();
    FG.CellForeColor = Blue;
  });
  Step([&] { FG.Row = remembered; });
  Step([&] { FG.Redraw = true; });
  Step([&] {
    if (FG.MouseRow() != 0) return;
    if (FG.MouseCol() == 0 && FG.FixedCols == 1) return;
    DragStartX = sheets::ToInt16(x);
    DragStartY = sheets::ToInt16(y);
    DragCol = -1;
    DragArmed = -1;
  });
}

void Sheets::FG_MouseMove(int Button, int, int x, int y) {
  Step([&] {
    auto link = LinkColumnsOf(SheetName);
    bool overLink = link && FG.MouseCol() == link->link && !LinkTarget(FG.MouseRow()).empty();
    FG.Pointer = overLink ? MousePointer::Custom : MousePointer::Default;
  });
  Step([&] {
    if (!DragArmed || Button != LeftButton || DragCol != -1) return;
    if (std::abs(DragStartX - x) + std::abs(DragStartY - y) < DragDistance) return;
    if (FG.MouseRow() != 0 || FG.MouseCol() < 0) return;
    DragCol = sheets::ToInt16(FG.MouseCol());
    FG.Drag();
  });
}

void Sheets::FG_MouseUp(int, int, int, int) { DragArmed = 0; }

void Sheets::FG_DragDrop(Control&, int, int) {
  if (DragCol == -1 || FG.MouseRow() != 0) return;
  if (FG.MouseCol() == 0 && FG.FixedCols == 1) return;
  Step([&] { FG.Redraw = false; });
  Step([&] { FG.ColPosition(DragCol) = FG.MouseCol(); });
  Step([&] { FG.Redraw = true; });
}

int16_t Sheets::Fgi(int16_t r, int16_t c) const {
  return sheets::ToInt16((long long)FG.Cols * r + c);
}

void Sheets::CleanFG(const std::string& msg) {
  Step([&] { SetCaption(msg); });
  Step([&] { FG.Redraw = false; });
  Step([&] { FG.Clear(); });
  Step([&] { FG.Rows = 20; });
  Step([&] { FG.TextMatrix(0, 0) = msg; });
  Step([&] { FG.ColWidth(0) = FG.Width; });
  Step([&] { FG.BackColor = SystemWindow; });
  Step([&] { FG.GridLines = flex::GridNone; });
  Step([&] { FG.Redraw = true; });
}

void Sheets::DoSort() {
  Step([&] { FG.Col = 0; });
  Step([&] { FG.ColSel = FG.Cols - 1; });
  Step([&] { FG.Sort = flex::SortGenericAscending; });
}

bool Sheets::CheckFile(const std::string& prefix) {
  std::string name = prefix + CurrentSymbol + ".Sh";
  bool found = false;
  Step([&] {
    // A symbol that cannot be part of a file name names no file.
    if (!platform::files::IsSafeFileName(name)) return;
    found = platform::files::IsRegularFile(platform::files::Join(ProgramFolder(), name));
  });
  if (!found)
    MsgBox("There is no additional information for " + CurrentSymbol, mb::OKOnly | mb::Information,
           std::string("No Information"));
  return found;
}
