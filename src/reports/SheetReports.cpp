// The report dispatch of the data sheet and its thirteen writers. Each writer only states its
// file, head, rows and cells; reports::WriteFromGrid does the rest.
#include "reports/SheetReports.h"

#include <exception>
#include <initializer_list>

#include "datasheet/Sheets.h"
#include "platform/ui/Ui.h"
#include "settings/Globals.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"

namespace reports {

namespace {

// "<HEAD><TITLE>", the title, "</TITLE></HEAD>", the opening of the body and of the table and
// the first heading's "<b><h1>".
std::string HeadStart(const std::string& title) {
  // The title goes in as given, so a caller whose title comes from the window must pass it through
  // HtmlText first, as ExpWinners does. The bold and h1 tags stay open: the head built on this has
  // to add the heading's text and close both.
  return "<HEAD><TITLE>" + title +
         "</TITLE></HEAD><BODY BGCOLOR=white><TABLE width=100% border=0 cellspacing=1 cellpadding=0><b><h1>";
}

// The head of a per-stock report: the company name as the first heading, the report's name
// as the second.
std::string StockHead(const std::string& title, const std::string& company, const std::string& afterName = "") {
  // Only the company name is escaped here. `afterName` is written as markup, which lets the
  // balance sheet put a line break inside the first heading; text from the grid or the registry
  // must not be passed through it.
  return HeadStart(title) + HtmlText(company) + afterName + "</H1><BR><H2>" + title + "</h2></b><hr>";
}

// A cell for each column from `from` to `to`.
void AddPlain(std::vector<Cell>& cells, int from, int to, const std::string& open, const std::string& close) {
  // Both ends are included: from 1 to 5 adds five cells, from 1 to 1 adds one, and a `from`
  // greater than `to` adds none.
  for (int c = from; c <= to; ++c) cells.push_back(Plain(c, open, close));
}

// Cells appear in the order they were pushed, not by column number, so a caller that starts a row
// here and appends to it has to append from left to right to stay under the header.
RowForm Cells(const std::string& tag, int from, int to, const std::string& open, const std::string& close) {
  RowForm r{tag, {}};
  AddPlain(r.cells, from, to, open, close);
  return r;
}

// The two annual statements: the same kinds of rows, their own section and total rows.
ReportPage Statement(const char* folder, const std::string& symbol, const std::string& head,
                     std::initializer_list<int> sections, std::initializer_list<int> totals) {
  ReportPage p;
  p.folder = folder;
  p.fileName = symbol + ".htm";
  p.symbol = symbol;
  p.head = head;
  p.header = Cells("<tr bgcolor=Turquoise nowrap>", 0, 5, "<th nowrap>&nbsp;", "&nbsp;</th>");
  p.body = Cells("<TR>", 0, 0, "<TD ALIGN=LEFT bgcolor=WhiteSmoke>&nbsp;", "&nbsp;</TD>");
  AddPlain(p.body.cells, 1, 5, "<TD ALIGN=RIGHT bgcolor=WhiteSmoke>&nbsp;", "&nbsp;</TD>");
  // The single cell spans six columns, the width of columns 0 to 5 in the other rows. Only the
  // text of column 0 is written; whatever else the grid holds in a section row is dropped.
  RowForm section = Cells("<tr bgcolor=Turquoise>", 0, 0, "<TD COLSPAN=6 ALIGN=CENTER>&nbsp;<B><FONT SIZE=+1>",
                          "</FONT></B>&nbsp;</TD>");
  RowForm total = Cells("<TR>", 0, 0, "<TD ALIGN=LEFT BGCOLOR=#330000>&nbsp;<FONT COLOR=#ffff00>", "</FONT>&nbsp;</TD>");
  AddPlain(total.cells, 1, 5, "<TD ALIGN=RIGHT BGCOLOR=#330000>&nbsp;<FONT COLOR=#ffff00>", "</FONT>&nbsp;</TD>");
  // The numbers are grid rows with the header as row 0. Totals are assigned after sections, so a
  // row named in both lists would be written as a total.
  for (int r : sections) p.special[r] = section;
  for (int r : totals) p.special[r] = total;
  p.eventsBeforeWrite = true;
  return p;
}

// Calls and puts differ in the file ending, the title and heading, and the footer word.
ReportPage OptionChain(const std::string& symbol, const std::string& kind, const std::string& company,
                       const std::string& footerWord) {
  ReportPage p;
  p.folder = OptionsFolder;
  // For the symbol "ABC" and the kind "Calls" the file is "ABC Calls.htm" and the title "Calls
  // Report". The symbol is also given on its own, because it has to be a path component by itself
  // and not just as part of the name.
  p.fileName = symbol + " " + kind + ".htm";
  p.symbol = symbol;
  p.head = StockHead(kind + " Report", company);
  p.header = Cells("<tr bgcolor=Turquoise nowrap>", 0, 5, "<th nowrap>", "</th>");
  p.body.tag = "<TR>";
  // The text comes from column 0 and the address from column 0 + 7 = 7, which lies outside the
  // written columns 0 to 5, so the address shows up only inside the link.
  p.body.cells.push_back(Link(0, 7, "<TD ALIGN=LEFT bgcolor=WhiteSmoke><A HREF=", "</a></TD>"));
  AddPlain(p.body.cells, 1, 5, "<TD ALIGN=RIGHT bgcolor=WhiteSmoke>", "</TD>");
  p.footerWord = footerWord;
  return p;
}

// The three rating-change lists: columns 0 to `lastCol`, the link in column 1 with its
// address `offset` columns to the right; `open` is the opening of their plain cells.
ReportPage RatingChange(const std::string& fileName, const std::string& head, int lastCol, int offset,
                        const std::string& open) {
  ReportPage p;
  p.folder = ReportsFolder;
  p.fileName = fileName;
  p.head = head;
  p.header = Cells("<tr bgcolor=#6699cc nowrap>", 0, lastCol, "<th nowrap>", "</th>");
  p.body = Cells("<TR>", 0, 0, open, "</TD>");
  // The address column is 1 + offset. Upgrades and downgrades pass lastCol 4 and offset 4, so it
  // is column 5; coverage passes 3 and 3, so it is column 4. Both lie just past the last written
  // column, and the two arguments have to change together.
  p.body.cells.push_back(Link(1, offset, open + "<A HREF=", "</a></TD>"));
  AddPlain(p.body.cells, 2, lastCol, open, "</TD>");
  return p;
}

// One big-movers list: `code` is what BRList must equal, `title` makes both the headings and the
// file name, and `lastCol` is the last grid column considered, inclusive.
struct BigMoversList {
  const char* code;
  const char* title;
  int lastCol;
  Footer footer;
};
constexpr BigMoversList kBigMovers[] = {
    {"brPG", "Largest Percentage Gain in Price", 7, Footer::Undated},
    {"brPL", "Largest Percentage Loss in Price", 7, Footer::Undated},
    {"brVG", "Largest Percentage Gain in Volume", 7, Footer::Undated},
    {"brVL", "Largest Percentage Loss in Volume", 7, Footer::Undated},
    {"br52-WPH", "52 Week Price Highs", 8, Footer::Undated},
    {"br52-WPL", "52 Week Price Lows", 8, Footer::Undated},
    {"brMAS", "Most Active Stocks", 8, Footer::Dated},
};

}  // namespace

std::string CompanyNameOf(const std::string& symbol) {
  // The slots in the order, and with the rule, by which the symbol list is filled at start.
  std::string name;
  for (int n = 1; n <= SetCount; ++n)
    for (int k = 0; k < SlotsPerSet; ++k) {
      std::string key = SlotKeyPath(SetKeyName(n), k);
      std::string s = GetRegText(HKEY_CURRENT_USER, key, "Symbol");
      if (s.empty()) continue;
      if (s.compare(0, symbol.size(), symbol) == 0) name = GetRegText(HKEY_CURRENT_USER, key, "Name");
    }
  return name.empty() ? symbol : name;
}

// Builds the complete text first and writes it afterwards, so an exception while the grid is read
// leaves no partly written file. Standard exceptions end here; a writer that calls this gets no
// sign of failure.
void WriteFromGrid(Sheets& s, const ReportPage& page) {
  ui::SetScreenPointer(ui::MousePointer::Hourglass);
  GridSource grid;
  std::string text;
  try {
    grid.rows = s.FG.Rows;
    grid.site = Sheets::LinkSiteOf(s.SheetName);
    // Rows and columns outside the grid read as empty text. The links depend on this: their
    // address columns lie beyond the shown ones, and in a grid without them the link gets an empty
    // address instead of an access out of range.
    grid.text = [&s](int r, int c) -> std::string {
      if (r < 0 || c < 0 || r >= s.FG.Rows || c >= s.FG.Cols) return {};
      return s.FG.TextMatrix(r, c);
    };
    // Redraw is off only while the cells are read. It has to be on again before WriteAndOpen,
    // which lets window messages run, or the grid could not repaint during the write and the
    // browser's start.
    s.FG.Redraw = false;
    text = PageText(page, grid, Now());
    s.FG.Redraw = true;
    WriteAndOpen(page, text);
  } catch (const std::exception&) {
    // The exception may have come between the two Redraw lines; without this the grid would stay
    // frozen.
    s.FG.Redraw = true;
  }
  ui::DoEvents();
  ui::SetScreenPointer(ui::MousePointer::Default);
}

}  // namespace reports

using namespace reports;

// Picks the writer by the whole sheet name; a name not in the table writes nothing. A new report
// needs an entry here as well as its writer.
void Sheets::Exoprt_HTML() {
  // Set before the dispatch, because the per-stock writers put CompanyName into their heads and
  // don't look it up themselves.
  CompanyName = CompanyNameOf(CurrentSymbol);
  ui::SetScreenPointer(ui::MousePointer::Hourglass);
  struct Entry {
    const char* sheet;
    void (Sheets::*writer)();
  };
  static constexpr Entry kWriters[] = {
      {"AIS", &Sheets::ExpAIS},           {"ABS", &Sheets::ExpABS},
      {"QR", &Sheets::ExpQR},             {"SUP", &Sheets::ExpSUP},
      {"IT", &Sheets::ExpIT},             {"Call", &Sheets::ExpCall},
      {"Put", &Sheets::ExpPuts},          {"WINLOS", &Sheets::ExpWinners},
      {"BR", &Sheets::ExpBR},             {"Current", &Sheets::ExpCurrent},
      {"Upgrade", &Sheets::ExpUpgrades},  {"Downgrade", &Sheets::ExpDowngrade},
      {"Coverage", &Sheets::ExpCoverage},
  };
  for (const Entry& e : kWriters)
    if (SheetName == e.sheet) {
      try {
        (this->*e.writer)();
      } catch (const std::exception&) {
        // A report that cannot be made shows nothing.
      }
      break;
    }
  // WriteFromGrid has already put the pointer back in the usual case. This covers a writer that
  // returns early, as ExpBR does for an unknown list, or that throws before it gets there.
  ui::SetScreenPointer(ui::MousePointer::Default);
}

void Sheets::ExpABS() {
  std::string symbol = ReportSymbol();
  // Sections are grid rows 2, 15 and 32, totals rows 14 and 31. They are fixed positions, so they
  // hold only while the sheet keeps its row layout.
  WriteFromGrid(*this, Statement(BalanceSheetFolder, symbol,
                                 StockHead("Annual Balance Sheet Report", CompanyName, "<br>"), {2, 15, 32}, {14, 31}));
}

void Sheets::ExpAIS() {
  std::string symbol = ReportSymbol();
  WriteFromGrid(*this, Statement(IncomeStatementFolder, symbol, StockHead("Annual Income Statement Report", CompanyName),
                                 {17, 21}, {4, 6, 9, 14, 16, 22, 24}));
}

void Sheets::ExpSUP() {
  ReportPage p;
  p.folder = ReportsFolder;
  p.fileName = "Top 25 Earnings Surprises.htm";
  p.head = HeadStart("Pellandor Report") + "Top 25 Earnings Surprises Report</h1></b><hr>";
  p.header = Cells("<tr bgcolor=Turquoise nowrap>", 0, 4, "<th nowrap>", "</th>");
  p.body.tag = "<TR>";
  // The address is in column 5, one past the last written column.
  p.body.cells.push_back(Link(0, 5, "<TD ALIGN=LEFT bgcolor=WhiteSmoke><A HREF=", "</a></TD>"));
  AddPlain(p.body.cells, 1, 1, "<TD ALIGN=LEFT bgcolor=WhiteSmoke>", "</TD>");
  AddPlain(p.body.cells, 2, 4, "<TD ALIGN=RIGHT bgcolor=WhiteSmoke>", "</TD>");
  WriteFromGrid(*this, p);
}

void Sheets::ExpCurrent() {
  ReportPage p;
  p.folder = ReportsFolder;
  p.fileName = "Current Stock Prices.htm";
  p.head = HeadStart("Current Stock Prices Report") + "Current Stock Prices Report</h1></b><hr>";
  p.header = Cells("<tr bgcolor=Turquoise nowrap>", 0, 19, "<th nowrap>&nbsp;", "&nbsp;</th>");
  // Grid row 1 is skipped, so the row after the header in the page is grid row 2.
  p.leftOut = {1};
  p.body.tag = "<TR>";
  const std::string left = "<TD ALIGN=LEFT bgcolor=WhiteSmoke nowrap>&nbsp;";
  const std::string centre = "<TD ALIGN=CENTER bgcolor=WhiteSmoke nowrap>&nbsp;";
  const std::string right = "<TD ALIGN=RIGHT bgcolor=WhiteSmoke nowrap>";
  for (int c = 0; c <= 19; ++c) {
    if (c == 0 || c == 17 || c == 18) {
      p.body.cells.push_back(Plain(c, left, "</TD>"));
    } else if (c == 3) {
      // The change in percent: blue up, red down, black otherwise, by its first character.
      p.body.cells.push_back([](const RowView& r) {
        std::string t = r.text(3);
        // "+1.5" gives blue, "-0.8" red and "0.0" black. The test for an empty text comes before
        // the look at its first character, so an empty cell is black too.
        const char* colour = !t.empty() && t[0] == '+' ? "blue" : !t.empty() && t[0] == '-' ? "red" : "black";
        return std::string("<TD ALIGN=CENTER bgcolor=WhiteSmoke nowrap><FONT COLOR=") + colour + ">&nbsp;" +
               HtmlText(t) + "&nbsp;</FONT></TD>";
      });
    } else if (c == 9 || c == 12 || c == 13 || c == 16) {
      p.body.cells.push_back(Plain(c, centre, "</TD>"));
    } else {
      p.body.cells.push_back(Plain(c, right, "&nbsp;</TD>"));
    }
  }
  WriteFromGrid(*this, p);
}

void Sheets::ExpWinners() {
  ReportSymbol();
  // The caption names the list ("Percentage Winners ", with its blank) and so the file.
  const std::string caption = Caption();
  ReportPage p;
  p.folder = ReportsFolder;
  p.fileName = caption + ".htm";
  p.caption = caption;
  p.head = HeadStart(HtmlText(caption) + " Report") + HtmlText(caption) + " Report</h1></b><hr>";
  p.header = Cells("<tr bgcolor=Turquoise nowrap>", 0, 4, "<th nowrap>", "</th>");
  p.body.tag = "<TR>";
  p.body.cells.push_back(Link(0, 5, "<TD ALIGN=LEFT bgcolor=WhiteSmoke><A HREF=", "</a></TD>"));
  AddPlain(p.body.cells, 1, 1, "<TD ALIGN=LEFT bgcolor=WhiteSmoke>", "</TD>");
  AddPlain(p.body.cells, 2, 4, "<TD ALIGN=RIGHT bgcolor=WhiteSmoke>", "</TD>");
  RowForm section = Cells("<tr bgcolor=Turquoise>", 1, 1, "<TD COLSPAN=6 ALIGN=CENTER><B><FONT SIZE=+1>", "</FONT></B></TD>");
  for (int r : {2, 13, 24}) p.special[r] = section;
  WriteFromGrid(*this, p);
}

void Sheets::ExpIT() {
  std::string symbol = ReportSymbol();
  ReportPage p;
  p.folder = InsidersFolder;
  p.fileName = symbol + ".htm";
  p.symbol = symbol;
  p.head = StockHead("Insider Traders Report", CompanyName);
  p.header = Cells("<tr bgcolor=Turquoise nowrap>", 0, 6, "<th nowrap>", "</th>");
  const std::string centre = "<TD ALIGN=CENTER bgcolor=WhiteSmoke>&nbsp;";
  const std::string right = "<TD ALIGN=RIGHT bgcolor=WhiteSmoke >&nbsp;";
  // The link's address is in column 1 + 6 = 7, past the last written column 6. Its last argument
  // puts a blank inside the anchor before the text, which matches the padding of the neighbouring
  // cells.
  p.body = {"<TR>",
            {Plain(0, centre, "&nbsp;</TD>"),
             Link(1, 6, "<TD ALIGN=LEFT bgcolor=WhiteSmoke><A HREF=", "</a></TD>", ">&nbsp;"),
             Plain(2, "<TD ALIGN=LEFT bgcolor=WhiteSmoke nowrap>&nbsp;", "&nbsp;</TD>"),
             Plain(3, right, "&nbsp;</TD>"), Plain(4, right, "&nbsp;</TD>"), Plain(5, centre, "&nbsp;</TD>"),
             Plain(6, right, "&nbsp;</TD>")}};
  WriteFromGrid(*this, p);
}

void Sheets::ExpQR() {
  std::string symbol = ReportSymbol();
  ReportPage p;
  p.folder = QuarterlyFolder;
  p.fileName = symbol + ".htm";
  p.symbol = symbol;
  p.head = StockHead("Quarterly Reports", CompanyName);
  p.header = Cells("<tr bgcolor=Turquoise nowrap>", 0, 2, "<th nowrap>&nbsp;", "&nbsp;</th>");
  p.body = Cells("<TR>", 0, 1, "<TD ALIGN=LEFT bgcolor=WhiteSmoke>&nbsp;", "&nbsp;</TD>");
  // Text from column 2, address from column 3, which has no header and no cell of its own.
  p.body.cells.push_back(Link(2, 1, "<TD ALIGN=LEFT bgcolor=WhiteSmoke><A HREF=", "</a>&nbsp;</TD>", ">&nbsp;"));
  WriteFromGrid(*this, p);
}

void Sheets::ExpBR() {
  const BigMoversList* list = nullptr;
  for (const auto& l : kBigMovers)
    if (BRList == l.code) list = &l;
  if (!list) return;
  const std::string title = list->title;
  ReportPage p;
  p.folder = ReportsFolder;
  p.fileName = title + ".htm";
  p.head = HeadStart(title + " Report") + title + " Report</h1></b><hr>";
  p.footer = list->footer;
  p.header.tag = "<tr bgcolor=Turquoise>";
  p.body.tag = "<TR>";
  for (int c = 0; c <= list->lastCol; ++c) {
    if (c == 3) continue;  // hidden in the view, never in the report
    p.header.cells.push_back(Plain(c, "<th>", "</th>"));
    if (c == 0) {
      p.body.cells.push_back(Plain(0, "<TD ALIGN=Center bgcolor=WhiteSmoke>", "</TD>"));
    } else if (c == 1) {
      // A link only where the row has an address that opens; plain text otherwise.
      p.body.cells.push_back(Link(1, 8, "<TD ALIGN=LEFT bgcolor=WhiteSmoke><A HREF=", "</a></TD>"));
    } else if (c == 2) {
      p.body.cells.push_back(Plain(2, "<TD ALIGN=LEFT bgcolor=WhiteSmoke>", "</TD>"));
    } else {
      p.body.cells.push_back(Plain(c, "<TD ALIGN=RIGHT bgcolor=WhiteSmoke>", "</TD>"));
    }
  }
  WriteFromGrid(*this, p);
}

void Sheets::ExpCall() {
  std::string symbol = ReportSymbol();
  WriteFromGrid(*this, OptionChain(symbol, "Calls", CompanyName, " in "));
}

void Sheets::ExpPuts() {
  std::string symbol = ReportSymbol();
  WriteFromGrid(*this, OptionChain(symbol, "Puts", CompanyName, " on "));
}

void Sheets::ExpUpgrades() {
  WriteFromGrid(*this, RatingChange("Upgrades.htm", HeadStart("Upgrades Report") + "Upgrades Report</b></h1><BR><hr>", 4,
                                    4, "<TD ALIGN=LEFT bgcolor=WhiteSmoke>"));
}

void Sheets::ExpDowngrade() {
  WriteFromGrid(*this, RatingChange("Downgrades.htm", HeadStart("Downgrades Report") + "Downgrades Report</H1><BR><hr>",
                                    4, 4, "<TD ALIGN=LEFT bgcolor=WhiteSmoke nowrap>"));
}

void Sheets::ExpCoverage() {
  WriteFromGrid(*this, RatingChange(CoverageFileName,
                                    HeadStart("Coverage Initiated Report") + "Coverage Initiated Report</b></h1><BR><hr>",
                                    3, 3, "<TD ALIGN=LEFT bgcolor=WhiteSmoke>"));
}

// Stores the current symbol in RegText and returns what that holds afterwards, so file names
// follow RegText rather than CurrentSymbol directly.
std::string Sheets::ReportSymbol() {
  RegText.Text = CurrentSymbol;
  return RegText.Text;
}
