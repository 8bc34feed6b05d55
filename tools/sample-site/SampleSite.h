// The sample site: made-up market data and the pages built from it. main.cpp serves them.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

// ---- made-up market data (Market.cpp) ----------------------------------------------------

uint64_t Hash(std::string_view text, uint64_t salt = 0);

// A small deterministic generator (splitmix64).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  double Uniform();                 // [0, 1)
  double Between(double lo, double hi);
  int Int(int lo, int hi);          // lo..hi, both included
  bool Chance(double p) { return Uniform() < p; }
  template <class T>
  const T& Pick(const std::vector<T>& v) { return v[static_cast<std::size_t>(Int(0, static_cast<int>(v.size()) - 1))]; }

 private:
  uint64_t state_;
};

struct Company {
  std::string symbol;
  std::string name;
  std::string industry;
  std::string sector;
  std::string exchange;  // "NASDAQ", "NYSE" or "AMEX"
  bool fractions = false;  // quoted in sixteenths, as some of the site's older feeds do
  double price = 0;        // the day's reference price
  double prevClose = 0;
  double eps = 0;          // trailing twelve months
  double dividend = 0;     // per share and year
  double sharesMillions = 0;
  double revenueMillions = 0;
  double recommendation = 3;  // 1 strong buy .. 5 sell
  long long averageVolume = 0;
  double growth = 1;       // yearly growth of the statements
};

// The same company for the same symbol, in every run.
Company CompanyOf(const std::string& symbol);

struct Quote {
  double last, change, percent, open, prevClose, high, low, bid, ask, yearHigh, yearLow;
  long long volume;
  int lastSize;
};

// The quote after `step` earlier fetches: the price moves a little with every step.
Quote QuoteOf(const Company& c, int step);

// Tickers the market-wide lists pick from.
const std::vector<std::string>& SymbolPool();

// Number texts.
std::string Fixed(double v, int decimals);               // "1234.50"
std::string Grouped(double v, int decimals);             // "1,234.50"
std::string Thousands(long long v);                      // "1,234,500"
std::string PriceText(double v, bool fractions);         // "45 3/8" or "45.38"
std::string ChangeText(double v, bool fractions);        // "+1 1/4", "-3/8", "+0.75", "0"
std::string PercentText(double v);                       // "+2.83%"

// Dates relative to a moment (local time).
std::string DateText(std::time_t t, const char* format);  // strftime
std::time_t DaysBefore(std::time_t t, int days);

// ---- pages (Pages.cpp) ---------------------------------------------------------------------

// What a page builder is given.
struct PageRequest {
  std::string root;     // "http://host:port", as the client addressed the server
  std::string symbol;   // the symbol asked for, decoded
  std::map<std::string, std::string> query;  // decoded query keys
  int step = 0;         // how often this page was served before (0 with --steady)
  std::time_t now = 0;  // the moment the page describes
  std::string path;     // the address asked for: path and query
};

// A symbol the sites know nothing of: "NOSUCH", an empty one or one longer than ten
// characters. Their pages hold no table and none of the marker texts.
bool IsUnknownSymbol(const std::string& symbol);
std::string UnknownSymbolPage(const PageRequest& r, const std::string& siteTitle);

// Pages the program fetches and reads.
std::string QuotePage(const PageRequest& r);            // tables 5 and 6
std::string NewsQuotePage(const PageRequest& r);        // "Recent News" section
std::string AnalystsReportPage(const PageRequest& r);   // "Current Average Recommendation"
std::string BalanceSheetPage(const PageRequest& r);     // table 0
std::string IncomeStatementPage(const PageRequest& r);  // table 0
std::string SurprisesPage(const PageRequest& r);        // table 0
std::string EstimatesPage(const PageRequest& r);        // tables 3, 7, 8
std::string InsiderTradesPage(const PageRequest& r);    // table 2
std::string QuarterlyReportsPage(const PageRequest& r); // table 3
std::string OptionChainPage(const PageRequest& r);      // table 4
std::string WinnersLosersPage(const PageRequest& r, bool winners);  // tables 2, 3 and 4
std::string BigMoversPage(const PageRequest& r, const std::string& list);  // table 2
std::string RatingChangesPage(const PageRequest& r);    // tables 4, 6 and 8
std::string ScreenPage(const PageRequest& r);           // table 2

// The big-movers lists by the name in their path ("price-gain", ...).
bool IsBigMoversList(const std::string& list);

// A page for the user's browser: a title and a few lines of text naming what was asked.
std::string BrowserPage(const PageRequest& r, const std::string& title,
                        const std::vector<std::string>& lines);
std::string HomePage(const PageRequest& r);
std::string IndexPage(const PageRequest& r);

// Small pages for the misbehaviours.
std::string ErrorPage(int status, const std::string& what);
std::string ShortPage();

// HTML text.
std::string Esc(std::string_view text);
std::string PathEscape(std::string_view text);

}  // namespace sample
