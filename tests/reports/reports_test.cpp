// The HTML reports of the data sheet: each writer over a small filled grid, the markup of
// hostile texts and addresses, the files and folders, what writes nothing, the company name
// and the opening in the browser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "datasheet/Sheets.h"
#include "platform/sys/Files.h"
#include "reports/ReportPage.h"
#include "reports/SheetReports.h"
#include "settings/ProductInfo.h"
#include "update/Sites.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using Table = std::vector<std::vector<std::string>>;

// The footer prints the time of writing, so the clock is held at this instant and the footer can
// be compared character by character. Dated() spells the same instant out as text, so the two have
// to be changed together.
constexpr std::time_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC
const std::string kCRLF = "\r\n";

// Gives the first line of a page up to the open "<b><h1>". The heading text and its closing tags
// are left to the caller because the reports close them differently. The title is put in as it
// stands, so a test with markup characters has to pass it already escaped, as "&lt;Winners&gt;".
std::string Head(const std::string& title) {
  return "<HEAD><TITLE>" + title +
         "</TITLE></HEAD><BODY BGCOLOR=white><TABLE width=100% border=0 cellspacing=1 cellpadding=0><b><h1>";
}

// Begins with the "</TABLE>" that closes the table opened in Head(). The cell, row, table and
// centre tags stay open here; Dated() and Undated() close them. The address comes from
// MakerHomePage(), so the expectation follows the program when that address changes.
std::string FooterStart() {
  return "</TABLE><p><hr><CENTER><TABLE WIDTH=100% BORDER=0 CELLSPACING=2 CELLPADDING=0><TR><TD WIDTH=100%>&nbsp;"
         "This report made by <A HREF='" +
         MakerHomePage() + "'>Pellandor</A>";
}
// The word carries its own blanks: most cases pass " on ", the calls report passes " in ". The
// hour is right only under the UTC zone that ReportsTest::SetUp sets, and the form of the date
// depends on the locale.
std::string Dated(const std::string& word) {
  return FooterStart() + word + "11/14/23 - 22:13:20</TD></TR><TR></TABLE></CENTER>";  // C.UTF-8
}
// The price and 52-week lists of the big movers end this way, while the most active list has a
// date. Besides the date, the empty "<TR>" of the dated footer is absent too.
std::string Undated() { return FooterStart() + "</TD></TR></TABLE></CENTER>"; }

std::string Repeat(int n, const std::string& cell) {
  std::string s;
  for (int i = 0; i < n; ++i) s += cell;
  return s;
}

// A page taken apart: its head, its rows (opening tag and cells, one line each) and its
// footer; `wellFormed` tells whether every row line was followed by "</TR>" and the page
// ended with "</BODY></HTML>" and CR LF.
struct Page {
  std::string head;
  std::vector<std::string> rows;
  std::string footer;
  // Stays false on each early return of Split(), so a missing or cut-off page fails a check of
  // this flag and does not pass with empty fields.
  bool wellFormed = false;
};

// Works on lines ended by CR LF. A page with a header and one more row gives seven lines: head,
// row, "</TR>", row, "</TR>", footer, and the empty text after the last CR LF. On a page that is
// too short or lacks its ending, it returns what it has filled in so far.
Page Split(const std::string& text) {
  Page p;
  std::vector<std::string> lines;
  size_t at = 0;
  // The rest after the last CR LF is stored as a line of its own, even when it is empty. The check
  // after the loop relies on that: an empty last line proves that the page ended with CR LF.
  while (true) {
    size_t e = text.find(kCRLF, at);
    if (e == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, e - at));
    at = e + 2;
  }
  // head, (row, "</TR>")*, footer + "</BODY></HTML>", "" after the last CR LF
  if (lines.size() < 3 || !lines.back().empty()) return p;
  p.head = lines[0];
  const std::string& last = lines[lines.size() - 2];
  const std::string end = "</BODY></HTML>";
  // The length is compared first because the sizes are unsigned: for a shorter line the
  // subtraction would wrap round and compare() would throw for a position past the end.
  if (last.size() < end.size() || last.compare(last.size() - end.size(), end.size(), end) != 0) return p;
  p.footer = last.substr(0, last.size() - end.size());
  bool ok = true;
  // Steps over pairs of a row and its "</TR>", stopping before the footer and the empty last line.
  // With seven lines, i is 1 and 3. The test of i + 1 against lines.size() - 2 keeps the footer
  // from being taken for the closing line of a last row that has none.
  for (size_t i = 1; i + 2 < lines.size(); i += 2) {
    p.rows.push_back(lines[i]);
    ok = ok && i + 1 < lines.size() - 2 && lines[i + 1] == "</TR>";
  }
  // Three lines belong to no row: the head, the footer and the empty end. What is left must divide
  // into pairs, as with seven lines, where 4 % 2 is 0.
  ok = ok && (lines.size() - 3) % 2 == 0;
  p.wellFormed = ok;
  return p;
}

// Header "H0".."Hn", an empty spacer row, then "r.c" in every cell.
Table Numbered(int rows, int cols) {
  // All cells start empty and the loops below fill row 0 and the rows from 2 on, which is how row
  // 1 stays the spacer. At least one row is needed, since the header is written without a check.
  // Cell (3, 4) holds "3.4", so a misplaced cell shows its origin in a failure message.
  Table t(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols)));
  for (int c = 0; c < cols; ++c) t[0][size_t(c)] = "H" + std::to_string(c);
  for (int r = 2; r < rows; ++r)
    for (int c = 0; c < cols; ++c) t[size_t(r)][size_t(c)] = std::to_string(r) + "." + std::to_string(c);
  return t;
}

// Gives each report test the same ground: a fixed time and zone, the report folders, and the
// symbol ACME with a stored company name. A test then fills the grid, sets SheetName (and BRList
// or the caption where the report needs it), calls Exoprt_HTML and reads the file back.
class ReportsTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // The footer shows local time. tzset() makes the C library take up the changed TZ at once, so
    // the result does not depend on the zone of the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    reports::UseClock([] { return kNow; });
    // The folders have to be there beforehand, because an export does not create a missing one:
    // the test that removes the Options folder ends with an error box and no file. The spellings
    // must match the paths in the cases exactly.
    for (const char* f : {"Cache", "Cache/Reports", "Cache/Reports/Annual Balance Shit",
                          "Cache/Reports/Annual Income statement", "Cache/Reports/Options",
                          "Cache/Reports/Insiders Traders", "Cache/Reports/Quarterly Reports"})
      std::filesystem::create_directories(folder + "/" + f);
    // The symbol names the files of the reports on one company, such as "ACME.htm", and the slot
    // supplies the "Acme Corp" expected in their heads.
    CurrentSymbol = "ACME";
    putSlot(1, 0, "Symbol", "ACME");
    putSlot(1, 0, "Name", "Acme Corp");
  }
  void TearDown() override {
    // An empty function takes the fixed time away again, so that it does not carry over into tests
    // that run later in the same process.
    reports::UseClock({});
    ProgramFixture::TearDown();
  }

  // The tests call this again and again and count on getting the same window each time: what one
  // call sets, such as SheetName, the next call's export uses.
  Sheets& sheet() { return ui::Instance<Sheets>(); }

  // Sizes the grid before writing the cells, as the cells must exist first. The first row decides
  // the number of columns, so no later row may be longer. The address column counts as a column of
  // the grid, although the reports use it only for links.
  void Fill(const Table& t) {
    ui::Grid& g = sheet().FG;
    g.Rows = int(t.size());
    g.Cols = t.empty() ? 1 : int(t[0].size());
    for (size_t r = 0; r < t.size(); ++r)
      for (size_t c = 0; c < t[r].size(); ++c) g.TextMatrix(int(r), int(c)) = t[r][c];
  }

  // Every file under the report folders, by path from the program folder.
  std::vector<std::string> ReportFiles() {
    // The order in which a directory is walked is not defined. The tests can still compare with
    // ElementsAre because they expect one file at most; a test with more files would need a
    // comparison that ignores the order.
    std::vector<std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder + "/Cache"))
      if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), folder).string());
    return out;
  }

  std::string Read(const std::string& relative) {
    // A missing file gives a text without CR LF, which Split() turns into a page that is not well
    // formed. The test then fails with "<missing>" in view instead of stopping on an empty
    // optional.
    return platform::files::ReadAll(folder + "/" + relative).value_or("<missing>");
  }
};

// ---- each report over a filled grid ----

struct ReportCase {
  // Becomes part of the test's name, so it has to be unique among the cases and made of letters
  // and digits, without blanks.
  const char* name;
  const char* sheetName;
  const char* brList;
  const char* caption;  // the window caption, for the winners and losers report
  // A function and not a table, since the test builds the grid twice: once to fill the sheet and
  // once to compare the row count after the export.
  std::function<Table()> grid;
  const char* file;  // under the program folder
  std::string head;
  // Can be less than the number of grid rows: the current prices leave out the spacer, so their
  // grid of 5 rows gives 4.
  size_t rowCount;                       // rows written, header included
  // The key counts the rows of the page, not those of the grid. In the current prices, page row 1
  // is grid row 2. An empty map leaves only the count, the head and the footer to be checked.
  std::map<size_t, std::string> rows;    // some of them, exactly
  std::string footer;
  // GoogleTest finds this function through the type of its argument and uses it to print the
  // parameter; without it, a failure would show the raw bytes of the whole struct.
  friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};

// The two statement heads differ in one "<br>" after the company name, and the letter case of the
// tags is mixed. Both are compared exactly, so neither may be evened out here alone.
const std::string kABSHead = Head("Annual Balance Sheet Report") +
                             "Acme Corp<br></H1><BR><H2>Annual Balance Sheet Report</h2></b><hr>";
const std::string kAISHead = Head("Annual Income Statement Report") +
                             "Acme Corp</H1><BR><H2>Annual Income Statement Report</h2></b><hr>";

// Row 0 stands for the spacer, which can be asked for this way because grid row 0 is the header
// and is not an ordinary row. The cells then hold only the two "&nbsp;". For r = 3 the cells are
// "3.0" at the left and "3.1" to "3.5" at the right.
std::string StatementOrdinary(int r) {
  std::string s = "<TR><TD ALIGN=LEFT bgcolor=WhiteSmoke>&nbsp;" + (r ? std::to_string(r) + ".0" : "") + "&nbsp;</TD>";
  for (int c = 1; c <= 5; ++c)
    s += "<TD ALIGN=RIGHT bgcolor=WhiteSmoke>&nbsp;" + (r ? std::to_string(r) + "." + std::to_string(c) : "") +
         "&nbsp;</TD>";
  return s;
}
// A section row shows only the text of column 0, spread over all six columns; what the grid holds
// in columns 1 to 5 is dropped.
std::string StatementSection(int r) {
  return "<tr bgcolor=Turquoise><TD COLSPAN=6 ALIGN=CENTER>&nbsp;<B><FONT SIZE=+1>" + std::to_string(r) +
         ".0</FONT></B>&nbsp;</TD>";
}
// Has the alignment of an ordinary row, but a dark background and a FONT tag inside each cell,
// with the "&nbsp;" kept outside that tag.
std::string StatementTotal(int r) {
  std::string s = "<TR><TD ALIGN=LEFT BGCOLOR=#330000>&nbsp;<FONT COLOR=#ffff00>" + std::to_string(r) +
                  ".0</FONT>&nbsp;</TD>";
  for (int c = 1; c <= 5; ++c)
    s += "<TD ALIGN=RIGHT BGCOLOR=#330000>&nbsp;<FONT COLOR=#ffff00>" + std::to_string(r) + "." +
         std::to_string(c) + "</FONT>&nbsp;</TD>";
  return s;
}
const std::string kStatementHeader =
    "<tr bgcolor=Turquoise nowrap><th nowrap>&nbsp;H0&nbsp;</th><th nowrap>&nbsp;H1&nbsp;</th><th "
    "nowrap>&nbsp;H2&nbsp;</th><th nowrap>&nbsp;H3&nbsp;</th><th nowrap>&nbsp;H4&nbsp;</th><th "
    "nowrap>&nbsp;H5&nbsp;</th>";

// Column 5 holds the address for the link on the company name and is not a column of the report.
// Row 3 has none, so its name must come out as plain text without an anchor.
Table Surprises() {
  return {{"Company", "Symbol", "Actual", "Estimate", "Surprise", "address"},
          {"", "", "", "", "", ""},
          {"Acme Corp", "ACME", "1.20", "1.00", "20.00%", "http://site.example/q?s=ACME&t=1"},
          {"Beta Inc", "BET", "2.00", "2.50", "-20.00%", ""}};
}

// Column 3 is the one the report colours by its sign. A numbered cell begins with a digit, so the
// three kinds, plus, minus and no sign, are put in by hand.
Table Prices() {
  Table t = Numbered(5, 20);
  t[2][3] = "+1.50%";
  t[3][3] = "-2.00%";
  t[4][3] = "0.50%";
  return t;
}
// The columns fall into four kinds: left with a leading "&nbsp;" (0, 17, 18), the coloured change
// (3), centred (9, 12, 13, 16), and right with a trailing "&nbsp;" for the rest. Column 3 shows
// "+1.50%" instead of "2.3" because Prices() overwrites that cell.
std::string PricesRow2() {
  std::string s = "<TR>";
  for (int c = 0; c < 20; ++c) {
    std::string v = "2." + std::to_string(c);
    if (c == 0 || c == 17 || c == 18)
      s += "<TD ALIGN=LEFT bgcolor=WhiteSmoke nowrap>&nbsp;" + v + "</TD>";
    else if (c == 3)
      s += "<TD ALIGN=CENTER bgcolor=WhiteSmoke nowrap><FONT COLOR=blue>&nbsp;+1.50%&nbsp;</FONT></TD>";
    else if (c == 9 || c == 12 || c == 13 || c == 16)
      s += "<TD ALIGN=CENTER bgcolor=WhiteSmoke nowrap>&nbsp;" + v + "</TD>";
    else
      s += "<TD ALIGN=RIGHT bgcolor=WhiteSmoke nowrap>" + v + "&nbsp;</TD>";
  }
  return s;
}

// Rows 2 and 13 have text in column 1 alone, and the report writes such rows as section headings.
// One stands directly after the spacer and the other at the very end of the grid, so both borders
// are covered. Row 3 carries a real address, for the link on its first cell.
Table Winners() {
  Table t = Numbered(14, 6);
  for (int r : {2, 13}) t[size_t(r)] = {"", r == 2 ? "Nasdaq" : "NYSE", "", "", "", ""};
  t[3][5] = "http://site.example/q?s=W3";
  return t;
}

Table Insiders() {
  return {{"Date", "Insider", "Title", "Shares", "Price", "Type", "Held", "address"},
          {"", "", "", "", "", "", "", ""},
          {"2003-01-02", "Doe John", "Director", "1,000", "10.00", "Buy", "5,000", "http://site.example/i?id=7"}};
}
// This address starts at the root of the site, so the expected link puts SiteBase(Site::Filings)
// in front of it.
Table Filings() {
  return {{"Date", "Form", "Filing", "address"},
          {"", "", "", ""},
          {"2003-02-03", "10-Q", "Quarterly report", "/doc/acme-10q.htm"}};
}
// Column 3 does not appear in a report, and column 8 appears only in the 52-week and most active
// lists. The "x" cells would show up in the exact row comparison if the hidden column slipped in.
Table BigMovers() {
  return {{"#", "Symbol", "Company", "hidden", "Price", "Change", "%", "Volume", "Extra", "address"},
          {"", "", "", "", "", "", "", "", "", ""},
          {"1", "ACME", "Acme Corp", "x", "10.00", "+1.00", "+10%", "1,000", "9", "http://site.example/q?s=ACME"},
          {"2", "BET", "Beta Inc", "x", "5.00", "-1.00", "-5%", "500", "8", ""},
          {"3", "CEE", "Cee Ltd", "x", "1.00", "0.10", "+1%", "50", "7", "http://site.example/q?s=CEE"}};
}
// Ends with the volume, as the price lists do. The cases for lists with the extra column append
// one more cell to this text and to the header.
const std::string kBigMoversRow2 =
    "<TR><TD ALIGN=Center bgcolor=WhiteSmoke>1</TD><TD ALIGN=LEFT bgcolor=WhiteSmoke><A "
    "HREF=\"http://site.example/q?s=ACME\">ACME</a></TD><TD ALIGN=LEFT bgcolor=WhiteSmoke>Acme Corp</TD><TD "
    "ALIGN=RIGHT bgcolor=WhiteSmoke>10.00</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>+1.00</TD><TD ALIGN=RIGHT "
    "bgcolor=WhiteSmoke>+10%</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>1,000</TD>";
const std::string kBigMoversHeader =
    "<tr bgcolor=Turquoise><th>#</th><th>Symbol</th><th>Company</th><th>Price</th><th>Change</th><th>%</th><th>"
    "Volume</th>";

// The last column before the address, "OpenInt", is in the grid but not in the report: the
// expected header and row both stop at the volume.
Table Chain() {
  return {{"Symbol", "Last", "Chg", "Bid", "Ask", "Vol", "OpenInt", "address"},
          {"", "", "", "", "", "", "", ""},
          {"ACMEA", "1.00", "0.10", "0.90", "1.10", "10", "20", "https://options.example/q?s=ACMEA"}};
}
const std::string kChainHeader =
    "<tr bgcolor=Turquoise nowrap><th nowrap>Symbol</th><th nowrap>Last</th><th nowrap>Chg</th><th "
    "nowrap>Bid</th><th nowrap>Ask</th><th nowrap>Vol</th>";
const std::string kChainRow2 =
    "<TR><TD ALIGN=LEFT bgcolor=WhiteSmoke><A HREF=\"https://options.example/q?s=ACMEA\">ACMEA</a></TD><TD "
    "ALIGN=RIGHT bgcolor=WhiteSmoke>1.00</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>0.10</TD><TD ALIGN=RIGHT "
    "bgcolor=WhiteSmoke>0.90</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>1.10</TD><TD ALIGN=RIGHT "
    "bgcolor=WhiteSmoke>10</TD>";

// The coverage list has one rating instead of two, so its address stands in column 4 and not 5.
// Tests that overwrite the address have to use the matching column.
Table Ratings(bool coverage) {
  if (coverage)
    return {{"Date", "Company", "Firm", "Rating", "address"},
            {"", "", "", "", ""},
            {"Jan 2", "Acme Corp", "Broker", "Buy", "http://site.example/u?s=ACME"}};
  return {{"Date", "Company", "Firm", "From", "To", "address"},
          {"", "", "", "", "", ""},
          {"Jan 2", "Acme Corp", "Broker", "Hold", "Buy", "http://site.example/u?s=ACME"}};
}
// The opening cell tag is a parameter because the downgrades add "nowrap" to it while the other
// two lists do not. The link sits on the company in column 1, not on the first cell.
std::string RatingRow2(const std::string& open, bool coverage) {
  std::string s = "<TR>" + open + "Jan 2</TD>" + open + "<A HREF=\"http://site.example/u?s=ACME\">Acme Corp</a></TD>" +
                  open + "Broker</TD>";
  return coverage ? s + open + "Buy</TD>" : s + open + "Hold</TD>" + open + "Buy</TD>";
}

std::vector<ReportCase> ReportCases() {
  const std::string ws = "<TD ALIGN=LEFT bgcolor=WhiteSmoke>";
  const std::string wsNowrap = "<TD ALIGN=LEFT bgcolor=WhiteSmoke nowrap>";
  // In the two statements the kind of a row depends on its position alone, as the numbered cells
  // hold no titles. The balance sheet has sections at rows 2, 15 and 32 and totals at 14 and 31;
  // the income statement has totals at 4, 6 and 24 and sections at 17 and 21. The grids are long
  // enough to reach the last of these rows.
  return {
      {"BalanceSheet", "ABS", "", "", [] { return Numbered(33, 6); }, "Cache/Reports/Annual Balance Shit/ACME.htm",
       kABSHead, 33,
       {{0, kStatementHeader},
        {1, StatementOrdinary(0)},
        {2, StatementSection(2)},
        {3, StatementOrdinary(3)},
        {4, StatementOrdinary(4)},
        {14, StatementTotal(14)},
        {15, StatementSection(15)},
        {31, StatementTotal(31)},
        {32, StatementSection(32)}},
       Dated(" on ")},
      {"IncomeStatement", "AIS", "", "", [] { return Numbered(26, 6); },
       "Cache/Reports/Annual Income statement/ACME.htm", kAISHead, 26,
       {{0, kStatementHeader},
        {2, StatementOrdinary(2)},
        {4, StatementTotal(4)},
        {6, StatementTotal(6)},
        {15, StatementOrdinary(15)},
        {17, StatementSection(17)},
        {21, StatementSection(21)},
        {24, StatementTotal(24)},
        {25, StatementOrdinary(25)}},
       Dated(" on ")},
      {"Surprises", "SUP", "", "", Surprises, "Cache/Reports/Top 25 Earnings Surprises.htm",
       Head("Pellandor Report") + "Top 25 Earnings Surprises Report</h1></b><hr>", 4,
       {{0, "<tr bgcolor=Turquoise nowrap><th nowrap>Company</th><th nowrap>Symbol</th><th nowrap>Actual</th><th "
            "nowrap>Estimate</th><th nowrap>Surprise</th>"},
        {1, "<TR>" + ws + "</TD>" + ws + "</TD>" + Repeat(3, "<TD ALIGN=RIGHT bgcolor=WhiteSmoke></TD>")},
        {2, "<TR>" + ws + "<A HREF=\"http://site.example/q?s=ACME&amp;t=1\">Acme Corp</a></TD>" + ws +
                "ACME</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>1.20</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>1.00</TD><TD "
                "ALIGN=RIGHT bgcolor=WhiteSmoke>20.00%</TD>"},
        {3, "<TR>" + ws + "Beta Inc</TD>" + ws +
                "BET</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>2.00</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>2.50</TD><TD "
                "ALIGN=RIGHT bgcolor=WhiteSmoke>-20.00%</TD>"}},
       Dated(" on ")},
      {"CurrentPrices", "Current", "", "", Prices, "Cache/Reports/Current Stock Prices.htm",
       Head("Current Stock Prices Report") + "Current Stock Prices Report</h1></b><hr>", 4,
       {{0, "<tr bgcolor=Turquoise nowrap>" + [] {
               // A function called on the spot, because the table of cases needs an expression and
               // the twenty header cells take a loop.
               std::string s;
               for (int c = 0; c < 20; ++c) s += "<th nowrap>&nbsp;H" + std::to_string(c) + "&nbsp;</th>";
               return s;
             }()},
        {1, PricesRow2()}},
       Dated(" on ")},
      {"PercentageWinners", "WINLOS", "", "Percentage Winners ", Winners, "Cache/Reports/Percentage Winners .htm",
       Head("Percentage Winners  Report") + "Percentage Winners  Report</h1></b><hr>", 14,
       {{0, "<tr bgcolor=Turquoise nowrap><th nowrap>H0</th><th nowrap>H1</th><th nowrap>H2</th><th nowrap>H3</th><th "
            "nowrap>H4</th>"},
        {1, "<TR>" + ws + "</TD>" + ws + "</TD>" + Repeat(3, "<TD ALIGN=RIGHT bgcolor=WhiteSmoke></TD>")},
        {2, "<tr bgcolor=Turquoise><TD COLSPAN=6 ALIGN=CENTER><B><FONT SIZE=+1>Nasdaq</FONT></B></TD>"},
        {3, "<TR>" + ws + "<A HREF=\"http://site.example/q?s=W3\">3.0</a></TD>" + ws +
                "3.1</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>3.2</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>3.3</TD><TD "
                "ALIGN=RIGHT bgcolor=WhiteSmoke>3.4</TD>"},
        {13, "<tr bgcolor=Turquoise><TD COLSPAN=6 ALIGN=CENTER><B><FONT SIZE=+1>NYSE</FONT></B></TD>"}},
       Dated(" on ")},
      {"PercentageLosers", "WINLOS", "", "Percentage Losers ", Winners, "Cache/Reports/Percentage Losers .htm",
       Head("Percentage Losers  Report") + "Percentage Losers  Report</h1></b><hr>", 14, {}, Dated(" on ")},
      {"InsiderTrades", "IT", "", "", Insiders, "Cache/Reports/Insiders Traders/ACME.htm",
       Head("Insider Traders Report") + "Acme Corp</H1><BR><H2>Insider Traders Report</h2></b><hr>", 3,
       {{0, "<tr bgcolor=Turquoise nowrap><th nowrap>Date</th><th nowrap>Insider</th><th nowrap>Title</th><th "
            "nowrap>Shares</th><th nowrap>Price</th><th nowrap>Type</th><th nowrap>Held</th>"},
        {1, "<TR><TD ALIGN=CENTER bgcolor=WhiteSmoke>&nbsp;&nbsp;</TD>" + ws +
                "&nbsp;</TD><TD ALIGN=LEFT bgcolor=WhiteSmoke nowrap>&nbsp;&nbsp;</TD><TD ALIGN=RIGHT "
                "bgcolor=WhiteSmoke >&nbsp;&nbsp;</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke >&nbsp;&nbsp;</TD><TD "
                "ALIGN=CENTER bgcolor=WhiteSmoke>&nbsp;&nbsp;</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke >&nbsp;&nbsp;</TD>"},
        {2, "<TR><TD ALIGN=CENTER bgcolor=WhiteSmoke>&nbsp;2003-01-02&nbsp;</TD>" + ws +
                "<A HREF=\"http://site.example/i?id=7\">&nbsp;Doe John</a></TD><TD ALIGN=LEFT bgcolor=WhiteSmoke "
                "nowrap>&nbsp;Director&nbsp;</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke >&nbsp;1,000&nbsp;</TD><TD "
                "ALIGN=RIGHT bgcolor=WhiteSmoke >&nbsp;10.00&nbsp;</TD><TD ALIGN=CENTER "
                "bgcolor=WhiteSmoke>&nbsp;Buy&nbsp;</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke >&nbsp;5,000&nbsp;</TD>"}},
       Dated(" on ")},
      {"QuarterlyReports", "QR", "", "", Filings, "Cache/Reports/Quarterly Reports/ACME.htm",
       Head("Quarterly Reports") + "Acme Corp</H1><BR><H2>Quarterly Reports</h2></b><hr>", 3,
       {{0, "<tr bgcolor=Turquoise nowrap><th nowrap>&nbsp;Date&nbsp;</th><th nowrap>&nbsp;Form&nbsp;</th><th "
            "nowrap>&nbsp;Filing&nbsp;</th>"},
        {2, "<TR><TD ALIGN=LEFT bgcolor=WhiteSmoke>&nbsp;2003-02-03&nbsp;</TD><TD ALIGN=LEFT "
            "bgcolor=WhiteSmoke>&nbsp;10-Q&nbsp;</TD>" +
                ws + "<A HREF=\"" + SiteBase(Site::Filings) + "/doc/acme-10q.htm\">&nbsp;Quarterly report</a>&nbsp;</TD>"}},
       Dated(" on ")},
      {"BigMoversGain", "BR", "brPG", "", BigMovers, "Cache/Reports/Largest Percentage Gain in Price.htm",
       Head("Largest Percentage Gain in Price Report") + "Largest Percentage Gain in Price Report</h1></b><hr>", 5,
       {{0, kBigMoversHeader},
        {1, "<TR><TD ALIGN=Center bgcolor=WhiteSmoke></TD>" + ws + "</TD>" + ws + "</TD>" +
                Repeat(4, "<TD ALIGN=RIGHT bgcolor=WhiteSmoke></TD>")},
        {2, kBigMoversRow2},
        {3, "<TR><TD ALIGN=Center bgcolor=WhiteSmoke>2</TD>" + ws + "BET</TD>" + ws +
                "Beta Inc</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>5.00</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>-1.00</TD><TD "
                "ALIGN=RIGHT bgcolor=WhiteSmoke>-5%</TD><TD ALIGN=RIGHT bgcolor=WhiteSmoke>500</TD>"}},
       Undated()},
      {"BigMoversHighs", "BR", "br52-WPH", "", BigMovers, "Cache/Reports/52 Week Price Highs.htm",
       Head("52 Week Price Highs Report") + "52 Week Price Highs Report</h1></b><hr>", 5,
       {{0, kBigMoversHeader + "<th>Extra</th>"}, {2, kBigMoversRow2 + "<TD ALIGN=RIGHT bgcolor=WhiteSmoke>9</TD>"}},
       Undated()},
      {"MostActive", "BR", "brMAS", "", BigMovers, "Cache/Reports/Most Active Stocks.htm",
       Head("Most Active Stocks Report") + "Most Active Stocks Report</h1></b><hr>", 5,
       {{2, kBigMoversRow2 + "<TD ALIGN=RIGHT bgcolor=WhiteSmoke>9</TD>"}}, Dated(" on ")},
      {"Calls", "Call", "", "", Chain, "Cache/Reports/Options/ACME Calls.htm",
       Head("Calls Report") + "Acme Corp</H1><BR><H2>Calls Report</h2></b><hr>", 3,
       {{0, kChainHeader},
        {1, "<TR>" + ws + "</TD>" + Repeat(5, "<TD ALIGN=RIGHT bgcolor=WhiteSmoke></TD>")},
        {2, kChainRow2}},
       Dated(" in ")},
      {"Puts", "Put", "", "", Chain, "Cache/Reports/Options/ACME Puts.htm",
       Head("Puts Report") + "Acme Corp</H1><BR><H2>Puts Report</h2></b><hr>", 3, {{0, kChainHeader}, {2, kChainRow2}},
       Dated(" on ")},
      {"Upgrades", "Upgrade", "", "", [] { return Ratings(false); }, "Cache/Reports/Upgrades.htm",
       Head("Upgrades Report") + "Upgrades Report</b></h1><BR><hr>", 3,
       {{0, "<tr bgcolor=#6699cc nowrap><th nowrap>Date</th><th nowrap>Company</th><th nowrap>Firm</th><th "
            "nowrap>From</th><th nowrap>To</th>"},
        {1, "<TR>" + ws + "</TD>" + ws + "</TD>" + Repeat(3, ws + "</TD>")},
        {2, RatingRow2(ws, false)}},
       Dated(" on ")},
      {"Downgrades", "Downgrade", "", "", [] { return Ratings(false); }, "Cache/Reports/Downgrades.htm",
       Head("Downgrades Report") + "Downgrades Report</H1><BR><hr>", 3, {{2, RatingRow2(wsNowrap, false)}},
       Dated(" on ")},
      {"Coverage", "Coverage", "", "", [] { return Ratings(true); }, "Cache/Reports/Coverage Initiated.htm",
       Head("Coverage Initiated Report") + "Coverage Initiated Report</b></h1><BR><hr>", 3,
       {{0, "<tr bgcolor=#6699cc nowrap><th nowrap>Date</th><th nowrap>Company</th><th nowrap>Firm</th><th "
            "nowrap>Rating</th>"},
        {2, RatingRow2(ws, true)}},
       Dated(" on ")},
  };
}

class EachReport : public ReportsTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(EachReport, WritesItsPageFromTheGridAndOpensIt) {
  const ReportCase& c = GetParam();
  Sheets& s = sheet();
  Fill(c.grid());
  s.SheetName = c.sheetName;
  s.BRList = c.brList;
  // Only the winners and losers cases bring a caption. The others run with whatever caption the
  // window has, and their heads do not depend on it.
  if (*c.caption) s.SetCaption(c.caption);
  // Calls recorded before the export must not count, since the test below expects exactly one.
  shell.calls.clear();

  s.Exoprt_HTML();

  // Compares the full list of files, so a second file or one in the wrong folder fails as well as
  // a missing one.
  EXPECT_THAT(ReportFiles(), ::testing::ElementsAre(c.file));
  Page p = Split(Read(c.file));
  ASSERT_TRUE(p.wellFormed) << Read(c.file);
  EXPECT_EQ(p.head, c.head);
  EXPECT_EQ(p.rows.size(), c.rowCount);
  for (const auto& [i, line] : c.rows) {
    // Stops the test before an index past the end is used when the page has fewer rows than
    // expected; the count above is only an EXPECT and lets the test go on.
    ASSERT_LT(i, p.rows.size());
    EXPECT_EQ(p.rows[i], line) << "row line " << i;
  }
  EXPECT_EQ(p.footer, c.footer);

  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].program, "xdg-open");
  EXPECT_THAT(shell.calls[0].args, ::testing::ElementsAre(folder + "/" + c.file));
  ASSERT_FALSE(ui->pointers.empty());
  // Only the last pointer set is checked: whatever was shown during the writing, the default has
  // to be back at the end.
  EXPECT_EQ(ui->pointers.back(), ui::MousePointer::Default);
  // The grid is only read.
  EXPECT_EQ(s.FG.Rows, int(c.grid().size()));
  EXPECT_TRUE(s.FG.Redraw);
}

INSTANTIATE_TEST_SUITE_P(Reports, EachReport, ::testing::ValuesIn(ReportCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- texts and addresses from the pages ----

struct HostileCase {
  const char* name;
  const char* text;     // shown text of the link cell
  const char* address;  // its address
  // The content of the cell without its "<TD>" and "</TD>", which the test adds.
  const char* shown;    // how the cell must come out: an anchor, or plain text without one
  friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

class HostileCells : public ReportsTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileCells, ComeOutAsTextAndSafeAddresses) {
  const HostileCase& c = GetParam();
  Table t = Surprises();
  t[2][0] = c.text;
  t[2][5] = c.address;
  // The symbol cell gets the same text but has no link, so the page-wide checks at the end also
  // cover text written outside an anchor.
  t[2][1] = c.text;
  Fill(t);
  sheet().SheetName = "SUP";
  sheet().Exoprt_HTML();
  std::string page = Read("Cache/Reports/Top 25 Earnings Surprises.htm");
  Page p = Split(page);
  ASSERT_TRUE(p.wellFormed);
  ASSERT_EQ(p.rows.size(), 4u);
  // Searching backwards from position 0 can match only at the start, so this asks whether the row
  // begins with the expected cell, closing tag included.
  EXPECT_EQ(p.rows[2].rfind(std::string("<TR><TD ALIGN=LEFT bgcolor=WhiteSmoke>") + c.shown + "</TD>", 0), 0u)
      << p.rows[2];
  // An address that is turned down must leave no anchor at all; an empty one would still be a link
  // to the report itself.
  EXPECT_THAT(page, Not(HasSubstr("<A HREF=\"\"")));
  EXPECT_THAT(page, Not(HasSubstr("<script")));
  EXPECT_THAT(page, Not(HasSubstr("javascript:")));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, HostileCells,
    ::testing::Values(
        HostileCase{"Script", "<script>alert(1)</script>", "http://site.example/a",
                    "<A HREF=\"http://site.example/a\">&lt;script&gt;alert(1)&lt;/script&gt;</a>"},
        HostileCase{"QuotesAndAmpersands", "Smith & \"Sons\"", "http://site.example/q?a=1&b=2",
                    "<A HREF=\"http://site.example/q?a=1&amp;b=2\">Smith &amp; &quot;Sons&quot;</a>"},
        HostileCase{"AddressBreakingOut", "X", "http://site.example/\"><script>alert(1)</script>",
                    "<A HREF=\"http://site.example/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">X</a>"},
        HostileCase{"ScriptAddress", "X", "javascript:alert(1)", "X"},
        HostileCase{"FileAddress", "X", "file:///etc/passwd", "X"},
        HostileCase{"OtherHost", "X", "//evil.example/x", "X"},
        HostileCase{"BlankInAddress", "X", "http://site.example/a b", "X"},
        HostileCase{"PageRelative", "X", "q?s=A", "X"}),
    [](const auto& info) { return std::string(info.param.name); });

// An address relative to the site's root goes into the report after the base address of the
// site the view's page comes from, never as a bare path (the browser would make it a file).
TEST_F(ReportsTest, ASiteRelativeAddressLinksToTheSiteOfItsPage) {
  std::ofstream(folder + "/sites.ini") << "company-report = https://company.example\n"
                                          "estimates = https://estimates.example\n"
                                          "filings = https://filings.example\n"
                                          "market-lists = https://lists.example\n"
                                          "market-reports = https://reports.example\n"
                                          "options = https://options.example/chains\n";
  LoadSites(folder);
  struct Case {
    const char* sheetName;
    const char* brList;
    const char* caption;
    std::function<Table()> grid;
    // The row serves as the index in both the grid and the page. That holds because the reports
    // listed here write the spacer too; the current prices, which drop it, would need two numbers.
    size_t row, addressCol;
    const char* file;
    const char* base;
  } cases[] = {
      {"SUP", "", "", Surprises, 2, 5, "Cache/Reports/Top 25 Earnings Surprises.htm", "https://company.example"},
      {"WINLOS", "", "Percentage Winners ", Winners, 3, 5, "Cache/Reports/Percentage Winners .htm",
       "https://lists.example"},
      {"IT", "", "", Insiders, 2, 7, "Cache/Reports/Insiders Traders/ACME.htm", "https://estimates.example"},
      {"QR", "", "", Filings, 2, 3, "Cache/Reports/Quarterly Reports/ACME.htm", "https://filings.example"},
      {"BR", "brPG", "", BigMovers, 2, 9, "Cache/Reports/Largest Percentage Gain in Price.htm",
       "https://reports.example"},
      {"Upgrade", "", "", [] { return Ratings(false); }, 2, 5, "Cache/Reports/Upgrades.htm", "https://estimates.example"},
      {"Coverage", "", "", [] { return Ratings(true); }, 2, 4, "Cache/Reports/Coverage Initiated.htm",
       "https://estimates.example"},
      {"Call", "", "", Chain, 2, 7, "Cache/Reports/Options/ACME Calls.htm", "https://options.example/chains"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheetName);
    Table t = c.grid();
    t[c.row][c.addressCol] = "/q?s=A&t=1";
    Fill(t);
    sheet().SheetName = c.sheetName;
    sheet().BRList = c.brList;
    if (*c.caption) sheet().SetCaption(c.caption);
    sheet().Exoprt_HTML();
    EXPECT_THAT(Split(Read(c.file)).rows.at(c.row), HasSubstr("<A HREF=\"" + std::string(c.base) + "/q?s=A&amp;t=1\">"));
  }
  // The loaded sites outlive this test. Removing the file and loading again puts back the
  // addresses that apply without it, on which other tests rely.
  std::filesystem::remove(folder + "/sites.ini");
  LoadSites(folder);
}

TEST_F(ReportsTest, CompanyNameAndCaptionAreMarkedUpInTheHead) {
  putSlot(1, 0, "Name", "<b>Evil & \"Co\"</b>");
  Fill(Insiders());
  sheet().SheetName = "IT";
  sheet().Exoprt_HTML();
  EXPECT_EQ(Split(Read("Cache/Reports/Insiders Traders/ACME.htm")).head,
            Head("Insider Traders Report") +
                "&lt;b&gt;Evil &amp; &quot;Co&quot;&lt;/b&gt;</H1><BR><H2>Insider Traders Report</h2></b><hr>");

  Fill(Winners());
  sheet().SheetName = "WINLOS";
  sheet().SetCaption("<Winners> & \"Co\" ");
  sheet().Exoprt_HTML();
  // The caption goes into the file name as it is and is escaped only in the page. It ends with a
  // blank and the title adds " Report", which gives two blanks in the head and one before ".htm"
  // in the name.
  EXPECT_EQ(Split(Read("Cache/Reports/<Winners> & \"Co\" .htm")).head,
            Head("&lt;Winners&gt; &amp; &quot;Co&quot;  Report") + "&lt;Winners&gt; &amp; &quot;Co&quot;  Report</h1></b><hr>");
}

// ---- what writes nothing ----

// A view without a report writes nothing and tells nothing; a report whose file cannot have
// its name (made with a symbol or caption that is no file name) writes nothing either, and
// tells the user so, naming the file and why.
struct NothingCase {
  const char* name;
  const char* sheetName;
  const char* brList;
  const char* symbol;
  const char* caption;
  // The path is the plain joining of folder, symbol and ending, not a resolved path: the symbol
  // ".." gives "...htm", and an empty symbol for the calls gives " Calls.htm".
  std::string file = {};  // the file told of, under the program folder; empty: nothing told
  std::string why = {};
  friend void PrintTo(const NothingCase& c, std::ostream* os) { *os << c.name; }
};

class WritesNothing : public ReportsTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(WritesNothing, AndOpensNothing) {
  const NothingCase& c = GetParam();
  Fill(Numbered(4, 10));
  CurrentSymbol = c.symbol;
  sheet().SheetName = c.sheetName;
  sheet().BRList = c.brList;
  // Set even when it is empty, unlike in EachReport, because the empty caption is itself a case.
  sheet().SetCaption(c.caption);
  shell.calls.clear();
  ui->boxes.clear();
  sheet().Exoprt_HTML();
  EXPECT_THAT(ReportFiles(), ::testing::IsEmpty());
  // The symbol "../../../tmp/x" would lead from the balance sheet folder three levels up to
  // tmp/x.htm in the program folder, which ReportFiles() does not look at. This walk covers the
  // whole program folder and expects no files in it outside Cache.
  std::vector<std::string> outside;  // nothing beside the report folders either
  for (auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().string().find(folder + "/Cache/") != 0) outside.push_back(e.path().string());
  EXPECT_THAT(outside, ::testing::IsEmpty());
  EXPECT_TRUE(shell.calls.empty());
  // An empty file name marks the views that have no report: for them even a message box would be
  // wrong.
  if (c.file.empty()) {
    EXPECT_TRUE(ui->boxes.empty());
  } else {
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].prompt, "The file could not be written:\n" + folder + "/" + c.file + "\n" + c.why);
    EXPECT_EQ(ui->boxes[0].title, "File Not Written");
    EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Exclamation);
    EXPECT_EQ(ui->boxes[0].buttons(), ui::mb::OKOnly);
  }
  // The pointer must be back to the default on these paths too, where the export ends without a
  // file.
  ASSERT_FALSE(ui->pointers.empty());
  EXPECT_EQ(ui->pointers.back(), ui::MousePointer::Default);
}

std::string NoPartOfAName(const std::string& symbol) {
  return "The symbol \"" + symbol + "\" cannot be part of a file name.";
}

// "abs" and "BRPG" show that the sheet name and the list name are compared with their letter case.
// A name is refused for a slash, a line break or a leading dot, and when it is empty. The winners
// and losers report takes its name from the caption, so there the symbol "A/B" does no harm by
// itself and the message speaks of the caption.
INSTANTIATE_TEST_SUITE_P(
    Reports, WritesNothing,
    ::testing::Values(
        NothingCase{"Recommendations", "ER", "", "ACME", "x"},
        NothingCase{"EarningsGrowth", "EG", "", "ACME", "x"},
        NothingCase{"EarningsHistory", "EH", "", "ACME", "x"},
        NothingCase{"NoView", "", "", "ACME", "x"},
        NothingCase{"OtherLetterCase", "abs", "", "ACME", "x"},
        NothingCase{"UnknownBigMoversList", "BR", "brXX", "ACME", "x"},
        NothingCase{"BigMoversListLetterCase", "BR", "BRPG", "ACME", "x"},
        NothingCase{"SymbolClimbingUp", "ABS", "", "../../../tmp/x", "x",
                    "Cache/Reports/Annual Balance Shit/../../../tmp/x.htm", NoPartOfAName("../../../tmp/x")},
        NothingCase{"SymbolWithSlash", "IT", "", "A/B", "x", "Cache/Reports/Insiders Traders/A/B.htm",
                    NoPartOfAName("A/B")},
        NothingCase{"ShareClassWithSlash", "Call", "", "BRK/B", "x", "Cache/Reports/Options/BRK/B Calls.htm",
                    NoPartOfAName("BRK/B")},
        NothingCase{"SymbolOfDots", "QR", "", "..", "x", "Cache/Reports/Quarterly Reports/...htm", NoPartOfAName("..")},
        NothingCase{"HiddenFileSymbol", "AIS", "", ".profile", "x",
                    "Cache/Reports/Annual Income statement/.profile.htm", NoPartOfAName(".profile")},
        NothingCase{"EmptySymbol", "Call", "", "", "x", "Cache/Reports/Options/ Calls.htm",
                    "No stock symbol is chosen to name the file."},
        NothingCase{"SymbolWithNewLine", "Put", "", "A\nB", "x", "Cache/Reports/Options/A\nB Puts.htm",
                    NoPartOfAName("A\nB")},
        NothingCase{"CaptionWithSlash", "WINLOS", "", "A/B", "Pellandor do not have additional information for A/B",
                    "Cache/Reports/Pellandor do not have additional information for A/B.htm",
                    "The window's caption \"Pellandor do not have additional information for A/B\" cannot be part "
                    "of a file name."},
        NothingCase{"EmptyCaption", "WINLOS", "", "ACME", "", "Cache/Reports/.htm",
                    "The window's caption, which names the file, is empty."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the company name ----

struct NameCase {
  const char* name;
  // The name "-" means that no name is stored for the slot at all, while an empty text stores an
  // empty name. Both must fall back to the symbol.
  std::vector<std::tuple<int, int, std::string, std::string>> slots;  // set, slot, symbol, name
  const char* symbol;
  const char* expected;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

// Built on ProgramFixture directly, so the ACME slot that ReportsTest stores is not there to match
// by accident.
class CompanyNames : public ProgramFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CompanyNames, IsTheNameOfTheLastMatchingSlot) {
  const NameCase& c = GetParam();
  for (const auto& [set, slot, symbol, name] : c.slots) {
    putSlot(set, slot, "Symbol", symbol);
    if (name != "-") putSlot(set, slot, "Name", name);
  }
  EXPECT_EQ(reports::CompanyNameOf(c.symbol), c.expected);
}

// A later set outranks an earlier one whatever the slot number: set 3, slot 0 wins over set 1,
// slot 3. The last match decides even when it has no name, and the result is then the symbol, not
// the earlier name. A stored symbol that merely begins with the one asked for also matches, so
// "AB" gives "Abc Corp" when ABC comes later.
INSTANTIATE_TEST_SUITE_P(
    Reports, CompanyNames,
    ::testing::Values(
        NameCase{"Stored", {{1, 0, "ACME", "Acme Corp"}}, "ACME", "Acme Corp"},
        NameCase{"NoNameStored", {{1, 0, "ACME", "-"}}, "ACME", "ACME"},
        NameCase{"EmptyName", {{1, 0, "ACME", ""}}, "ACME", "ACME"},
        NameCase{"NoSlot", {{1, 0, "BETA", "Beta Inc"}}, "ACME", "ACME"},
        NameCase{"LaterSlotWins", {{1, 3, "ACME", "First"}, {3, 0, "ACME", "Later"}}, "ACME", "Later"},
        NameCase{"LaterSlotWithoutName", {{1, 3, "ACME", "First"}, {2, 0, "ACME", "-"}}, "ACME", "ACME"},
        NameCase{"BeginningOfALongerSymbol", {{1, 0, "AB", "Ab Inc"}, {2, 0, "ABC", "Abc Corp"}}, "AB", "Abc Corp"},
        NameCase{"LetterCase", {{1, 0, "acme", "Lower"}}, "ACME", "ACME"},
        NameCase{"SymbolOfOneCharacter", {{1, 0, "A", "One Letter"}}, "A", "One Letter"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the grid as shown ----

TEST_F(ReportsTest, SortedRowsKeepTheirOwnAddresses) {
  Table t = Surprises();
  t[3][0] = "Zeta Ltd";
  t[3][5] = "http://site.example/q?s=ZETA";
  Fill(t);
  ui::Grid& g = sheet().FG;
  // The key column has to be chosen before Sort is set, since setting Sort orders the rows at
  // once. Descending by company gives Zeta, Acme and then the empty spacer, while the header stays
  // on top.
  g.Col = 0;
  g.ColSel = 0;
  g.Sort = ui::flex::SortGenericDescending;
  sheet().SheetName = "SUP";
  sheet().Exoprt_HTML();
  Page p = Split(Read("Cache/Reports/Top 25 Earnings Surprises.htm"));
  ASSERT_EQ(p.rows.size(), 4u);
  // The address is one more cell of the row, so it moves along with the row. A link taken by the
  // old row number would point Zeta at Acme's page.
  EXPECT_THAT(p.rows[1], HasSubstr("<A HREF=\"http://site.example/q?s=ZETA\">Zeta Ltd</a>"));
  EXPECT_THAT(p.rows[2], HasSubstr("<A HREF=\"http://site.example/q?s=ACME&amp;t=1\">Acme Corp</a>"));
  EXPECT_EQ(p.rows[3].rfind("<TR><TD ALIGN=LEFT bgcolor=WhiteSmoke></TD>", 0), 0u);  // the spacer, wherever it stands
}

TEST_F(ReportsTest, MovedColumnsAreWrittenAtTheirNewPlace) {
  Table t = Prices();
  t[2][4] = "-7";
  Fill(t);
  // Column 4 moves to place 3 and the old column 3 shifts to place 4. The format belongs to the
  // place and not to the data: "-7" is now centred and red, and "+1.50%" is written as a plain
  // right-aligned cell.
  sheet().FG.ColPosition(4) = 3;  // the volume column dragged onto the change in percent
  sheet().SheetName = "Current";
  sheet().Exoprt_HTML();
  Page p = Split(Read("Cache/Reports/Current Stock Prices.htm"));
  ASSERT_EQ(p.rows.size(), 4u);
  EXPECT_THAT(p.rows[0], HasSubstr("<th nowrap>&nbsp;H2&nbsp;</th><th nowrap>&nbsp;H4&nbsp;</th><th nowrap>&nbsp;H3"));
  EXPECT_THAT(p.rows[1], HasSubstr("<FONT COLOR=red>&nbsp;-7&nbsp;</FONT>"));
  EXPECT_THAT(p.rows[1], HasSubstr("<TD ALIGN=RIGHT bgcolor=WhiteSmoke nowrap>+1.50%&nbsp;</TD>"));
  EXPECT_THAT(p.rows[2], HasSubstr("<FONT COLOR=black>"));  // "3.4" begins with a digit
}

TEST_F(ReportsTest, ChangeColourFollowsTheFirstCharacter) {
  Table t = Prices();
  // Adds a sixth grid row whose change is empty, to test a text that has no first character. It
  // comes out black, like a text that begins with a digit.
  t.push_back(t[4]);
  t.back()[3] = "";
  Fill(t);
  sheet().SheetName = "Current";
  sheet().Exoprt_HTML();
  Page p = Split(Read("Cache/Reports/Current Stock Prices.htm"));
  // Six grid rows less the spacer, which this report skips; the loop below adds 1 to pass over the
  // header.
  ASSERT_EQ(p.rows.size(), 5u);
  const char* colours[] = {"blue", "red", "black", "black"};
  const char* texts[] = {"+1.50%", "-2.00%", "0.50%", ""};
  for (int i = 0; i < 4; ++i)
    EXPECT_THAT(p.rows[size_t(i + 1)], HasSubstr(std::string("<FONT COLOR=") + colours[i] + ">&nbsp;" + texts[i] +
                                                  "&nbsp;</FONT>"));
}

// ---- small grids, the message grid, a second report ----

TEST_F(ReportsTest, GridsWithFewRows) {
  // The header row alone; a big-movers grid of two rows gives the header row and the spacer.
  Fill({{"Company", "Symbol", "A", "B", "C", "address"}});
  sheet().SheetName = "SUP";
  sheet().Exoprt_HTML();
  EXPECT_EQ(Split(Read("Cache/Reports/Top 25 Earnings Surprises.htm")).rows.size(), 1u);

  Table t = BigMovers();
  // Keeps the header and the spacer. The big-movers report writes the spacer as a row of empty
  // cells, so two rows are expected, unlike in the current prices below.
  t.resize(2);
  Fill(t);
  sheet().SheetName = "BR";
  sheet().BRList = "brPL";
  sheet().Exoprt_HTML();
  EXPECT_THAT(Split(Read("Cache/Reports/Largest Percentage Loss in Price.htm")).rows,
              ::testing::ElementsAre(kBigMoversHeader, "<TR><TD ALIGN=Center bgcolor=WhiteSmoke></TD><TD ALIGN=LEFT "
                                                       "bgcolor=WhiteSmoke></TD><TD ALIGN=LEFT bgcolor=WhiteSmoke></TD>" +
                                                           Repeat(4, "<TD ALIGN=RIGHT bgcolor=WhiteSmoke></TD>")));

  // Current prices without any quote: the header row only.
  Fill(Numbered(2, 20));
  // The grid has two rows and this report skips the second, so the header is left.
  sheet().SheetName = "Current";
  sheet().Exoprt_HTML();
  EXPECT_EQ(Split(Read("Cache/Reports/Current Stock Prices.htm")).rows.size(), 1u);
}

TEST_F(ReportsTest, AFailedViewsMessageIsWrittenAsTheGridHoldsIt) {
  Fill(Ratings(false));
  sheet().CleanFG("Pellandor do not have additional information for Upgardes");
  sheet().SheetName = "Upgrade";
  sheet().Exoprt_HTML();
  Page p = Split(Read("Cache/Reports/Upgrades.htm"));
  // CleanFG leaves a grid of 20 rows with the message in its first cell. The report has no special
  // form for this: the message lands in the first header cell and the other rows are written
  // blank, which is why rows 5 and 19 are equal.
  ASSERT_EQ(p.rows.size(), 20u);
  EXPECT_THAT(p.rows[0], HasSubstr("<th nowrap>Pellandor do not have additional information for Upgardes</th><th "
                                   "nowrap></th>"));
  EXPECT_EQ(p.rows[5], p.rows[19]);
}

TEST_F(ReportsTest, ASecondReportReplacesTheFirst) {
  Fill(Filings());
  sheet().SheetName = "QR";
  sheet().Exoprt_HTML();
  Table t = Filings();
  t[2][1] = "10-K";
  Fill(t);
  sheet().Exoprt_HTML();
  EXPECT_THAT(ReportFiles(), ::testing::ElementsAre("Cache/Reports/Quarterly Reports/ACME.htm"));
  EXPECT_THAT(Read("Cache/Reports/Quarterly Reports/ACME.htm"), HasSubstr("10-K"));
  // Finding "10-K" alone would also hold if the second page had been appended to the first; the
  // absence of "10-Q" shows that the old content is gone.
  EXPECT_THAT(Read("Cache/Reports/Quarterly Reports/ACME.htm"), Not(HasSubstr("10-Q")));
  EXPECT_EQ(shell.calls.size(), 2u);
}

TEST_F(ReportsTest, TheFileNameSymbolPassesThroughTheScratchBox) {
  Fill(Chain());
  // A dot inside a symbol is accepted in a file name, in contrast to the leading dot of
  // ".profile".
  CurrentSymbol = "BRK.B";
  sheet().SheetName = "Put";
  sheet().Exoprt_HTML();
  // The export leaves the symbol in this text box of the window, so its content changes with each
  // export that names its file by the symbol.
  EXPECT_EQ(sheet().RegText.Text.get(), "BRK.B");
  EXPECT_THAT(ReportFiles(), ::testing::ElementsAre("Cache/Reports/Options/BRK.B Puts.htm"));
  EXPECT_EQ(sheet().CompanyName, "BRK.B");  // no slot holds it
}

TEST_F(ReportsTest, AReportThatCannotBeWrittenIsNotOpenedAndIsTold) {
  std::filesystem::remove_all(folder + "/Cache/Reports/Options");
  Fill(Chain());
  sheet().SheetName = "Call";
  shell.calls.clear();
  sheet().Exoprt_HTML();
  // The export must not make the folder anew; it reports the failure in one box that names the
  // full path, and the browser is not started.
  EXPECT_FALSE(platform::files::Exists(folder + "/Cache/Reports/Options"));
  EXPECT_THAT(ReportFiles(), ::testing::IsEmpty());
  EXPECT_TRUE(shell.calls.empty());
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_THAT(ui->boxes[0].prompt, HasSubstr(folder + "/Cache/Reports/Options/ACME Calls.htm"));
  EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Exclamation);
  ASSERT_FALSE(ui->pointers.empty());
  EXPECT_EQ(ui->pointers.back(), ui::MousePointer::Default);
}

TEST_F(ReportsTest, TheReportsMenuWritesTheViewShown) {
  Fill(Surprises());
  sheet().SheetName = "SUP";
  // Goes through the menu entry and not through Exoprt_HTML directly, and must lead to the same
  // file and one opening.
  sheet().mnuRpt(0).Choose();
  EXPECT_THAT(ReportFiles(), ::testing::ElementsAre("Cache/Reports/Top 25 Earnings Surprises.htm"));
  ASSERT_EQ(shell.calls.size(), 1u);
}

}  // namespace
