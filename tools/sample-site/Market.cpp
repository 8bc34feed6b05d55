// Made-up companies and prices. Everything about a symbol follows from its text alone, so
// every run of the site tells the same story; only the step (how often a page was served)
// moves the prices.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SampleSite.h"

namespace sample {

// The salt gives one text many separate values: CompanyOf takes salt 1, QuoteOf salt 2 for the day
// and 1000 plus the step for a request. Changing a constant here changes the companies, prices and
// picked lists of the whole site.
uint64_t Hash(std::string_view text, uint64_t salt) {
  uint64_t h = 1469598103934665603ull ^ (salt * 0x9E3779B97F4A7C15ull);
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Finish like splitmix64 so that near texts land far apart.
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}

// The state moves on by a fixed odd step, so it passes through every 64-bit value before it
// repeats; the shifts and products only scramble what is handed out.
uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits over 2 to the 53rd: exact in a double, from 0 up to but not including 1.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

double Rng::Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

// Both ends can come up. An empty or reversed range returns lo without moving the generator on.
int Rng::Int(int lo, int hi) {
  if (hi <= lo) return lo;
  return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
}

namespace {

const std::vector<std::string> kNameStart = {
    "Alder", "Brixton", "Calloway", "Dunmore", "Everly", "Fenwick", "Garrow", "Halvern",
    "Ivory Bay", "Juniper", "Kestrel", "Larkspur", "Marlowe", "Northgate", "Oakhurst",
    "Pembrook", "Quillon", "Redfern", "Silverline", "Thornbury", "Upland", "Valemont",
    "Westmarch", "Yarrow", "Zephyr", "Cobalt Ridge", "Harbor Point", "Stonebridge"};
const std::vector<std::string> kNameMiddle = {
    "Systems", "Holdings", "Industries", "Labs", "Networks", "Foods", "Energy", "Devices",
    "Software", "Pharmaceuticals", "Materials", "Financial", "Logistics", "Retail",
    "Semiconductor", "Media", "Motors", "Biotech", "Instruments", "Communications"};
const std::vector<std::string> kNameEnd = {"Inc", "Corp", "Ltd", "Group", "Co", "Inc"};

struct Industry {
  std::string name, sector;
};
const std::vector<Industry> kIndustries = {
    {"Software", "Technology"},          {"Semiconductors", "Technology"},
    {"Computer Hardware", "Technology"}, {"Networking Equipment", "Technology"},
    {"Internet Services", "Technology"}, {"Biotechnology", "Health Care"},
    {"Drug Manufacturers", "Health Care"}, {"Medical Devices", "Health Care"},
    {"Regional Banks", "Financial"},     {"Insurance", "Financial"},
    {"Asset Management", "Financial"},   {"Oil & Gas Drilling", "Energy"},
    {"Electric Utilities", "Utilities"}, {"Specialty Retail", "Consumer Cyclical"},
    {"Restaurants", "Consumer Cyclical"}, {"Auto Parts", "Consumer Cyclical"},
    {"Packaged Foods", "Consumer Staples"}, {"Beverages", "Consumer Staples"},
    {"Trucking", "Transportation"},      {"Airlines", "Transportation"},
    {"Chemicals", "Basic Materials"},    {"Steel & Iron", "Basic Materials"},
    {"Broadcasting", "Communication"},   {"Wire & Cable Products", "Capital Goods"}};

// 12.375 is 198 sixteenths: whole 12, rest 6/16, halved once to 3/8, giving "12 3/8". A value of
// 5.99 rounds to 96 sixteenths and comes out as "6".
std::string Fraction16(double v) {
  // v >= 0, to the nearest sixteenth, reduced.
  long long sixteenths = std::llround(v * 16.0);
  long long whole = sixteenths / 16;
  int num = static_cast<int>(sixteenths % 16), den = 16;
  while (num != 0 && num % 2 == 0) {
    num /= 2;
    den /= 2;
  }
  std::string out;
  if (num == 0) return std::to_string(whole);
  if (whole != 0) out = std::to_string(whole) + " ";
  return out + std::to_string(num) + "/" + std::to_string(den);
}

double RoundTo(double v, bool fractions) {
  return fractions ? std::round(v * 16.0) / 16.0 : std::round(v * 100.0) / 100.0;
}

}  // namespace

// Each draw moves the one generator on, so adding, removing or moving a draw changes the fields
// filled after it for every symbol.
Company CompanyOf(const std::string& symbol) {
  Rng rng(Hash(symbol, 1));
  Company c;
  c.symbol = symbol;
  c.name = rng.Pick(kNameStart) + " " + rng.Pick(kNameMiddle) + " " + rng.Pick(kNameEnd);
  const Industry& ind = rng.Pick(kIndustries);
  c.industry = ind.name;
  c.sector = ind.sector;
  int ex = rng.Int(0, 9);
  c.exchange = ex < 5 ? "NASDAQ" : ex < 9 ? "NYSE" : "AMEX";
  c.fractions = rng.Int(0, 2) == 0;
  // Drawn evenly on a log scale, so a price is as likely between 5 and 10 as between 100 and 200.
  c.price = RoundTo(std::exp(rng.Between(std::log(4.0), std::log(220.0))), c.fractions);
  c.prevClose = RoundTo(c.price * (1.0 + rng.Between(-0.02, 0.02)), c.fractions);
  double pe = rng.Between(8, 45);
  c.eps = rng.Chance(0.1) ? -rng.Between(0.05, 1.5) : c.price / pe;
  c.dividend = rng.Chance(0.4) ? c.price * rng.Between(0.005, 0.04) : 0.0;
  c.sharesMillions = std::round(rng.Between(20, 3000));
  c.revenueMillions = std::round(c.price * c.sharesMillions / rng.Between(0.8, 6.0));
  c.recommendation = std::round(rng.Between(1.2, 4.6) * 100.0) / 100.0;
  c.averageVolume = static_cast<long long>(rng.Between(0.002, 0.02) * c.sharesMillions * 1e6);
  // Whole hundreds, rounded down, but at least 10000 shares: 1234567 becomes 1234500.
  c.averageVolume = std::max<long long>(c.averageVolume / 100 * 100, 10000);
  c.growth = rng.Between(0.96, 1.22);
  return c;
}

// Two generators split the quote: rng takes the step and moves the last price, volume and last
// size; day does not, so the open and the factors behind the high, low and yearly range stay the
// same from step to step.
Quote QuoteOf(const Company& c, int step) {
  Rng rng(Hash(c.symbol, 1000 + static_cast<uint64_t>(step)));
  Quote q{};
  bool f = c.fractions;
  q.prevClose = c.prevClose;
  q.last = RoundTo(c.price * (1.0 + rng.Between(-0.04, 0.04)), f);
  if (q.last <= 0) q.last = f ? 1.0 / 16 : 0.01;
  q.change = q.last - q.prevClose;
  q.percent = q.prevClose > 0 ? q.change / q.prevClose * 100.0 : 0.0;
  Rng day(Hash(c.symbol, 2));
  q.open = RoundTo(q.prevClose * (1.0 + day.Between(-0.01, 0.01)), f);
  // High and low start from the outer of open and last, so both lie inside the day's range, and
  // the yearly range below is widened where needed to hold the day's.
  q.high = RoundTo(std::max(q.open, q.last) * (1.0 + day.Between(0.0, 0.015)), f);
  q.low = RoundTo(std::min(q.open, q.last) * (1.0 - day.Between(0.0, 0.015)), f);
  double tick = f ? 1.0 / 16 : 0.01;
  q.bid = q.last - tick;
  q.ask = q.last + tick;
  q.yearHigh = std::max(q.high, RoundTo(c.price * day.Between(1.15, 1.8), f));
  q.yearLow = std::min(q.low, RoundTo(c.price * day.Between(0.45, 0.85), f));
  q.volume = c.averageVolume / 3 + static_cast<long long>(step) * (c.averageVolume / 25) +
             rng.Int(0, 500) * 100;
  q.lastSize = rng.Int(1, 50) * 100;
  return q;
}

// PickSymbols shuffles from this order, so reordering or adding names changes the picked lists.
const std::vector<std::string>& SymbolPool() {
  static const std::vector<std::string> pool = {
      "AAPL", "MSFT", "INTC", "CSCO", "ORCL", "AMZN", "QCOM", "AMGN", "DELL", "EBAY",
      "ADBE", "NVDA", "TXN",  "AMAT", "MU",   "IBM",  "HPQ",  "GE",   "F",    "T",
      "KO",   "PEP",  "MRK",  "PFE",  "JNJ",  "XOM",  "CVX",  "WMT",  "HD",   "DIS",
      "BA",   "CAT",  "MMM",  "GM",   "C",    "JPM",  "BAC",  "WFC",  "AXP",  "MO",
      "PG",   "MCD",  "NKE",  "SBUX", "COST", "TGT",  "LOW",  "UPS",  "FDX",  "LUV",
      "DAL",  "NEM",  "AA",   "DD",   "DOW",  "GILD", "BIIB", "CELG", "SYK",  "MDT",
      "ABT",  "LLY",  "BMY",  "CL",   "KMB",  "GIS",  "K",    "HSY",  "CAG",  "SJM",
      "XLNX", "ALTR", "LLTC", "MXIM", "KLAC", "LRCX", "NTAP", "SNPS", "CDNS", "INTU"};
  return pool;
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);  // no "-0.00"
  return s;
}

// Works on the absolute value and adds the sign last, so a comma cannot follow the minus.
// 1234567.891 with two decimals gives "1,234,567.89"; -0.001 gives "0.00", since its rounded text
// equals that of zero.
std::string Grouped(double v, int decimals) {
  std::string s = Fixed(std::fabs(v), decimals);
  auto dot = s.find('.');
  std::string whole = s.substr(0, dot), rest = dot == std::string::npos ? "" : s.substr(dot);
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  bool negative = v < 0 && Fixed(v, decimals) != Fixed(0.0, decimals);
  return (negative ? "-" : "") + out + rest;
}

std::string Thousands(long long v) { return Grouped(static_cast<double>(v), 0); }

std::string PriceText(double v, bool fractions) {
  if (!fractions) return Fixed(v, 2);
  return v < 0 ? "-" + Fraction16(-v) : Fraction16(v);
}

// The sign is chosen after rounding: a change of 0.02 in fractions is nearer to 0 than to 1/16 and
// prints as a bare "0".
std::string ChangeText(double v, bool fractions) {
  std::string body = fractions ? Fraction16(std::fabs(v)) : Fixed(std::fabs(v), 2);
  if (body == "0" || body == "0.00") return body;
  return (v < 0 ? "-" : "+") + body;
}

std::string PercentText(double v) {
  std::string body = Fixed(std::fabs(v), 2);
  if (body == "0.00") return "0.00%";
  return (v < 0 ? "-" : "+") + body + "%";
}

// The time is shown in the machine's local zone. strftime returns 0 when the result does not fit
// in 128 bytes, and the text is then empty.
std::string DateText(std::time_t t, const char* format) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[128];
  std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

// Steps of 86400 seconds, so the local hour can shift by one across a change to or from summer
// time.
std::time_t DaysBefore(std::time_t t, int days) { return t - static_cast<std::time_t>(days) * 86400; }

}  // namespace sample
