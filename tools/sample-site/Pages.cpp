// The pages of the sample site. Each builder writes one page in the shape the program reads:
// its tables in a fixed order (a table's position is the order of its "<table" start tag,
// nested tables included), the first row of a table its headings, links where the program
// expects link cells. Every page is written one element to a line, and no text runs over a
// line end, since some readers join the lines of a page without anything between them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "SampleSite.h"

namespace sample {

// ---- HTML helpers ----------------------------------------------------------------------------

std::string Esc(std::string_view text) {
  // Each character is looked at once, so the ampersand of an entity just written is not escaped
  // again. A second pass over the result would do that: S&P becomes S&amp;P, then S&amp;amp;P.
  // Apostrophes pass unchanged, so attribute values must stand in double quotes.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Goes byte by byte: an unreserved byte stays, the rest become a percent sign and two capital hex
// digits. "S&P 500" gives "S%26P%20500". A slash is encoded too, so a symbol put into a path stays
// one segment of it.
std::string PercentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string PathEscape(std::string_view text) { return PercentEncode(text); }

namespace {

// Same encoding as PathEscape, under a shorter name for query values: a space becomes %20, not a
// plus sign.
std::string Q(std::string_view text) { return PercentEncode(text); }

// Takes plain text for both parts and escapes them here. The result is HTML and goes into a table
// cell as it is; passing it through Esc or Texts would show the tag as text.
std::string A(const std::string& href, const std::string& text) {
  return "<a href=\"" + Esc(href) + "\">" + Esc(text) + "</a>";
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which a signed char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The letter of a symbol in the estimates site's paths: its first character in lower case.
std::string Letter(const std::string& symbol) {
  // An empty symbol gives an underscore, so the path built from it keeps its segment instead of
  // running two slashes together.
  return symbol.empty() ? std::string("_") : Lower(symbol.substr(0, 1));
}

// Escaping differs by field: Render escapes the caption, but writes attrs, head and rows as they
// are. Callers put plain text into cells through Esc or Texts, and links through A.
struct Table {
  std::string attrs;
  std::string caption;
  std::vector<std::string> head;               // header cells (HTML)
  std::vector<std::vector<std::string>> rows;  // data cells (HTML)
  std::vector<std::string> align;              // per column: "", "right", "center"
};

// Writes the caption, then the heading row, then the data rows, and leaves out a part that is
// empty. Row lengths are not compared with the head, so each builder must keep its cells in step
// with its headings.
std::string Render(const Table& t) {
  std::string out = "<table";
  if (!t.attrs.empty()) out += " " + t.attrs;
  out += ">\n";
  if (!t.caption.empty()) out += "<caption>" + Esc(t.caption) + "</caption>\n";
  if (!t.head.empty()) {
    out += "<tr>";
    for (const auto& h : t.head) out += "<th>" + h + "</th>";
    out += "</tr>\n";
  }
  for (const auto& row : t.rows) {
    out += "<tr>";
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string& al = c < t.align.size() ? t.align[c] : std::string();
      out += al.empty() ? "<td>" : "<td align=\"" + al + "\">";
      out += row[c] + "</td>";
    }
    out += "</tr>\n";
  }
  out += "</table>\n";
  return out;
}

std::vector<std::string> Texts(std::initializer_list<std::string> texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(Esc(t));
  return out;
}

std::string Document(const std::string& title, const std::string& body) {
  return "<html>\n<head>\n<title>" + Esc(title) + "</title>\n</head>\n<body bgcolor=\"#ffffff\">\n" +
         body + "</body>\n</html>\n";
}

// One table: the site's banner.
std::string Banner(const PageRequest& r, const std::string& siteTitle) {
  return "<table width=\"100%\" cellpadding=\"3\" bgcolor=\"#1f3a5f\">\n"
         "<tr><td><font color=\"#ffffff\"><b>" + Esc(siteTitle) + "</b></font></td>"
         "<td align=\"right\"><a href=\"" + Esc(r.root + "/home") +
         "\"><font color=\"#ffffff\">Pellandor sample sites</font></a></td></tr>\n"
         "</table>\n";
}

// Two tables, the second inside the first: a symbol box beside a note.
std::string SearchBar(const std::string& action, const std::string& key, const std::string& note) {
  // The form sends the typed symbol as a GET parameter named by key, so action and key belong
  // together: "symbols" goes with the quote page, "s" with the news page. The outer table's tag
  // comes first and the inner one's second, which is why callers count two numbers for one bar.
  return "<table width=\"100%\" cellpadding=\"2\">\n"
         "<tr><td valign=\"top\">\n"
         "<form action=\"" + Esc(action) + "\" method=\"get\">\n"
         "<table cellpadding=\"1\">\n"
         "<tr><td>Symbol:</td><td><input name=\"" + Esc(key) + "\" size=\"8\"></td>"
         "<td><input type=\"submit\" value=\"Get\"></td></tr>\n"
         "</table>\n"
         "</form>\n"
         "</td><td align=\"right\"><small>" + Esc(note) + "</small></td></tr>\n"
         "</table>\n";
}

// One table: the small print.
std::string Footer(const PageRequest& r) {
  return "<table width=\"100%\" cellpadding=\"2\">\n"
         "<tr><td><small>All companies, prices and news on this site are made up. They change "
         "a little each time a page is asked for.</small></td>"
         "<td align=\"right\"><small>" + A(r.root + "/", "Site index") + "</small></td></tr>\n"
         "</table>\n";
}

// The day comes from tm_mday and not from strftime's %d, so it has no leading zero: "Mar 5", not
// "Mar 05".
std::string MonthDay(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateText(t, "%b") + " " + std::to_string(tm.tm_mday);
}

int YearOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_year + 1900;
}

std::string QuoteTime(std::time_t t) { return DateText(t, "%b %d, %Y %H:%M") + " ET"; }

std::string NewsQuoteLink(const PageRequest& r, const std::string& symbol) {
  return r.root + "/newsquote/q?s=" + Q(symbol);
}

// `count` different symbols of the pool, the same for the same salt.
std::vector<std::string> PickSymbols(uint64_t salt, int count) {
  // A copy, because the shuffle below swaps in place and the pool itself is shared.
  std::vector<std::string> pool = SymbolPool();
  Rng rng(salt);
  // Walks down from the last place and swaps each with a random place at or before it, so no
  // symbol is lost or doubled. The whole pool is shuffled before the cut, so a larger count with
  // the same salt starts with the same symbols.
  for (std::size_t i = pool.size() - 1; i > 0; --i)
    std::swap(pool[i], pool[static_cast<std::size_t>(rng.Int(0, static_cast<int>(i)))]);
  // A count above the pool's 80 symbols gives all 80.
  pool.resize(std::min<std::size_t>(pool.size(), static_cast<std::size_t>(count)));
  return pool;
}

// Counts whole days of 86400 seconds since the epoch, so a list picked with it holds for a day and
// changes at midnight UTC, while the step can still move its figures. The text keeps two lists of
// one day apart.
uint64_t DaySalt(const PageRequest& r, std::string_view what) {
  return Hash(what, static_cast<uint64_t>(r.now / 86400));
}

// Makes sure a page is not below the size under which the program drops a download.
std::string AtLeast1000(std::string body) {
  // Measures the body alone; Document adds the head and closing tags on top. Each turn adds the
  // same paragraph until the body has 1200 characters or more.
  while (body.size() < 1200)
    body += "<p>This page is part of the Pellandor sample site, which stands in for the outside "
            "financial sites while the program is tried and tested.</p>\n";
  return body;
}

}  // namespace

// ---- symbols the sites do not know --------------------------------------------------------------

bool IsUnknownSymbol(const std::string& symbol) {
  // Other text of 1 to 10 characters counts as known, since CompanyOf makes a company out of
  // whatever it is given. NOSUCH, in upper or lower case, is the short name that brings up the
  // error page.
  return symbol.empty() || symbol.size() > 10 || Upper(symbol) == "NOSUCH";
}

// Holds no table, so a reader that looks for one by its position finds none. The symbol is escaped
// where it is shown and percent-encoded where it goes into the lookup link. The few lines here
// come out below 1200 characters for a short symbol, hence the call of AtLeast1000.
std::string UnknownSymbolPage(const PageRequest& r, const std::string& siteTitle) {
  std::string body = "<h2>" + Esc(siteTitle) + "</h2>\n"
                     "<p><b>No such symbol: " + Esc(r.symbol) + "</b></p>\n"
                     "<p>The symbol you asked for is not listed on any exchange we cover. Check "
                     "the spelling, or look the company up by its name.</p>\n"
                     "<p>" + A(r.root + "/newsquote/l?s=" + Q(r.symbol), "Symbol lookup") + "</p>\n";
  return Document("Symbol not found", AtLeast1000(body));
}

// ---- quote page --------------------------------------------------------------------------------

std::string QuotePage(const PageRequest& r) {
  // CompanyOf fixes the company and QuoteOf moves its prices by the step. NewsQuotePage and
  // OptionChainPage make the same two calls, so the three pages agree on the last price at one
  // step. The numbers at the line ends are table positions; a table put in between would shift the
  // later ones.
  Company c = CompanyOf(r.symbol);
  Quote q = QuoteOf(c, r.step);
  bool f = c.fractions;
  std::string body = Banner(r, "Pellquote Quotes");                                    // 0
  body += SearchBar(r.root + "/quote/fq/quotecom/quote", "symbols",                   // 1, 2
                    "Quotes delayed at least 20 minutes.");
  Rng idx(Hash("indices", static_cast<uint64_t>(r.step)));
  Table indices;                                                                       // 3
  indices.attrs = "cellpadding=\"2\" border=\"0\"";
  indices.head = Texts({"Index", "Last", "Change"});
  indices.align = {"", "right", "right"};
  for (const char* name : {"Pellandor Composite", "Sample Industrials", "Made-up 100"}) {
    // A fixed level of 1000 to 9999 from the name alone. The change is at most 1.5 percent of it,
    // and the level shown has the change added: a base of 5000 with +1 percent shows 5,050.00 and
    // +50.00.
    double base = 1000 + static_cast<double>(Hash(name) % 9000);
    double ch = idx.Between(-1.5, 1.5) * base / 100.0;
    indices.rows.push_back({Esc(name), Grouped(base + ch, 2), ChangeText(ch, false)});
  }
  body += Render(indices);
  Table tools;                                                                         // 4
  tools.attrs = "cellpadding=\"4\"";
  // Only headings, no data rows: the links stand in the table's first row, where Render puts head
  // cells. They are HTML from A already, so they are not passed through Texts.
  tools.head = {A(NewsQuoteLink(r, r.symbol), "Summary"),
                A(r.root + "/charts/c/1y/" + PathEscape(Letter(r.symbol)) + "/" + PathEscape(r.symbol) + ".gif",
                  "Chart"),
                A(NewsQuoteLink(r, r.symbol), "News"),
                A(r.root + "/estimates/p/" + PathEscape(Letter(r.symbol)) + "/" + PathEscape(r.symbol) +
                      ".html",
                  "Profile")};
  body += Render(tools);
  Table head;                                                                          // 5
  head.attrs = "width=\"100%\" cellpadding=\"2\"";
  head.head = {Esc(c.name), Esc(QuoteTime(r.now))};
  head.rows.push_back({Esc(r.symbol + " on " + c.exchange), "Delayed 20 minutes"});
  body += Render(head);
  // Zero or negative earnings have no meaningful ratio and print "NM". Otherwise the ratio uses
  // the last price and so changes with the step, while the earnings do not.
  std::string pe = c.eps > 0 ? Fixed(q.last / c.eps, 1) : "NM";
  Table detail;                                                                        // 6
  detail.attrs = "width=\"100%\" cellpadding=\"2\" border=\"1\"";
  detail.head = Texts({"Trading", "Value", "Unit", "Fundamentals", "Figure"});
  detail.align = {"", "right", "", "", "right"};
  auto row = [&](const std::string& a, const std::string& b, const std::string& unit, const std::string& d,
                 const std::string& e) { detail.rows.push_back({Esc(a), Esc(b), Esc(unit), Esc(d), Esc(e)}); };
  row("Last Sale", PriceText(q.last, f), "USD", "Open", PriceText(q.open, f));
  row("Change", ChangeText(q.change, f), "USD", "Previous Close", PriceText(q.prevClose, f));
  row("% Change", PercentText(q.percent), "%", "52 Week High", PriceText(q.yearHigh, f));
  row("Volume", Thousands(q.volume), "shares", "52 Week Low", PriceText(q.yearLow, f));
  row("Today's High", PriceText(q.high, f), "USD", "EPS", Fixed(c.eps, 2));
  row("Today's Low", PriceText(q.low, f), "USD", "P/E Ratio", pe);
  row("Bid", PriceText(q.bid, f), "USD", "Dividend Per Share", Fixed(c.dividend, 2));
  row("Ask", PriceText(q.ask, f), "USD", "Exchange", c.exchange);
  row("Last Trade Size", Thousands(q.lastSize), "shares", "Industry", c.industry);
  body += Render(detail);
  body += Footer(r);                                                                   // 7
  return Document(r.symbol + ": Summary quote for " + c.name, body);
}

// ---- news-quote page ---------------------------------------------------------------------------

std::string NewsQuotePage(const PageRequest& r) {
  Company c = CompanyOf(r.symbol);
  Quote q = QuoteOf(c, r.step);
  std::string body = Banner(r, "Pellquote News");                                     // 0
  body += SearchBar(r.root + "/newsquote/q", "s", "Headlines from several wires.");    // 1, 2
  Table summary;                                                                       // 3
  summary.attrs = "cellpadding=\"2\"";
  summary.head = Texts({"Symbol", "Last Trade", "Change", "Volume"});
  summary.rows.push_back(Texts({r.symbol, PriceText(q.last, c.fractions),
                                ChangeText(q.change, c.fractions) + " (" + PercentText(q.percent) + ")",
                                Thousands(q.volume)}));
  body += Render(summary);
  body += "<table width=\"100%\" cellpadding=\"2\">\n"                                 // 4
          "<tr><td bgcolor=\"#dcdcdc\"><font size=\"+1\"><b>Recent News</b></font></td></tr>\n"
          "</table>\n";
  // The news table: date, time, headline (a link to the story), category, source. Some
  // sources carry " - " and an age, which the program cuts off.
  static const std::vector<std::string> headlines = {
      "{n} reports record quarterly revenue", "{n} shares climb on heavy volume",
      "Analyst raises price target on {s}", "{n} names new chief financial officer",
      "{n} to present at investor conference", "{n} announces share buyback",
      "{n} unveils new product line", "{n} beats earnings estimates",
      "{n} wins contract from regional utility", "{n} declares quarterly dividend",
      "{n} expands into overseas markets", "{n} settles patent dispute"};
  static const std::vector<std::string> categories = {"Earnings", "Analyst", "Press Release", "Market",
                                                      "Management"};
  Table news;                                                                          // 5
  news.attrs = "width=\"100%\" cellpadding=\"2\"";
  news.head = Texts({"Date", "Time", "Headline", "Category", "Source"});
  // Story numbers run from step to step + 7, eight on a page. At step 3 these are 10 down to 3, at
  // step 4 they are 11 down to 4: one story comes in at the top and one drops off the end.
  int newest = r.step + 7;
  for (int n = newest; n >= r.step; --n) {
    // Seeded by the story's number and not by its place on the page, so a story keeps its category
    // and kind of source as it moves down.
    Rng rng(Hash(r.symbol, 5000 + static_cast<uint64_t>(n)));
    // Consecutive stories of a symbol walk the headlines five at a time: no two alike on a page.
    std::string text = headlines[(Hash(r.symbol, 5001) + static_cast<uint64_t>(n) * 5) % headlines.size()];
    for (auto [key, value] : {std::pair<std::string, std::string>{"{n}", c.name}, {"{s}", r.symbol}}) {
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
        text.replace(at, key.size(), value);
    }
    // Each place down adds 47 minutes, and the draw spans less than that, so the times stay in
    // order: the first three stories are 1 to 20, 48 to 67 and 95 to 114 minutes old.
    int minutesAgo = (newest - n) * 47 + rng.Int(1, 20);
    std::time_t when = r.now - minutesAgo * 60;
    std::string source;
    switch (rng.Int(0, 3)) {
      case 0: source = "Pellandor Wire - " + std::to_string(minutesAgo) + " min ago"; break;
      case 1: source = "Business Desk"; break;
      case 2: source = "Market Pulse - updated " + DateText(when, "%H:%M"); break;
      default: source = "Company Release"; break;
    }
    // The link carries the story number, so it stays the same while the story moves down the list.
    std::string story = r.root + "/newsquote/story/" + PathEscape(r.symbol) + "/" + std::to_string(n) + ".html";
    news.rows.push_back({Esc(MonthDay(when)), Esc(DateText(when, "%I:%M%p")), A(story, text),
                         Esc(rng.Pick(categories)), Esc(source)});
  }
  body += Render(news);
  body += "<p>" + A(r.root + "/estimates/n/" + PathEscape(Letter(r.symbol)) + "/" + PathEscape(r.symbol) + ".html",
                    "More headlines for " + r.symbol) +
          "</p>\n<hr>\n";
  body += Footer(r);                                                                   // 6
  return Document(r.symbol + ": news for " + c.name, body);
}

// ---- analysts' report ----------------------------------------------------------------------------

std::string AnalystsReportPage(const PageRequest& r) {
  Company c = CompanyOf(r.symbol);
  Rng rng(Hash(r.symbol, 7000 + static_cast<uint64_t>(r.step)));
  // Moves by at most 0.05 around the company's own figure and is held to the 1 to 5 scale printed
  // in the table. A company at 3.10 shows 3.05 to 3.15. Last week's value is drawn apart from it,
  // with up to 0.08 either way.
  double rec = std::clamp(c.recommendation + rng.Int(-5, 5) / 100.0, 1.0, 5.0);
  double lastWeek = std::clamp(c.recommendation + rng.Int(-8, 8) / 100.0, 1.0, 5.0);
  std::string body = Banner(r, "Pellview Analysts' Reports");                          // 0
  Table title;                                                                         // 1
  title.attrs = "width=\"100%\"";
  title.head = {"<font color=\"#0000ee\">Free company report</font>", Esc(c.name + " (" + r.symbol + ")")};
  body += Render(title);
  // No step in this seed, so the brokers' counts stay put while the two averages move with the
  // step.
  Rng counts(Hash(r.symbol, 7100));
  Table brokers;                                                                       // 2
  brokers.attrs = "border=\"1\" cellpadding=\"2\"";
  brokers.head = Texts({"Rating", "Current", "1 Month Ago", "2 Months Ago", "3 Months Ago"});
  brokers.align = {"", "right", "right", "right", "right"};
  for (const char* rating : {"Strong Buy", "Moderate Buy", "Hold", "Moderate Sell", "Strong Sell"}) {
    std::vector<std::string> cells{rating};
    for (int m = 0; m < 4; ++m) cells.push_back(std::to_string(counts.Int(0, 6)));
    brokers.rows.push_back(cells);
  }
  body += Render(brokers);
  body += "<table cellpadding=\"3\">\n"                                                // 3
          "<tr><th>Consensus</th><th>Value</th></tr>\n"
          "<tr><td><b>Current Average Recommendation</b></td><td><font color=#0000ee>" + Fixed(rec, 2) +
          "</font></td></tr>\n"
          "<tr><td>Average Recommendation Last Week</td><td><font color=#0000ee>" + Fixed(lastWeek, 2) +
          "</font></td></tr>\n"
          "<tr><td>Scale</td><td>1.00 Strong Buy to 5.00 Sell</td></tr>\n"
          "</table>\n";
  body += Footer(r);                                                                   // 4
  return Document("Analysts' report for " + r.symbol, body);
}

// ---- company statements --------------------------------------------------------------------------

namespace {

constexpr const char* kPlaceholder = "i";  // the site's mark for a cell without a value

// Starts at the year before that of r.now: asked for in 2024, the headings run from "Dec 2023"
// back to "Dec 2019". The value vectors are latest first too, so index 0 belongs to the first of
// these columns.
std::vector<std::string> YearHeadings(const PageRequest& r, const std::string& first) {
  std::vector<std::string> head{Esc(first)};
  int year = YearOf(r.now) - 1;
  for (int y = 0; y < 5; ++y) head.push_back("Dec " + std::to_string(year - y));
  return head;
}

// Takes one value for each year column, in the order of YearHeadings, and rounds each on its own,
// so a printed total can differ from the sum of its printed parts in the last digit.
std::vector<std::string> Line(const std::string& name, const std::vector<double>& v, int decimals = 1) {
  std::vector<std::string> cells{Esc(name)};
  for (double x : v) cells.push_back(Grouped(x, decimals));
  return cells;
}

// The name and five placeholders make six cells, as many as a line of figures has, so a section
// line keeps the columns of the table even.
std::vector<std::string> Section(const std::string& name) {
  return {Esc(name), kPlaceholder, kPlaceholder, kPlaceholder, kPlaceholder, kPlaceholder};
}

// The company's revenue of each of the last five years, latest first.
std::vector<double> Revenues(const Company& c) {
  // The seed has no step, and both statement pages call this, so the balance sheet and the income
  // statement rest on the same revenues.
  Rng rng(Hash(c.symbol, 300));
  std::vector<double> v;
  double r = c.revenueMillions;
  for (int y = 0; y < 5; ++y) {
    v.push_back(r * rng.Between(0.97, 1.03));
    // Going back a year divides by the growth factor. With 1000 now and growth 1.10 the bases are
    // 1000, 909.1 and 826.4, each shown moved by up to 3 percent. That noise is not carried on,
    // since r itself stays without it.
    r /= c.growth;
  }
  return v;
}

// No banner here: the statement has to come first in the page to be table 0. The two report links
// differ only in hist, 2 for the balance sheet and 1 for the income statement, and both are
// written whichever page this is.
std::string StatementPage(const PageRequest& r, const std::string& what, const Table& statement) {
  Company c = CompanyOf(r.symbol);
  std::string body = "<h2>" + Esc(c.name + " (" + r.symbol + ")") + "</h2>\n"
                     "<p>" + Esc(what) + ", fiscal years ending in December.</p>\n";
  body += Render(statement);                                                           // 0
  Table more;                                                                          // 1
  more.attrs = "cellpadding=\"4\"";
  std::string report = r.root + "/company/cgi-bin/JMFR/FreeReport?ref=DEF&ticker=" + Q(r.symbol);
  more.head = {A(report + "&hist=2", "Balance Sheet"), A(report + "&hist=1", "Income Statement"),
               A(NewsQuoteLink(r, r.symbol), "Quote and News")};
  body += Render(more);
  body += Footer(r);                                                                   // 2
  return Document(what + ": " + c.name, body);
}

}  // namespace

// Sizes most lines as a fixed share of the year's revenue, adds the totals up from the lines, and
// lets equity and then retained earnings be what is left. That order is what makes the sheet
// balance in each year. The shares are drawn once per company and without the step, so the page's
// figures stay the same between requests.
std::string BalanceSheetPage(const PageRequest& r) {
  Company c = CompanyOf(r.symbol);
  std::vector<double> rev = Revenues(c);
  Rng rng(Hash(c.symbol, 310));
  double fCash = rng.Between(0.05, 0.3), fRecv = rng.Between(0.08, 0.16), fInv = rng.Between(0.02, 0.15);
  double fPpe = rng.Between(0.15, 0.8), fIntang = rng.Between(0.0, 0.3), fDebt = rng.Between(0.0, 0.5);
  auto each = [&](double share) {
    std::vector<double> v;
    for (double x : rev) v.push_back(x * share);
    return v;
  };
  // This helper and minus work on exactly five years; each vector passed in must have five
  // entries.
  auto sum = [](std::initializer_list<std::vector<double>> parts) {
    std::vector<double> v(5, 0.0);
    for (const auto& p : parts)
      for (int y = 0; y < 5; ++y) v[y] += p[y];
    return v;
  };
  auto minus = [](const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> v(5);
    for (int y = 0; y < 5; ++y) v[y] = a[y] - b[y];
    return v;
  };
  std::vector<double> zero(5, 0.0);
  auto cash = each(fCash), recv = each(fRecv), notes = each(0.005), inv = each(fInv), otherCur = each(0.03);
  auto totalCur = sum({cash, recv, notes, inv, otherCur});
  auto ppe = each(fPpe), invest = each(0.05), otherNonCur = each(0.02), deferred = each(0.01),
       intang = each(fIntang), deposits = each(0.005);
  auto totalAssets = sum({totalCur, ppe, invest, otherNonCur, deferred, intang, deposits});
  // The current part of the debt is a tenth of fDebt and comes on top of longDebt, not out of it:
  // with fDebt 0.3 and revenue 1000, 30 is current and 300 long term.
  auto notesPay = each(0.01), payable = each(0.08), curDebt = each(fDebt * 0.1), curLeases = each(0.002),
       accrued = each(0.05), taxes = each(0.01), otherCurLiab = each(0.02);
  auto totalCurLiab = sum({notesPay, payable, curDebt, curLeases, accrued, taxes, otherCurLiab});
  auto longDebt = each(fDebt), deferredTax = each(0.03), otherLiab = each(0.02), minority = each(0.004);
  // The parts stand in the order of the rows printed below, with zero for mortgages, convertible
  // debt and non-current leases. A liability line added to the table must be added here as well,
  // or the total no longer matches its lines.
  auto totalLiab = sum({totalCurLiab, zero, deferredTax, zero, longDebt, zero, otherLiab, minority});
  // Not held above zero: with debt near its top share and assets near their lowest it comes out
  // negative, and retained earnings with it.
  auto equity = minus(totalAssets, totalLiab);
  std::vector<double> par(5, c.sharesMillions * 0.01), surplus = each(0.15), treasury = each(-0.02),
      otherEq = each(0.003);
  // The remainder that makes the equity lines add up to equity. Treasury stock is negative
  // already, so subtracting it raises this figure. For equity 500, par 10, surplus 150, treasury
  // -20 and other 3 it is 500 - 10 - 150 + 20 - 3 = 357.
  auto retained = minus(minus(minus(minus(equity, par), surplus), treasury), otherEq);
  std::vector<double> shares;
  // Each year back has one percent of today's count less: 1000 now, 990 and 980 before.
  // IncomeStatementPage uses the same rule for its per-share figures, so the two must be changed
  // together.
  for (int y = 0; y < 5; ++y) shares.push_back(c.sharesMillions * (1.0 - 0.01 * y));

  Table t;
  t.attrs = "border=\"1\" cellpadding=\"2\" cellspacing=\"0\"";
  t.caption = "Annual Balance Sheet: " + c.name;
  t.head = YearHeadings(r, "in Millions of USD");
  t.align = {"", "right", "right", "right", "right", "right"};
  std::vector<std::string> period{"Period Length"};
  for (int y = 0; y < 5; ++y) period.push_back("12 Months");
  t.rows.push_back(period);
  t.rows.push_back(Section("ASSETS"));
  t.rows.push_back(Line("Cash & Equivalents", cash));
  t.rows.push_back(Line("Receivables", recv));
  t.rows.push_back(Line("Notes Receivable", notes));
  t.rows.push_back(Line("Inventories", inv));
  t.rows.push_back(Line("Other Current Assets", otherCur));
  t.rows.push_back(Line("Total Current Assets", totalCur));
  t.rows.push_back(Line("Net Property & Equipment", ppe));
  t.rows.push_back(Line("Investments & Adv. to Subs.", invest));
  t.rows.push_back(Line("Other Non-Current Assets", otherNonCur));
  t.rows.push_back(Line("Deferred Charges", deferred));
  t.rows.push_back(Line("Intangibles", intang));
  t.rows.push_back(Line("Total Assets", totalAssets));
  t.rows.push_back(Section("LIABILITIES"));
  t.rows.push_back(Line("Notes Payable", notesPay));
  t.rows.push_back(Line("Accounts Payable", payable));
  t.rows.push_back(Line("Current Portion Long Term Debt", curDebt));
  t.rows.push_back(Line("Current Portion Capital Leases", curLeases));
  t.rows.push_back(Line("Accrued Expenses", accrued));
  t.rows.push_back(Line("Income Taxes Payable", taxes));
  t.rows.push_back(Line("Other Current Liabilities", otherCurLiab));
  t.rows.push_back(Line("Total Current Liabilities", totalCurLiab));
  t.rows.push_back(Line("Mortgages", zero));
  t.rows.push_back(Line("Deferred Taxes/Income", deferredTax));
  t.rows.push_back(Line("Convertible Debt", zero));
  t.rows.push_back(Line("Long Term Debt", longDebt));
  t.rows.push_back(Line("Non-Current Capital Leases", zero));
  t.rows.push_back(Line("Other Non-Current Liabilities", otherLiab));
  t.rows.push_back(Line("Minority Interest (Liabilities)", minority));
  t.rows.push_back(Line("Total Liabilities", totalLiab));
  t.rows.push_back(Section("SHAREHOLDERS' EQUITY"));
  t.rows.push_back(Line("Preferred Stock", zero));
  t.rows.push_back(Line("Common Stock (Par)", par));
  t.rows.push_back(Line("Capital Surplus", surplus));
  t.rows.push_back(Line("Retained Earnings", retained));
  t.rows.push_back(Line("Other Equity", otherEq));
  t.rows.push_back(Line("Treasury Stock", treasury));
  t.rows.push_back(Line("Total Shareholders' Equity", equity));
  // Prints totalAssets and adds nothing up: equity was taken as assets less liabilities, so the
  // two sides are equal by construction.
  t.rows.push_back(Line("Total Liabilities & Shareholders' Equity", totalAssets));
  t.rows.push_back(Section(kPlaceholder));  // a spacer line: the program leaves it out
  // The same figure as total equity, because the preferred stock line is zero.
  t.rows.push_back(Line("Total Common Equity", equity));
  t.rows.push_back(Line("Shares Outstanding (Millions)", shares));
  return StatementPage(r, "Annual Balance Sheet", t);
}

// Works from the top down for each year: revenue, cost, gross profit, selling costs, depreciation
// and interest, tax, then net income and the per-share lines. Before that it works backwards once,
// from the earnings per share of CompanyOf to the selling share that leads there, so gains and
// other income have to be drawn first.
std::string IncomeStatementPage(const PageRequest& r) {
  Company c = CompanyOf(r.symbol);
  std::vector<double> rev = Revenues(c);
  Rng rng(Hash(c.symbol, 320));
  double margin = rng.Between(0.25, 0.7);
  std::vector<double> gains, other;
  for (int y = 0; y < 5; ++y) {
    gains.push_back(rev[y] * rng.Between(-0.005, 0.005));
    other.push_back(rev[y] * rng.Between(0.0, 0.01));
  }
  // Selling and administration take what makes the latest year's earnings per share the
  // quote page's.
  double net0 = c.eps * c.sharesMillions;
  // Takes out gains and other income, which are added after tax below. A profit is then divided by
  // 0.7 to undo the 30 percent tax; a loss pays none and stays as it is.
  double pretax0 = net0 - gains[0] - other[0];
  if (pretax0 > 0) pretax0 /= 0.7;
  // Gross profit, less 5 percent of revenue for depreciation and interest, less the pretax target,
  // as a share of revenue. Revenue 1000, margin 0.5, net 50, gains 2 and other 3: pretax is 45 /
  // 0.7 = 64.3 and the share 0.386. Where the clamp cuts in, the earnings per share follow from
  // the clamped share instead.
  double sga = std::clamp((rev[0] * margin - rev[0] * 0.05 - pretax0) / rev[0], 0.01, 0.95);
  std::vector<double> cogs, gross, sgaV, ebitda, dep, interest, pretax, tax, minority, beforeExtra,
      extra, net, eps, epsDisc, epsTotal, diluted, dividends, dilShares;
  for (int y = 0; y < 5; ++y) {
    double shares = c.sharesMillions * (1.0 - 0.01 * y);
    // The order of these lines matters: later ones read entry y of the vectors filled above them.
    cogs.push_back(rev[y] * (1 - margin));
    gross.push_back(rev[y] - cogs[y]);
    sgaV.push_back(rev[y] * sga);
    ebitda.push_back(gross[y] - sgaV[y]);
    dep.push_back(rev[y] * 0.04);
    interest.push_back(rev[y] * 0.01);
    pretax.push_back(ebitda[y] - dep[y] - interest[y]);
    // A loss gives a tax of zero, not a refund, which matches the backward step for the latest
    // year above.
    tax.push_back(pretax[y] > 0 ? pretax[y] * 0.3 : 0.0);
    minority.push_back(0.0);
    beforeExtra.push_back(pretax[y] - tax[y] + gains[y] + other[y]);
    extra.push_back(0.0);
    net.push_back(beforeExtra[y] + extra[y]);
    eps.push_back(net[y] / shares);
    epsDisc.push_back(0.0);
    epsTotal.push_back(eps[y]);
    dilShares.push_back(shares * 1.02);
    diluted.push_back(net[y] / dilShares[y]);
    dividends.push_back(c.dividend * std::pow(0.95, y));
  }
  Table t;
  t.attrs = "border=\"0\" cellpadding=\"2\" cellspacing=\"0\"";
  t.caption = "Annual Income Statement: " + c.name;
  t.head = YearHeadings(r, "in Millions of USD (except per share data)");
  t.align = {"", "right", "right", "right", "right", "right"};
  // The site sets off its subtotals at fixed lines: 2, 4, 7, 12, 14, 18, 20 and 22, with the
  // per-share blocks headed at 15 and 19.
  t.rows.push_back(Line("Net Sales (Revenue)", rev));                       // 0
  t.rows.push_back(Line("Cost of Goods Sold", cogs));                       // 1
  t.rows.push_back(Line("Gross Profit", gross));                            // 2
  t.rows.push_back(Line("Selling, General & Admin. Expenses", sgaV));       // 3
  t.rows.push_back(Line("Operating Income Before Depreciation", ebitda));   // 4
  t.rows.push_back(Line("Depreciation & Amortization", dep));               // 5
  t.rows.push_back(Line("Interest Expense", interest));                     // 6
  t.rows.push_back(Line("Income Before Taxes", pretax));                    // 7
  t.rows.push_back(Line("Provision for Income Taxes", tax));                // 8
  t.rows.push_back(Line("Minority Interest", minority));                    // 9
  t.rows.push_back(Line("Investment Gains/Losses", gains));                 // 10
  t.rows.push_back(Line("Other Income/Charges", other));                    // 11
  t.rows.push_back(Line("Income Before Extraordinaries & Disc. Ops.", beforeExtra));  // 12
  t.rows.push_back(Line("Extraordinaries & Discontinued Operations", extra));        // 13
  t.rows.push_back(Line("Net Income", net));                                // 14
  // A section line counts as a row, so it holds place 15 and puts the per-share lines at 16 and
  // on; leaving it out would move the rows below to the wrong places.
  t.rows.push_back(Section("PER SHARE DATA (BASIC)"));                      // 15
  t.rows.push_back(Line("EPS from Continuing Operations", eps, 2));         // 16
  t.rows.push_back(Line("EPS from Discontinued Operations", epsDisc, 2));   // 17
  t.rows.push_back(Line("EPS Total", epsTotal, 2));                         // 18
  t.rows.push_back(Section("PER SHARE DATA (DILUTED)"));                    // 19
  t.rows.push_back(Line("Diluted EPS Total", diluted, 2));                  // 20
  t.rows.push_back(Line("Dividends Paid Per Share", dividends, 2));         // 21
  t.rows.push_back(Line("Weighted Average Diluted Shares (Millions)", dilShares));  // 22
  return StatementPage(r, "Annual Income Statement", t);
}

// ---- top 25 earnings surprises ---------------------------------------------------------------------

std::string SurprisesPage(const PageRequest& r) {
  struct Entry {
    std::string symbol, name;
    double actual, estimate, surprise;
  };
  std::vector<Entry> entries;
  // The names are picked for the day and the figures drawn for the step, so the same 25 companies
  // stay on the list through a day while their order and numbers change.
  for (const auto& s : PickSymbols(DaySalt(r, "surprises"), 25)) {
    Company c = CompanyOf(s);
    Rng rng(Hash(s, 400 + static_cast<uint64_t>(r.step)));
    // A quarter of the yearly earnings, taken positive and at least 0.02 before the draw. The
    // smallest result is 0.02 * 0.9 = 0.018, which rounds to 0.02, so the division for the
    // surprise cannot be by zero.
    double estimate = std::round(std::max(0.02, std::fabs(c.eps) / 4) * rng.Between(0.9, 1.1) * 100) / 100;
    double actual = std::round(estimate * rng.Between(0.5, 1.8) * 100) / 100;
    entries.push_back({s, c.name, actual, estimate, (actual - estimate) / estimate * 100});
  }
  // Largest surprise first in either direction: -45 stands above +30.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return std::fabs(a.surprise) > std::fabs(b.surprise); });
  Table t;
  t.attrs = "border=\"1\" cellpadding=\"2\" cellspacing=\"0\"";
  t.caption = "Top 25 Earnings Surprises, " + MonthDay(r.now) + " " + std::to_string(YearOf(r.now));
  t.head = Texts({"Company", "Symbol", "Actual", "Estimate", "Surprise"});
  t.align = {"", "", "right", "right", "right"};
  for (const auto& e : entries)
    t.rows.push_back({A(NewsQuoteLink(r, e.symbol), e.name), Esc(e.symbol), Fixed(e.actual, 2),
                      Fixed(e.estimate, 2), Fixed(e.surprise, 1)});
  // The list goes in before the banner, unlike on the quote and news pages, because it has to be
  // table 0.
  std::string body = Render(t);                                                        // 0
  body += "<p>Surprise: the reported earnings per share against the consensus estimate, in percent.</p>\n";
  body += Banner(r, "Pellreport Company Reports");                                     // 1
  body += Footer(r);                                                                   // 2
  return Document("Top 25 earnings surprises", body);
}

// ---- earnings estimates ------------------------------------------------------------------------

std::string EstimatesPage(const PageRequest& r) {
  Company c = CompanyOf(r.symbol);
  // One generator runs through the recommendations and tables 4 to 7 in turn, so adding a draw or
  // changing the order of the tables changes the figures after it. The brokers' texts and the
  // earnings history use seeds of their own.
  Rng rng(Hash(r.symbol, 500 + static_cast<uint64_t>(r.step)));
  int year = YearOf(r.now);
  std::string body = Banner(r, "Pellview Estimates");                                  // 0
  body += SearchBar(r.root + "/newsquote/q", "s", "Consensus of the brokers we follow.");  // 1, 2

  double rec = std::clamp(c.recommendation + rng.Int(-5, 5) / 100.0, 1.0, 5.0);
  Table recs;                                                                          // 3
  recs.attrs = "border=\"1\" cellpadding=\"2\"";
  recs.caption = "Analyst Recommendations";
  recs.head = Texts({"Recommendation", "This Week", "Last Week", "Change", "Month Ago"});
  recs.align = {"", "center", "center", "center", "center"};
  double lastWeek = std::clamp(rec + rng.Int(-6, 6) / 100.0, 1.0, 5.0);
  double monthAgo = std::clamp(rec + rng.Int(-20, 20) / 100.0, 1.0, 5.0);
  recs.rows.push_back(Texts({"Mean Recommendation", Fixed(rec, 2), Fixed(lastWeek, 2), ChangeText(rec - lastWeek, false),
                             Fixed(monthAgo, 2)}));
  // Seeded without the step, so these texts stay the same between requests and take nothing from
  // rng.
  auto mix = [&](int seedOffset) {
    Rng m(Hash(r.symbol, 510 + static_cast<uint64_t>(seedOffset)));
    return "Strong Buy " + std::to_string(m.Int(0, 6)) + ", Buy " + std::to_string(m.Int(0, 6)) + ", Hold " +
           std::to_string(m.Int(0, 6)) + ", Sell " + std::to_string(m.Int(0, 3));
  };
  recs.rows.push_back(Texts({"Number of Brokers", mix(0), mix(1), "see history", mix(2)}));
  for (const char* rating : {"Strong Buy", "Buy", "Hold", "Sell", "Strong Sell"})
    recs.rows.push_back(Texts({rating, std::to_string(rng.Int(0, 6)), std::to_string(rng.Int(0, 6)),
                               std::to_string(rng.Int(-2, 2)), std::to_string(rng.Int(0, 6))}));
  body += Render(recs);

  // Builds tables 4 to 6 from one yearly figure, scale, which is earnings per share or revenue in
  // millions. It draws from the shared rng, so the calls must stay in their order to give the same
  // figures. The trend table has the same scale as the first one, and its figures differ by their
  // draws alone.
  auto estimatesTable = [&](const std::string& caption, const std::string& firstHead, double scale, int decimals) {
    Table t;
    t.attrs = "border=\"1\" cellpadding=\"2\"";
    t.caption = caption;
    t.head = Texts({firstHead, "Current Qtr", "Next Qtr", "Current Year " + std::to_string(year),
                    "Next Year " + std::to_string(year + 1)});
    t.align = {"", "right", "right", "right", "right"};
    // A quarter is a fourth of the year, and the next period is this one times the growth factor:
    // 2.00 with growth 1.10 gives 0.50, 0.55, 2.00 and 2.20, each then moved by up to 1 percent in
    // line.
    std::vector<double> avg{scale / 4, scale / 4 * c.growth, scale, scale * c.growth};
    auto line = [&](const std::string& name, double factor) {
      std::vector<std::string> cells{Esc(name)};
      for (double a : avg) cells.push_back(Grouped(a * factor * rng.Between(0.99, 1.01), decimals));
      t.rows.push_back(cells);
    };
    // The noise is smaller than the steps between the factors, so for a positive figure, before
    // rounding, low stays below average and average below high: at most 0.909, then 0.99 to 1.01,
    // then at least 1.1088 times the figure.
    line("Avg. Estimate", 1.0);
    std::vector<std::string> analysts{"No. of Analysts"};
    for (int i = 0; i < 4; ++i) analysts.push_back(std::to_string(rng.Int(2, 18)));
    t.rows.push_back(analysts);
    line("Low Estimate", 0.9);
    line("High Estimate", 1.12);
    line("Year Ago", 1.0 / c.growth);
    return t;
  };
  body += Render(estimatesTable("Earnings Estimates", "Earnings_Est", c.eps, 2));              // 4
  body += Render(estimatesTable("Revenue Estimates (Millions)", "Revenue_Est", c.revenueMillions, 1));  // 5
  Table trend = estimatesTable("EPS Trend", "EPS_Trend", c.eps, 2);                     // 6
  body += Render(trend);

  Table growth;                                                                        // 7
  growth.attrs = "border=\"1\" cellpadding=\"2\"";
  growth.caption = "Growth Estimates";
  growth.head = Texts({"Growth_Est", r.symbol, "Industry", "Sector", "S&P_500", "Peer_Avg", "Rel_to_Industry"});
  growth.align = {"", "right", "right", "right", "right", "right", "right"};
  auto pct = [&](double lo, double hi) { return Fixed(rng.Between(lo, hi), 1) + "%"; };
  for (const char* period : {"Current Qtr.", "Next Qtr.", "This Year", "Next Year", "Past 5 Years (per annum)",
                             "Next 5 Years (per annum)"})
    growth.rows.push_back(Texts({period, pct(-10, 40), pct(-5, 25), pct(-5, 20), pct(0, 15), pct(-5, 25),
                                 Fixed(rng.Between(0.5, 2.0), 2)}));
  growth.rows.push_back(Texts({"Price/Earnings (avg. for comparison categories)", c.eps > 0 ? Fixed(c.price / c.eps, 1) : "NM",
                               Fixed(rng.Between(10, 35), 1), Fixed(rng.Between(10, 30), 1), Fixed(rng.Between(15, 25), 1),
                               Fixed(rng.Between(10, 35), 1), Fixed(rng.Between(0.5, 2.0), 2)}));
  growth.rows.push_back(Texts({"PEG Ratio (avg. for comparison categories)", Fixed(rng.Between(0.4, 3), 2),
                               Fixed(rng.Between(0.8, 2.5), 2), Fixed(rng.Between(0.8, 2.5), 2), Fixed(rng.Between(1, 2), 2),
                               Fixed(rng.Between(0.8, 2.5), 2), Fixed(rng.Between(0.5, 2.0), 2)}));
  body += Render(growth);

  Table history;                                                                       // 8
  history.attrs = "border=\"1\" cellpadding=\"2\"";
  history.caption = "Earnings History";
  history.head = Texts({"Earnings_History", "Q1 " + std::to_string(year - 1), "Q2 " + std::to_string(year - 1),
                        "Q3 " + std::to_string(year - 1), "Q4 " + std::to_string(year - 1), "Year"});
  history.align = {"", "right", "right", "right", "right", "right"};
  // The fourth quarter of last year is reported in January, so its date alone carries the current
  // year.
  history.rows.push_back(Texts({"Reported on", "Apr 24, " + std::to_string(year - 1), "Jul 23, " + std::to_string(year - 1),
                                "Oct 22, " + std::to_string(year - 1), "Jan 28, " + std::to_string(year), "Fiscal " + std::to_string(year - 1)}));
  std::vector<double> est, act;
  // Seeded without the step: past quarters stay the same however often the page is served.
  Rng hist(Hash(r.symbol, 520));
  for (int i = 0; i < 4; ++i) {
    est.push_back(c.eps / 4 * hist.Between(0.9, 1.1));
    act.push_back(est.back() * hist.Between(0.85, 1.2));
  }
  // value gives the figure of quarter i. Figures without a suffix are added up for the year;
  // percentages would make no sense added, so their yearly cell is the average: 10, -5, 8 and 3
  // give 4.0%.
  auto quarters = [&](const std::string& name, auto value, int decimals, const std::string& suffix) {
    std::vector<std::string> cells{Esc(name)};
    double total = 0;
    for (int i = 0; i < 4; ++i) {
      double v = value(i);
      total += v;
      cells.push_back(Fixed(v, decimals) + suffix);
    }
    cells.push_back(suffix.empty() ? Fixed(total, decimals) : Fixed(total / 4, decimals) + suffix);
    history.rows.push_back(cells);
  };
  quarters("EPS Estimate", [&](int i) { return est[i]; }, 2, "");
  quarters("EPS Actual", [&](int i) { return act[i]; }, 2, "");
  quarters("Difference", [&](int i) { return act[i] - est[i]; }, 2, "");
  // Divides by the size of the estimate, so a better result than expected is positive for a loss
  // as well: -0.40 against -0.50 is 0.10 / 0.50, or 20 percent. A zero estimate gives 0 instead of
  // a division by zero.
  quarters("Surprise %", [&](int i) { return est[i] != 0 ? (act[i] - est[i]) / std::fabs(est[i]) * 100 : 0.0; }, 1, "%");
  body += Render(history);
  body += Footer(r);                                                                   // 9
  return Document(r.symbol + ": analyst estimates for " + c.name, body);
}

// ---- insider trades ----------------------------------------------------------------------------

std::string InsiderTradesPage(const PageRequest& r) {
  Company c = CompanyOf(r.symbol);
  // No step in the seed, so the people, kinds and amounts stay the same between requests; the
  // dates count back from r.now and move on with the clock.
  Rng rng(Hash(r.symbol, 600));
  static const std::vector<std::string> first = {"Anna", "Bertram", "Clara", "Dmitri", "Edith", "Felix", "Greta",
                                                 "Hugo", "Ines", "Jonas", "Karla", "Lorenz"};
  static const std::vector<std::string> last = {"Ashdown", "Birkett", "Colquhoun", "Drayton", "Elsworth",
                                                "Farrant", "Gillard", "Hollins", "Iverson", "Jessop"};
  static const std::vector<std::string> roles = {"Chief Executive Officer", "Chief Financial Officer", "Director",
                                                 "General Counsel", "Vice President", "Chairman", "Beneficial Owner"};
  std::string body = Banner(r, "Pellview Insider Trades");                             // 0
  Table summary;                                                                       // 1
  summary.attrs = "cellpadding=\"2\"";
  summary.caption = "Insider trading summary";
  summary.head = Texts({"Period", "Purchases", "Sales"});
  summary.rows.push_back(Texts({"Last 3 months", std::to_string(rng.Int(0, 5)), std::to_string(rng.Int(0, 9))}));
  summary.rows.push_back(Texts({"Last 12 months", std::to_string(rng.Int(2, 12)), std::to_string(rng.Int(3, 20))}));
  body += Render(summary);
  Table t;                                                                             // 2
  t.attrs = "border=\"1\" cellpadding=\"2\" cellspacing=\"0\"";
  t.caption = "Insider trades: " + c.name;
  t.head = Texts({"Date", "Insider", "Relationship", "Shares Traded", "Transaction", "Price", "Value"});
  t.align = {"", "", "", "right", "", "right", "right"};
  // Starts at 2 and adds 3 to 21 days for each row, so the trades run from newest to oldest, the
  // first 5 to 23 days back and the twelfth at most 254.
  int days = 2;
  for (int n = 0; n < 12; ++n) {
    days += rng.Int(3, 21);
    std::string who = rng.Pick(first) + " " + rng.Pick(last);
    std::string kind;
    double price = c.price * rng.Between(0.8, 1.1);
    long long shares = rng.Int(1, 400) * 250;
    // Half of the six outcomes are sales. An exercise is priced at 40 percent of the company's
    // price and a gift at 0, so the value column of a gift is 0 too.
    switch (rng.Int(0, 5)) {
      case 0: kind = "Purchase"; break;
      case 1: kind = "Option Exercise"; price = c.price * 0.4; break;
      case 2: kind = "Gift"; price = 0; break;
      default: kind = "Sale"; break;
    }
    std::string link = r.root + "/estimates/t/insider/" + PathEscape(r.symbol) + "/" + std::to_string(n) + ".html";
    t.rows.push_back({Esc(DateText(DaysBefore(r.now, days), "%m/%d/%Y")), A(link, who), Esc(rng.Pick(roles)),
                      std::to_string(shares), Esc(kind), Fixed(price, 2),
                      std::to_string(std::llround(static_cast<double>(shares) * price))});
  }
  body += Render(t);
  body += Footer(r);                                                                   // 3
  return Document(r.symbol + ": insider trades of " + c.name, body);
}

// ---- quarterly reports (filings search) -------------------------------------------------------------

std::string QuarterlyReportsPage(const PageRequest& r) {
  Company c = CompanyOf(r.symbol);
  std::string body = Banner(r, "Pellfile Filings");                                    // 0
  body += SearchBar(r.root + "/filings/brand/yahoo/search/", "sym", "Filings of the last two years.");  // 1, 2
  Table t;                                                                             // 3
  t.attrs = "border=\"1\" cellpadding=\"2\" cellspacing=\"0\"";
  t.caption = "Latest filings: " + c.name;
  t.head = Texts({"Filed", "Company", "Form", "Period"});
  std::string company = r.root + "/filings/company/" + PathEscape(r.symbol) + ".html";
  int year = YearOf(r.now);
  // Newest first: three quarterly reports, then the annual one, for two years.
  struct Filing { const char* form; const char* period; const char* filed; int yearBack; };
  const Filing filings[] = {{"10-Q", "Sep 30", "11/06", 1}, {"10-Q", "Jun 30", "08/07", 1},
                            {"10-Q", "Mar 31", "05/08", 1}, {"10-K", "Dec 31", "03/02", 1},
                            {"10-Q", "Sep 30", "11/07", 2}, {"10-Q", "Jun 30", "08/08", 2},
                            {"10-Q", "Mar 31", "05/09", 2}, {"10-K", "Dec 31", "03/03", 2}};
  int n = 0;
  for (const auto& f : filings) {
    // A 10-K is filed in the year after the one it covers. With r.now in 2024, the first annual
    // row covers Dec 31, 2023 and is filed 03/02/2024, while the quarterly rows above it carry
    // 2023 in both places.
    int filed = year - f.yearBack + (std::string(f.form) == "10-K" ? 1 : 0);
    int period = year - f.yearBack;
    std::string doc = r.root + "/filings/doc/" + PathEscape(r.symbol) + "/" + std::to_string(n++) + ".html";
    t.rows.push_back({Esc(std::string(f.filed) + "/" + std::to_string(filed)), A(company, c.name), A(doc, f.form),
                      Esc(std::string(f.period) + ", " + std::to_string(period))});
  }
  body += Render(t);
  body += Footer(r);                                                                   // 4
  return Document("Filings of " + c.name, body);
}

// ---- option chain ------------------------------------------------------------------------------

std::string OptionChainPage(const PageRequest& r) {
  Company c = CompanyOf(r.symbol);
  Quote q = QuoteOf(c, r.step);
  std::string body = Banner(r, "Pelloption Option Chains");                            // 0
  body += SearchBar(r.root + "/options/cgi-bin/cboeopt.exe", "ticker", "Option prices delayed 20 minutes.");  // 1, 2
  Table under;                                                                         // 3
  under.attrs = "cellpadding=\"2\"";
  // Prices on this page are in decimals even for a company that the quote page shows in
  // sixteenths.
  under.head = Texts({"Underlying", "Last", "Change", "Volume"});
  under.rows.push_back(Texts({c.name + " (" + r.symbol + ")", Fixed(q.last, 2), ChangeText(q.change, false),
                              Thousands(q.volume)}));
  body += Render(under);

  // count is asked first because at throws for a key that is not there. Only the exact value "1"
  // asks for all months.
  bool all = r.query.count("ALL") && r.query.at("ALL") == "1";
  // The chain: calls in fields 0-6, puts in 7-13, the put half under the same headings.
  Table t;                                                                             // 4
  t.attrs = "border=\"1\" cellpadding=\"2\" cellspacing=\"0\"";
  t.caption = "Option chain: " + r.symbol;
  std::vector<std::string> half = Texts({"Symbol", "Last Sale", "Net", "Bid", "Ask", "Vol", "Open Int"});
  t.head = half;
  // Doubles the seven headings to fourteen, so the column number of a put field is that of the
  // call field plus 7.
  t.head.insert(t.head.end(), half.begin(), half.end());
  // Two lines before the options: the underlying's quote and the halves' names.
  t.rows.push_back(Texts({r.symbol + " (" + c.name + ")", Fixed(q.last, 2), ChangeText(q.change, false), Fixed(q.bid, 2),
                          Fixed(q.ask, 2), Thousands(q.volume), "Underlying", "Quote time", QuoteTime(r.now),
                          "Delayed", "20 min", all ? "All months" : "Near month", "Strikes", "7"}));
  t.rows.push_back(Texts({"Calls", "Last Sale", "Net", "Bid", "Ask", "Vol", "Open Int", "Puts", "Last Sale", "Net",
                          "Bid", "Ask", "Vol", "Open Int"}));
  double S = q.last;
  // Strikes lie 2.5 apart below a price of 25, 5 apart below 100 and 10 apart from there on. At
  // 37.20 the centre is round(7.44) * 5 = 35 and the strikes run from 20 to 50.
  double stepK = S < 25 ? 2.5 : S < 100 ? 5 : 10;
  double center = std::round(S / stepK) * stepK;
  int months = all ? 3 : 1;
  for (int m = 1; m <= months; ++m) {
    std::string month = Upper(DateText(r.now + static_cast<std::time_t>(m) * 30 * 86400, "%b%y"));
    for (int k = -3; k <= 3; ++k) {
      double K = center + k * stepK;
      // A cheap stock would reach strikes of 0 or less: at a price of 4 the centre is 5, and k of
      // -3 and -2 are left out. Such a month has fewer than seven rows.
      if (K <= 0) continue;
      // Whole strikes print bare and halves with one decimal, as 35 and 22.5. The text goes into
      // the seed and the option's name, so another format would change both.
      std::string strike = Fixed(K, std::fmod(K, 1.0) == 0 ? 0 : 1);
      // Each strike of each month has its own seed, so asking for all months leaves the near
      // month's figures as they were.
      Rng rng(Hash(r.symbol + month + strike, 800 + static_cast<uint64_t>(r.step)));
      // Time value grows with the square root of the months and is shared by the call and the put.
      // A price of 100 in month 1 gives 2.40 to 3.60.
      double tv = S * 0.03 * std::sqrt(static_cast<double>(m)) * rng.Between(0.8, 1.2);
      // Each side is worth what exercising would bring, or 0, plus the time value. At a price of
      // 100, strike 90 and time value 3.00, the call is 13.00 and the put 3.00.
      double call = std::max(0.0, S - K) + tv, put = std::max(0.0, K - S) + tv;
      // Fills seven cells in the order of the half headings. Both sides draw from the same rng, so
      // the calls must be made before the puts to keep the same figures.
      auto side = [&](double price, char kind) {
        std::string id = r.symbol + "-" + month + "-" + strike + kind;
        std::vector<std::string> cells{A("cgi-bin/opquote.exe?option=" + Q(id), r.symbol + " " + month + " " + strike + kind)};
        double bid = std::max(0.0, price - 0.05), ask = price + 0.05;
        cells.push_back(Fixed(price, 2));
        cells.push_back(ChangeText(rng.Between(-0.5, 0.5), false));
        cells.push_back(Fixed(bid, 2));
        cells.push_back(Fixed(ask, 2));
        cells.push_back(std::to_string(rng.Int(0, 400)));
        cells.push_back(Thousands(rng.Int(10, 9000)));
        return cells;
      };
      std::vector<std::string> row = side(call, 'C');
      std::vector<std::string> puts = side(put, 'P');
      row.insert(row.end(), puts.begin(), puts.end());
      t.rows.push_back(row);
    }
  }
  body += Render(t);
  body += Footer(r);                                                                   // 5
  return Document(r.symbol + " option chain", body);
}

// ---- percentage winners and losers -------------------------------------------------------------

std::string WinnersLosersPage(const PageRequest& r, bool winners) {
  std::string what = winners ? "Percentage Gainers" : "Percentage Losers";
  std::string body = Banner(r, "Pellmarket Lists");                                    // 0
  Table title;                                                                         // 1
  title.attrs = "width=\"100%\"";
  title.head = {Esc(what), Esc("Close of " + MonthDay(r.now) + ", " + std::to_string(YearOf(r.now)))};
  body += Render(title);
  // Three lists, one per exchange, in page order NYSE (table 2), AMEX (3), Nasdaq (4).
  for (const char* exchange : {"NYSE", "AMEX", "Nasdaq"}) {
    Table t;
    t.attrs = "border=\"1\" cellpadding=\"2\" cellspacing=\"0\"";
    t.head = Texts({exchange, "Symbol", "Company", "Last", "Volume", "% Change"});
    t.align = {"right", "", "", "right", "right", "right"};
    // A second line of headings, sent as a data row: the first stock of the list is the second
    // data row.
    t.rows.push_back({"<b>Rank</b>", "<b>Symbol</b>", "<b>Company</b>", "<b>Last</b>", "<b>Volume</b>", "<b>% Chg</b>"});
    auto symbols = PickSymbols(DaySalt(r, what + exchange), 10);
    std::vector<double> moves;
    Rng rng(Hash(what + exchange, 900 + static_cast<uint64_t>(r.step)));
    for (std::size_t i = 0; i < symbols.size(); ++i) moves.push_back(rng.Between(4, 45));
    // Sorting through reverse iterators puts the largest move first. The symbols keep the order
    // PickSymbols gave them, and rank 1 simply takes the largest move.
    std::sort(moves.rbegin(), moves.rend());
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      Company c = CompanyOf(symbols[i]);
      // Losses are the same moves turned round and scaled by 0.7, so the largest loss still comes
      // first. They run from -2.8 to -31.5 percent, which keeps the price above zero; a move of 20
      // gives -14.
      double move = winners ? moves[i] : -moves[i] * 0.7;
      double last = c.prevClose * (1 + move / 100);
      t.rows.push_back({std::to_string(i + 1), A(NewsQuoteLink(r, symbols[i]), symbols[i]), Esc(c.name),
                        Fixed(last, 2), std::to_string(c.averageVolume * rng.Int(2, 9) / 2), PercentText(move)});
    }
    body += Render(t);
  }
  body += Footer(r);                                                                   // 5
  return Document(what, body);
}

// ---- big movers ----------------------------------------------------------------------------------

namespace {

// path does two jobs: it is the list's part of the address and the key by which BigMoversPage
// chooses the shape of a row. head must name the fields in the order that page adds them; the
// first is the exchange, which is written for each list before the branches.
struct BigList {
  const char* path;
  const char* title;
  std::vector<const char*> head;  // fields 3 to 8
};

const std::vector<BigList>& BigLists() {
  static const std::vector<BigList> lists = {
      {"price-gain", "Largest % Gain In Price", {"Market", "Last", "Volume", "Change", "Pct_Change", "Prev_Close"}},
      {"price-loss", "Largest % Loss In Price", {"Market", "Last", "Volume", "Change", "Pct_Change", "Prev_Close"}},
      {"volume-gain", "Largest % Gain In Volume", {"Market", "Last", "Volume", "Avg_Volume", "Pct_Vol_Change", "Pct_Change"}},
      {"volume-loss", "Largest % Loss In Volume", {"Market", "Last", "Volume", "Avg_Volume", "Pct_Vol_Change", "Pct_Change"}},
      {"52wk-high", "52 Week Price Highs", {"Market", "Last", "52_Wk_High", "Change", "Pct_Change", "Volume"}},
      {"52wk-low", "52 Week Price Lows", {"Market", "Last", "52_Wk_Low", "Change", "Pct_Change", "Volume"}},
      {"most-active", "Most Active Stocks", {"Market", "Volume", "Dollar_Volume", "Last", "Change", "Pct_Change"}},
      {"money-movers", "Largest Money Movers", {"Market", "Last", "Dollar_Volume", "Change", "Pct_Change", "Volume"}},
  };
  return lists;
}

// The first 23 characters of a big-movers table's caption, which the program leaves out of
// its window caption.
constexpr std::string_view kBigMoversCaptionPrefix = "Pellmarket Big Movers: ";
// The program cuts off a fixed count of characters, so a prefix of another length stops the build
// here instead of spoiling captions.
static_assert(kBigMoversCaptionPrefix.size() == 23);

}  // namespace

// Compares the exact text, lower case and hyphens included. BigMoversPage does not refuse an
// unknown name but shows the first list, so a caller that wants an error has to ask here first.
bool IsBigMoversList(const std::string& list) {
  for (const auto& l : BigLists())
    if (list == l.path) return true;
  return false;
}

std::string BigMoversPage(const PageRequest& r, const std::string& list) {
  const BigList* info = &BigLists().front();
  for (const auto& l : BigLists())
    if (list == l.path) info = &l;
  std::string exch = r.query.count("exch") ? Lower(r.query.at("exch")) : "nasdaq";
  std::string market = exch == "nyse" ? "NYSE" : exch == "amex" ? "AMEX" : "NASDAQ";
  int start = 1;
  // atoi gives 0 for text that is no number, and the max turns that and negative values into 1.
  if (r.query.count("start")) start = std::max(1, std::atoi(r.query.at("start").c_str()));
  std::string body = Banner(r, "Pellmarket Reports");                                  // 0
  Table lists;                                                                         // 1
  lists.attrs = "cellpadding=\"3\"";
  for (const auto& l : BigLists())
    lists.head.push_back(A(r.root + "/reports/reports/bigmovers/" + l.path + ".asp?exch=" + exch + "&start=1", l.title));
  body += Render(lists);

  Table t;                                                                             // 2
  t.attrs = "border=\"1\" cellpadding=\"2\" cellspacing=\"0\"";
  t.caption = std::string(kBigMoversCaptionPrefix) + info->title + " (" + market + ")";
  t.head = Texts({"Rank", "Symbol", "Company"});
  for (const char* h : info->head) t.head.push_back(Esc(h));
  t.align = {"right", "", "", "", "right", "right", "right", "right", "right"};
  // List, market and start all go into the salt, so each page of twenty has its own pick, which
  // holds for the day.
  auto symbols = PickSymbols(DaySalt(r, std::string(info->path) + market + std::to_string(start)), 20);
  Rng rng(Hash(info->path, 950 + static_cast<uint64_t>(r.step)));
  std::string kind = info->path;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    Company c = CompanyOf(symbols[i]);
    double sign = (kind == "price-loss" || kind == "52wk-low") ? -1 : 1;
    // Draws 0.5 to 30 percent and scales it down with the row, so the moves tend to shrink towards
    // the end: times 1.00 in row 0, 0.70 in row 10 and 0.43 in row 19.
    double pct = sign * rng.Between(0.5, 30) * (1.0 - 0.03 * static_cast<double>(i));
    double last = c.prevClose * (1 + pct / 100);
    double change = last - c.prevClose;
    long long volume = c.averageVolume * rng.Int(1, 12);
    long long avgVolume = c.averageVolume;
    long long dollars = static_cast<long long>(static_cast<double>(volume) * last);
    // Rank, symbol, company and exchange are common to the lists; each branch below adds five more
    // cells, which makes the nine of the head.
    std::vector<std::string> cells{std::to_string(start + static_cast<int>(i)),
                                   A(NewsQuoteLink(r, symbols[i]), symbols[i]), Esc(c.name), Esc(c.exchange)};
    auto add = [&](std::initializer_list<std::string> more) { cells.insert(cells.end(), more); };
    if (kind == "price-gain" || kind == "price-loss")
      add({Fixed(last, 2), std::to_string(volume), ChangeText(change, false), PercentText(pct), Fixed(c.prevClose, 2)});
    else if (kind == "volume-gain" || kind == "volume-loss") {
      // The volume drawn earlier is replaced by one worked out from this percentage, so that the
      // volume, average and percent cells agree: an average of 10000 with +50 gives 15000.
      double volPct = kind == "volume-gain" ? rng.Between(50, 900) : -rng.Between(30, 95);
      volume = std::max<long long>(100, static_cast<long long>(static_cast<double>(avgVolume) * (1 + volPct / 100)));
      add({Fixed(last, 2), std::to_string(volume), std::to_string(avgVolume), PercentText(volPct), PercentText(pct)});
    } else if (kind == "52wk-high" || kind == "52wk-low")
      add({Fixed(last, 2), Fixed(kind == "52wk-high" ? last * 1.002 : last * 0.998, 2), ChangeText(change, false),
           PercentText(pct), Thousands(volume)});
    else if (kind == "most-active")
      add({std::to_string(volume * 4), std::to_string(dollars * 4), Fixed(last, 2), ChangeText(change, false),
           PercentText(pct)});
    else
      add({Fixed(last, 2), std::to_string(dollars), ChangeText(change, false), PercentText(pct), Thousands(volume)});
    t.rows.push_back(cells);
  }
  body += Render(t);
  Table pages;                                                                         // 3
  pages.attrs = "cellpadding=\"3\"";
  pages.head = {A(r.root + "/reports/reports/bigmovers/" + info->path + ".asp?exch=" + exch + "&start=" +
                      std::to_string(start + 20),
                  "Next 20")};
  body += Render(pages);
  body += Footer(r);                                                                   // 4
  return Document(std::string(info->title) + " (" + market + ")", body);
}

// ---- upgrades, downgrades and coverage ---------------------------------------------------------

std::string RatingChangesPage(const PageRequest& r) {
  static const std::vector<std::string> firms = {"Halloway Brothers", "Crestmoor Securities", "Tidewater Capital",
                                                 "Banfield & Ross", "Northline Research", "Quarry Hill Partners",
                                                 "Marchetti Equity", "Sable Point Advisors"};
  // Best rating first: an upgrade lowers the index and a downgrade raises it.
  static const std::vector<std::string> ratings = {"Strong Buy", "Buy", "Outperform", "Market Perform", "Hold",
                                                   "Underperform", "Sell"};
  std::string body = Banner(r, "Pellview Rating Changes");                              // 0
  body += SearchBar(r.root + "/newsquote/q", "s", "Brokers' changes of the last two days.");  // 1, 2
  // Adds two tables to the body, the heading band and the list, so the numbers at the calls go up
  // in pairs. kind 0 is upgrades, 1 downgrades and 2 new coverage, which has one rating column in
  // place of two.
  auto block = [&](const std::string& what, int kind) {
    body += "<table width=\"100%\" cellpadding=\"2\">\n<tr><td bgcolor=\"#dcdcdc\"><b>" + Esc(what) +
            "</b></td></tr>\n</table>\n";
    Table t;
    t.attrs = "border=\"1\" cellpadding=\"2\" cellspacing=\"0\"";
    t.caption = what;
    t.head = kind == 2 ? Texts({"Date", "Company", "Brokerage Firm", "Rating"})
                       : Texts({"Date", "Company", "Brokerage Firm", "From", "To"});
    // Day and step both go into the seed, while the symbols are picked by the day alone: the
    // companies stay and their brokers and ratings change.
    Rng rng(Hash(what, static_cast<uint64_t>(r.now / 86400) * 31 + static_cast<uint64_t>(r.step)));
    auto symbols = PickSymbols(DaySalt(r, what), 14);
    // Lives outside the day loop so that the second day goes on with symbols 7 to 13 instead of
    // repeating the first seven.
    std::size_t next = 0;
    for (int day = 0; day < 2; ++day) {
      std::time_t when = DaysBefore(r.now, day);
      // A line naming the day; it has no rating, and so no link.
      std::vector<std::string> dayRow{Esc(MonthDay(when)), Esc(DateText(when, "%A")), ""};
      // Padded to the width of the heading: four cells for new coverage, five for the others.
      dayRow.push_back("");
      if (kind != 2) dayRow.push_back("");
      t.rows.push_back(dayRow);
      for (int i = 0; i < 7 && next < symbols.size(); ++i, ++next) {
        Company c = CompanyOf(symbols[next]);
        // Kept to 1 to 5, so there is a better rating below it for an upgrade and a worse one
        // above it for a downgrade.
        int from = rng.Int(1, 5);
        // An upgrade lands on 0 to from - 1 and a downgrade on from + 1 to 6, so the rating does
        // change. From 3 (Market Perform), an upgrade gives 0 to 2 and a downgrade 4 to 6.
        int to = kind == 0 ? from - rng.Int(1, from) : kind == 1 ? from + rng.Int(1, 6 - from) : rng.Int(0, 6);
        std::vector<std::string> cells{Esc(MonthDay(when)), A(NewsQuoteLink(r, c.symbol), c.name + " (" + c.symbol + ")"),
                                       Esc(rng.Pick(firms))};
        if (kind == 2) {
          cells.push_back(Esc(ratings[static_cast<std::size_t>(to)]));
        } else {
          cells.push_back(Esc(ratings[static_cast<std::size_t>(from)]));
          cells.push_back(Esc(ratings[static_cast<std::size_t>(std::clamp(to, 0, 6))]));
        }
        t.rows.push_back(cells);
      }
    }
    body += Render(t);
  };
  block("Upgrades", 0);            // 3, 4
  block("Downgrades", 1);          // 5, 6
  block("Coverage Initiated", 2);  // 7, 8
  body += Footer(r);               // 9
  return Document("Upgrades and downgrades", body);
}

// ---- the screening site -----------------------------------------------------------------------

std::string ScreenPage(const PageRequest& r) {
  // A missing key and text that is no number both give 0, which is read below as no choice made.
  auto value = [&](const char* key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? 0 : std::atoi(it->second.c_str());
  };
  int rows = value("noofrecs");
  // Numbers outside 1 to 100 fall back on 25. PickSymbols cuts again at the size of its pool, so
  // 100 asked for gives 80 rows.
  if (rows <= 0 || rows > 100) rows = 25;
  std::string criteria;
  // The fixed order of keys makes the text the same however the address orders them. It is shown
  // on the page and also seeds the result, without the step, so the same choices give the same
  // stocks. noofrecs is not part of it: a larger number keeps the first rows and adds more below.
  for (const char* key : {"sandp", "industry", "book", "pe", "est", "analyst", "peg", "hist", "yield"}) {
    if (r.query.count(key)) criteria += std::string(criteria.empty() ? "" : ", ") + key + " " + r.query.at(key);
  }
  std::string body = Banner(r, "Pellscreen Stock Screener");                          // 0
  Table asked;                                                                         // 1
  asked.attrs = "cellpadding=\"2\"";
  asked.head = Texts({"Criteria", criteria.empty() ? "none (all stocks)" : criteria});
  body += Render(asked);
  // Ranges of the screen's choices, option 1 first.
  auto within = [&](Rng& rng, const char* key, const std::vector<std::pair<double, double>>& ranges, double lo,
                    double hi) {
    // Choices count from 1 and ranges from 0: a pe of 2 takes ranges[1], which is 10 to 20. A
    // value of 0 or past the last choice falls back on lo to hi. Either way one draw is made, so
    // the draws after it keep their places.
    int v = value(key);
    if (v >= 1 && v <= static_cast<int>(ranges.size())) return rng.Between(ranges[v - 1].first, ranges[v - 1].second);
    return rng.Between(lo, hi);
  };
  Table t;                                                                             // 2
  t.attrs = "border=\"1\" cellpadding=\"2\" cellspacing=\"0\"";
  t.caption = "Screen results";
  t.head = Texts({"Company", "Symbol", "Industry", "Price", "P/E", "Price_Book", "PEG", "Yield", "Est_Growth", "Rating"});
  t.align = {"", "", "", "right", "right", "right", "right", "right", "right", "center"};
  Rng rng(Hash(r.path + criteria));
  auto symbols = PickSymbols(Hash(criteria, 77), rows);
  static const std::vector<std::string> ratingNames = {"Strong Buy", "Buy", "Hold", "Moderate Sell", "Strong Sell"};
  for (const auto& s : symbols) {
    Company c = CompanyOf(s);
    double pe = within(rng, "pe", {{5, 10}, {10, 20}, {20, 30}, {30, 60}}, 5, 50);
    double book = within(rng, "book", {{0.2, 0.5}, {0.5, 1}, {1, 2}, {2, 5}, {5, 12}}, 0.3, 8);
    double est = within(rng, "est", {{-15, 0}, {0, 10}, {10, 25}, {25, 60}}, -5, 40);
    double peg = within(rng, "peg", {{0.2, 0.5}, {0.5, 0.65}, {0.65, 1}, {1, 1.3}, {1.3, 1.7}, {1.7, 4}}, 0.3, 3);
    double yield = within(rng, "yield", {{0, 0}, {0.1, 2}, {2, 4}, {4, 6}, {6, 10}}, 0, 5);
    int analyst = value("analyst");
    std::string rating = analyst >= 1 && analyst <= 5 ? ratingNames[static_cast<std::size_t>(analyst - 1)] : rng.Pick(ratingNames);
    // A chosen industry is shown by its number, in place of the one CompanyOf gave.
    std::string industry = value("industry") ? "Industry group " + std::to_string(value("industry")) : c.industry;
    t.rows.push_back({A(NewsQuoteLink(r, s), c.name),
                      A(r.root + "/estimates/p/" + PathEscape(Letter(s)) + "/" + PathEscape(s) + ".html", s),
                      Esc(industry), Fixed(c.price, 2), Fixed(pe, 1), Fixed(book, 2), Fixed(peg, 2),
                      Fixed(yield, 2) + "%", Fixed(est, 1) + "%", Esc(rating)});
  }
  body += Render(t);
  body += Footer(r);                                                                   // 3
  return Document("Stock screen", body);
}

// ---- pages for the browser ---------------------------------------------------------------------

std::string BrowserPage(const PageRequest& r, const std::string& title, const std::vector<std::string>& lines) {
  // The lines are plain text and get escaped, so links cannot be passed in through them.
  std::string body = Banner(r, title);
  body += "<h1>" + Esc(title) + "</h1>\n";
  for (const auto& line : lines) body += "<p>" + Esc(line) + "</p>\n";
  body += Footer(r);
  return Document(title, body);
}

std::string HomePage(const PageRequest& r) {
  return BrowserPage(r, "Pellandor",
                     {"Pellandor keeps five sets of your stocks with their target prices, fetches their quotes, "
                      "news, analysts' recommendations and company data, and shows them without going on line again.",
                      "This is the sample home page; the program's own pages are not served here."});
}

std::string IndexPage(const PageRequest& r) {
  std::string body = Banner(r, "Pellandor sample site");
  body += "<h1>Pellandor sample site</h1>\n<p>Made-up pages in the shapes the program reads. Try:</p>\n<ul>\n";
  // The text shows the path without the root, while the link has it in front. The last path is an
  // example of the fault prefix explained below the list.
  for (const char* path : {"/quote/fq/quotecom/quote?symbols=ABC", "/newsquote/q?s=ABC",
                           "/analysts/cgi-bin/ShowFreeCompRep?ABC",
                           "/company/cgi-bin/JMFR/FreeReport?ref=DEF&ticker=ABC&hist=2",
                           "/company/cgi-bin/JMFR/FreeReport?ref=DEF&ticker=ABC&hist=1", "/company/cgi-bin/25_surp",
                           "/estimates/z/a/a/ABC.html", "/estimates/t/a/ABC.html", "/estimates/c/u.html",
                           "/filings/brand/yahoo/search/?sym=ABC", "/options/cgi-bin/cboeopt.exe?ticker=ABC&ALL=1",
                           "/lists/dljd/mwwinners.htm", "/lists/dljd/mwlosers.htm",
                           "/reports/reports/bigmovers/price-gain.asp?exch=nasdaq&start=1",
                           "/screen/basicscreen.asp?noofrecs=25&industry=0&name=Select",
                           "/_fault/http500/quote/fq/quotecom/quote?symbols=ABC"})
    body += "<li>" + A(r.root + path, path) + "</li>\n";
  body += "</ul>\n<p>Misbehaviour: put /_fault/KIND/ before any path, KIND one of short, http500, http404, "
          "stall:SECONDS, reset, trickle:MILLISECONDS, huge, garbage.</p>\n";
  body += Footer(r);
  return Document("Pellandor sample site", body);
}

// Needs no page request and adds no padding. The status number serves as both title and heading,
// and only the passed text has to be escaped.
std::string ErrorPage(int status, const std::string& what) {
  return "<html><head><title>" + std::to_string(status) + "</title></head><body><h1>" + std::to_string(status) +
         "</h1><p>" + Esc(what) + "</p></body></html>\n";
}

// Left without the padding of AtLeast1000: at about a hundred characters it is well under the 1200
// which that function fills up to.
std::string ShortPage() {
  return "<html><head><title>Busy</title></head><body><p>The service is busy. Please try again later.</p>"
         "</body></html>\n";
}

}  // namespace sample
