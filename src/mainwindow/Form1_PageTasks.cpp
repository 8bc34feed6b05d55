// The page download tasks of the update run: pages kept byte for byte in the cache's
// data-sheet folder, where the data sheet reads their tables later.
//
// Two families. The per-stock tasks fetch one page for every symbol of AllSymbols (annual
// balance sheet and income statement, earnings estimates, quarterly reports, insider trades,
// option chains); the market-wide tasks fetch one page each (earnings surprises, winners,
// losers, the big-movers reports, upgrades and downgrades). Each family is one procedure
// driven by the rows below.
//
// What a failure does:
//   - a per-stock task goes on with the next symbol after a failure listed in its row, and
//     after an HTTP error status (the host did answer; the page of the last run stays, since
//     the transfer control never hands back an error page as a body);
//   - every other failure ends the task: a network failure (no connection, time-out, reset,
//     cancel), a fetch while no transfer control is bound (after Stop), a page file that
//     cannot be written (a symbol that cannot be one file-name component makes the file's
//     path empty, which every write refuses). The symbols after it keep their pages. A
//     per-stock page goes to disk while the next symbol's page is fetched, so a write that
//     fails there ends the task at the next symbol, whose page is not written either.
//   - a market-wide task ends silently on any failure; its former page stays. Its page goes
//     to disk on the cache writer while the window runs, and the task ends with it written.
//   - a page under 1000 bytes counts as a failed download but ends nothing: it is not written,
//     the former page stays, and a per-stock task goes on with the next symbol.
// While a per-stock task handles a symbol's page, the next symbol's page is already being
// fetched; whatever ends the task drops that fetch.
// No task shows a message; the transfer states show in Panel1(6) meanwhile.
#include <array>
#include <exception>

#include "mainwindow/Form1.h"
#include "settings/Globals.h"
#include "update/CacheFiles.h"
#include "update/Sites.h"

namespace {

// ---- failures ----------------------------------------------------------------------------------

// Conditions of the page steps, as the page table reader numbers them.
constexpr int kFileNotFound = 53;
constexpr int kBadTableFormat = 3274;
// A page file that cannot be created or written (the number of a path or file access error).
constexpr int kFileAccess = 75;

struct StepFailure {
  int number;        // a condition above, or an InetError code
  int httpStatus;    // the server's status for platform::kInetHttpStatus, else 0
};

// Fetches through the bound transfer control; a fetch with none bound fails.
std::vector<uint8_t> Fetch(Form1& w, const std::string& url) {
  if (!w.ActiveInet) throw StepFailure{platform::kInetNotBound, 0};
  try {
    return w.ActiveInet->OpenURL(url);
  } catch (const platform::InetError& e) {
    throw StepFailure{e.code, e.httpStatus};
  }
}

// ---- the per-stock family ----------------------------------------------------------------------

// L of an address: the symbol's first character in lower case (a character of several
// bytes as it is).
std::string FirstLetter(const std::string& S) {
  if (S.empty()) return {};
  std::size_t n = 1;
  while (n < S.size() && (static_cast<unsigned char>(S[n]) & 0xC0) == 0x80) ++n;
  std::string L = S.substr(0, n);
  if (L[0] >= 'A' && L[0] <= 'Z') L[0] = static_cast<char>(L[0] - 'A' + 'a');
  return L;
}

// Every symbol goes into an address percent-encoded, as a query value or a path segment.
std::string Q(const std::string& S) { return UrlEncodeQueryValue(S); }
std::string P(const std::string& S) { return UrlEncodePathSegment(S); }

std::string BalanceSheetUrl(const std::string& S) {
  return SiteBase(Site::CompanyReport) + "/cgi-bin/JMFR/FreeReport?ref=DEF&ticker=" + Q(S) + "&hist=2";
}
std::string IncomeStatementUrl(const std::string& S) {
  return SiteBase(Site::CompanyReport) + "/cgi-bin/JMFR/FreeReport?ref=DEF&ticker=" + Q(S) + "&hist=1";
}
std::string EstimatesUrl(const std::string& S) {
  return SiteBase(Site::Estimates) + "/z/a/" + P(FirstLetter(S)) + "/" + P(S) + ".html";
}
std::string QuarterlyReportsUrl(const std::string& S) {
  return SiteBase(Site::Filings) + "/brand/yahoo/search/?sym=" + Q(S);
}
std::string InsiderTradesUrl(const std::string& S) {
  return SiteBase(Site::Estimates) + "/t/" + P(FirstLetter(S)) + "/" + P(S) + ".html";
}
std::string OptionChainUrl(const std::string& S) {
  return OptionsSite() + "cgi-bin/cboeopt.exe?ticker=" + Q(S) + "&ALL=1";
}

struct StockPageRow {
  std::string (*address)(const std::string& S);
  std::string (*file)(std::string_view S);  // the page file's name under the data-sheet folder
  const char* caption;                      // the caption text after the symbol
  std::array<int, 2> goesOn;                // conditions that count the symbol as done (0: none)
};

// The annual reports' caption texts come from the run; the rows hold the same texts.
const StockPageRow kBalanceSheet{BalanceSheetUrl, cache::BalanceSheetPage, "   Updating Annual Balance Sheet...",
                                 {kFileNotFound, kBadTableFormat}};
const StockPageRow kIncomeStatement{IncomeStatementUrl, cache::IncomeStatementPage,
                                    "   Updating Annual Income Statement...", {kFileNotFound, kBadTableFormat}};
const StockPageRow kEstimates{EstimatesUrl, cache::EstimatesPage, " Earnings Estimates & Recommendations",
                              {kBadTableFormat, 0}};
const StockPageRow kQuarterlyReports{QuarterlyReportsUrl, cache::QuarterlyReportsPage, " Quarterly Report. ",
                                     {kBadTableFormat, 0}};
const StockPageRow kInsiderTrades{InsiderTradesUrl, cache::InsiderTradesPage, " Insider Trades", {0, 0}};
const StockPageRow kOptionChains{OptionChainUrl, cache::OptionChainPage, " Call/Put Options", {kBadTableFormat, 0}};

bool GoesOnWithNextSymbol(const StockPageRow& row, const StepFailure& f) {
  if (f.number == platform::kInetHttpStatus) return true;
  for (int n : row.goesOn)
    if (n != 0 && n == f.number) return true;
  return false;
}

// One page for every symbol of AllSymbols, until Stop, the list's end or a failure that
// ends the task. `caption` is the text after the symbol in the window caption.
void FetchStockPages(Form1& w, const StockPageRow& row, const std::string& caption) {
  w.Panel1(6).Caption = "";
  w.Cancel = 0;
  const std::size_t n = AllSymbols.size();  // the list as the task starts
  // Each page goes to disk while the next one is fetched; the task ends with all written.
  cache::PageWriter& writer = cache::PageWriter::Shared();
  cache::WritesFinished written;
  try {
    for (std::size_t a = 0; a < n && w.Cancel != -1; ++a) {
      // A page that could not be written ends the task as it would have at once.
      if (writer.Failed()) break;
      // A run nested in this one (Update Selected) may have narrowed the list meanwhile;
      // an item no longer there ends the task.
      if (a >= AllSymbols.size()) break;
      const std::string S = AllSymbols[a];
      w.RegText.Text = S;
      const std::string file = row.file(S);
      w.SetCaption(w.Capt + "    Getting " + S + caption);
      const std::string url = row.address(S);
      if (w.Cancel == -1) break;
      try {
        std::vector<uint8_t> page = Fetch(w, url);
        if (!writer.Queue(cache::DataSheetFile(w.Path, file), std::move(page))) throw StepFailure{kFileAccess, 0};
        // The page before is on disk now: after a failed write no page is asked for ahead.
        if (!writer.Failed() && a + 1 < n && a + 1 < AllSymbols.size())
          w.FetchAhead(row.address(AllSymbols[a + 1]));
        ui::DoEvents();
      } catch (const StepFailure& f) {
        if (!GoesOnWithNextSymbol(row, f)) throw;
      }
    }
  } catch (const StepFailure&) {
    // ends the task; the symbols not reached keep their pages
  } catch (const std::exception&) {
    // anything else the steps raise ends the task the same way
  }
  w.Inet1.DropAhead();
}

// ---- the market-wide family --------------------------------------------------------------------

struct MarketPage {
  std::string address;
  std::string file;
  std::string caption;    // the caption text after Capt
  bool startsAfresh;      // empties Panel1(6) and clears Cancel instead of ending after Stop
};

void FetchMarketPage(Form1& w, const MarketPage& page) {
  if (page.startsAfresh) {
    w.Panel1(6).Caption = "";
    w.Cancel = 0;
  } else if (w.Cancel == -1) {
    return;
  }
  try {
    w.SetCaption(w.Capt + page.caption);
    std::vector<uint8_t> bytes = Fetch(w, page.address);
    // The page goes to disk on the cache writer while the window runs; the task ends with it
    // written (or not: the former page stays).
    cache::WritesFinished written;
    cache::PageWriter::Shared().Queue(cache::DataSheetFile(w.Path, page.file), std::move(bytes));
    ui::DoEvents();
  } catch (const StepFailure&) {
    // ends silently; the former page stays when the fetch failed
  } catch (const std::exception&) {
  }
}

}  // namespace

// ---- tasks 3 to 8 ------------------------------------------------------------------------------

void Form1::UpdateAnnualReport(const std::string& kind, const std::string& text) {
  const StockPageRow* row = kind == "ABS" ? &kBalanceSheet : kind == "AIS" ? &kIncomeStatement : nullptr;
  if (row) FetchStockPages(*this, *row, text);
  Panel1(6).Caption = "Finished Updating";
  SetCaption(Capt);
}

void Form1::UpdateEE() { FetchStockPages(*this, kEstimates, kEstimates.caption); }
void Form1::UpdateQR() { FetchStockPages(*this, kQuarterlyReports, kQuarterlyReports.caption); }
void Form1::UpdateIT() { FetchStockPages(*this, kInsiderTrades, kInsiderTrades.caption); }
void Form1::UpdateOptions() { FetchStockPages(*this, kOptionChains, kOptionChains.caption); }

// ---- tasks 9 to 20 -----------------------------------------------------------------------------

void Form1::UpdateSurp() {
  FetchMarketPage(*this, {SiteBase(Site::CompanyReport) + "/cgi-bin/25_surp", cache::SurprisesPage,
                          "   Updating Top 25 Daily Earnings Surprises", false});
}

void Form1::UpdateWinners() {
  FetchMarketPage(*this, {SiteBase(Site::MarketLists) + "/dljd/mwwinners.htm", cache::WinnersPage,
                          "   Updating Top Winners", false});
}

void Form1::UpdateLosser() {
  FetchMarketPage(*this, {SiteBase(Site::MarketLists) + "/dljd/mwlosers.htm", cache::LosersPage,
                          "   Updating Lossers", false});
}

// Always the NASDAQ list: the options dialog's exchange choice does not reach the request,
// and the market-reports site's names of the other lists are not known to the program.
void Form1::UpdateBigReports(const std::string& Action, const std::string& OutPut, const std::string& Caption) {
  FetchMarketPage(*this, {SiteBase(Site::MarketReports) + "/reports/" + Action + ".asp?exch=nasdaq&start=1",
                          cache::BigMoversPage(OutPut), "   Updating " + Caption, false});
}

void Form1::UpdateUpDown() {
  FetchMarketPage(*this, {SiteBase(Site::Estimates) + "/c/u.html", cache::UpDownPage,
                          "    Getting Upgrades/Downgrades", true});
}
