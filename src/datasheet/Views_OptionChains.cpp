// The option chain of the current stock: table 4 of its cached option-chain page, the calls
// in its fields 0 to 6 and the puts in 7 to 13. Each half shows the option's symbol as a link
// whose complete address (the option site's base before the page's site-relative address)
// lies in the hidden column 7. The first two lines of the chain name the underlying and the
// halves; they are in the grid but hidden.
//
// Only a missing or unreadable page is reported (in the grid); any other failure ends the
// view silently with what it had done so far.
#include <stdexcept>
#include <string>
#include <string_view>

#include "datasheet/PageLinks.h"
#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "settings/Globals.h"
#include "update/CacheFiles.h"
#include "update/HtmlTableImport.h"
#include "update/Sites.h"

using namespace ui;

namespace {

constexpr Color LightYellow = RGB(255, 255, 192);
constexpr int ChainTable = 4;
constexpr int HalfFields = 7;
constexpr int GridColumns = 8;  // the half's seven fields and the address

[[noreturn]] void InvalidCall() { throw std::invalid_argument("Invalid procedure call or argument"); }

// The text less its last character; a text of none fails.
std::string WithoutLastCharacter(const std::string& s) {
  size_t n = platform::CharCount(s);
  if (n == 0) InvalidCall();
  return s.substr(0, platform::CharOffset(s, n - 1));
}

struct OptionLink {
  std::string shown;    // what column 0 shows
  std::string address;  // the cell's address, as the page gives it
};

// The option's cell: its text before the first "#" is shown, the address after it less the
// closing "#". A cell that starts with "#" is shown whole; one without "#" is shown whole and
// has no address. An empty (null) cell fails.
OptionLink SplitOption(std::string_view x) {
  if (x.empty()) InvalidCall();
  size_t p = x.find('#');
  if (p == std::string_view::npos) return {std::string(x), ""};
  if (p + 1 == x.size()) InvalidCall();
  LinkParts parts = SplitLinkCell(x);
  return {p > 0 ? std::move(parts.text) : std::string(x), std::move(parts.address)};
}

// Appends what column 7 holds for an option's address: an address relative to the site's root
// goes after the base address as every other view's does; any other after the whole
// OptionsSite. An address of one character or none stays as it is.
void AppendAddress(const std::string& address, const PageLinks& links, const std::string& optionsSite, std::string& out) {
  if (platform::CharCount(address) > 1) {
    if (address[0] == '/' && links.Append(address, out)) return;
    out += optionsSite;
  }
  out += address;
}

// One run of either half: first the half's first field, the caption after the symbol, the
// grid's back colour and the text of a missing or unreadable page.
void ShowHalf(Sheets& s, int first, const std::string& captionText, ui::Color backColor, const std::string& badData) {
  const bool putHalf = first > 0;
  SetScreenPointer(MousePointer::Hourglass);
  try {
    s.DB = HtmlTableImport(pageread::PagePath(cache::OptionChainPage(CurrentSymbol)));
    s.TableName = s.DB->tableDef(ChainTable).name;
    s.SetCaption(CurrentSymbol + captionText);
    s.RS = s.DB->openRecordset(s.TableName);
    s.RecCount = sheets::ToInt16(s.RS.RecordCount());
    if (!putHalf) s.FldCount = sheets::ToInt16(s.RS.FieldCount());

    s.FG.Redraw = false;
    s.FG.Rows = 2;
    s.FG.Cols = GridColumns;
    for (int c = 0; c < HalfFields; ++c) {
      // The put half repeats the call half's headings, each with one character appended.
      std::string heading = s.RS.SourceField(first + c);
      s.FG.TextArray(s.Fgi(0, int16_t(c))) = putHalf ? WithoutLastCharacter(heading) : heading;
    }
    for (int c = 0; c < HalfFields; ++c) s.FG.ColAlignment(c) = flex::AlignCenterCenter;
    s.FG.BackColor = backColor;
    s.FG.RowHeight(1) = 0;
    s.FG.GridLines = flex::GridFlat;
    s.FixOptions();

    s.SheetRows = s.RS.GetRows(s.RecCount);
    // What is the same for every row, once.
    const PageLinks links(Site::Options);
    const std::string optionsSite = OptionsSite();
    std::string line;
    for (int r = 0; r < s.SheetRows.rows(); ++r) {
      OptionLink link = SplitOption(s.SheetRows.text(first, r));
      line = link.shown;
      for (int c = 1; c < HalfFields; ++c) {
        line += '\t';
        line += s.SheetRows.text(first + c, r);
      }
      line += '\t';
      const size_t addressAt = line.size();
      AppendAddress(link.address, links, optionsSite, line);
      s.FG.AddItem(line);
      s.FG.Row = sheets::ToInt16(r + 2);
      s.FG.Col = 0;
      s.LinkLook(links.IsLink(std::string_view(line).substr(addressAt)));
      s.FG.CellAlignment = flex::AlignLeftTop;
      for (int c = 1; c < HalfFields; ++c) {
        s.FG.Col = c;
        s.FG.CellAlignment = flex::AlignRightCenter;
      }
    }
    s.FG.RowHeight(2) = 0;
    s.FG.RowHeight(3) = 0;
  } catch (const platform::DaoError& e) {
    if (e.number == platform::DaoError::ObjectNotFound || e.number == platform::DaoError::BadTableFormat)
      s.CleanFG(badData);
  } catch (const std::exception&) {
  }
  sheets::Step([&] { SetScreenPointer(MousePointer::Default); });
  sheets::Step([&] { s.FG.Redraw = true; });
  sheets::Step([&] { DoEvents(); });
}

}  // namespace

void Sheets::Calls() {
  ShowHalf(*this, 0, " Option", SystemWindow, "The Calls data is bad, connect to Internet, and update again .");
}

void Sheets::Puts() {
  ShowHalf(*this, HalfFields, " - Puts", LightYellow, "The Puts data is bad, connect to Internet, and update again .");
}
