// sample-site: a web server on 127.0.0.1 that stands in for every outside financial site the
// program talks to, with made-up data in the shapes the program reads.
//
//   sample-site [--port N] [--port-file F] [--fault KIND[:N]] [--steady] [--compress] [--quiet]
//
//   --port N       the port (default 47311; 0 lets the system choose one)
//   --port-file F  writes the port into F as soon as the server can take connections
//   --fault KIND   misbehaves on every request, as the /_fault/ prefix below does
//   --steady       every page as at its first fetch (prices and news do not move)
//   --compress     pages compressed as the client accepts (gzip, Brotli); without it every
//                  page goes out as it is, whatever the request's Accept-Encoding says
//   --quiet        no line per request on standard output
//
// Each site lives under its own path prefix (the defaults of src/update/Sites.h):
//
//   /company    /cgi-bin/JMFR/FreeReport?ref=DEF&ticker=S&hist=2 (balance sheet) or &hist=1
//               (income statement): the statement is table 0; /cgi-bin/25_surp: table 0
//   /estimates  /z/a/l/S.html earnings estimates (tables 3, 7, 8); /t/l/S.html insider
//               trades (table 2); /c/u.html upgrades, downgrades, coverage (tables 4, 6, 8);
//               browser pages /n/l/S.html (company news), /p/l/S.html (profile), insiders
//   /filings    /brand/yahoo/search/?sym=S quarterly reports (table 3); browser pages
//   /lists      /dljd/mwwinners.htm, /dljd/mwlosers.htm: lists NYSE, AMEX, Nasdaq at tables
//               2, 3, 4
//   /reports    /reports/bigmovers/LIST.asp?exch=nasdaq&start=1, LIST one of price-gain,
//               price-loss, volume-gain, volume-loss, 52wk-high, 52wk-low, most-active,
//               money-movers: the list is table 2, its caption 23 characters of prefix and
//               the list's name
//   /quote      /fq/quotecom/quote?symbols=S: company name and quote time head table 5,
//               table 6 holds nine lines of values in columns 1 and 4
//   /newsquote  /q?s=S: a "Recent News" section up to the next "<hr>", its table of date,
//               time, headline (link to the story), category and source; /q?s=S&d=v2 quote and
//               reports, /l?s=TEXT symbol lookup, /story/S/N.html a full story (browser pages)
//   /analysts   /cgi-bin/ShowFreeCompRep?S: "Current Average Recommendation" followed by
//               <font color=#0000ee>VALUE</font>
//   /options    /cgi-bin/cboeopt.exe?ticker=S&ALL=1: the chain is table 4, calls in fields
//               0-6, puts in 7-13 under the same headings, two lines before the options;
//               the option links are relative to /options/ (/cgi-bin/opquote.exe?option=..)
//   /screen     /basicscreen.asp?noofrecs=25&...: the results are table 2 (ten fields)
//   browser only: /charts/c/PERIOD/l/S.gif, /intraday/b?s=S,
//               /ratiocharts/home/wchart/chart.html?id=..&symbol=S&field=F,
//               /news2/news/pressrel.asp?Symbol=S, /news3/bin/headlines?...&Query=S,
//               /news4/search/news?...&TickerSymbols=S, /home; / lists all of this.
//
// A symbol is any text of 1 to 10 characters; every such symbol has its company, made up from
// the symbol's text, the same in every run. Pages change a little each time they are served
// (prices move, news arrive), unless --steady. The symbol NOSUCH (and an empty or longer
// symbol) gets a page "No such symbol" of more than 1000 bytes that holds no table and none of
// the texts the program searches for, so each reader finds no information in it.
//
// Misbehaviour on request: /_fault/KIND[:N]/ before any path serves that path with a fault
// (so a site's base address in sites.ini can point at a failing site):
//   short         a page of fewer than 1000 bytes, status 200
//   http500       status 500
//   http404       status 404
//   stall[:S]     waits S seconds (default 5, fractions allowed), then answers normally
//   reset         declares the page's length, sends half of it and closes the connection
//   trickle[:MS]  sends the page in pieces of 64 bytes, MS milliseconds apart (default 100)
//   huge          the page padded out to a body of 40 MB
//   garbage       4096 bytes that are no HTML, labelled text/html
// --fault KIND[:N] applies one of them to every request; a request's own /_fault/ prefix wins.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <httplib.h>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "SampleSite.h"

using namespace sample;

namespace {

struct Options {
  int port = 47311;
  std::string portFile;
  std::string fault;
  bool steady = false;
  bool compress = false;
  bool quiet = false;
};

struct Fault {
  std::string kind;  // empty: none
  double arg = -1;   // the number after ":", -1 when none
};

constexpr std::size_t kHugeBytes = 40u * 1024u * 1024u;

struct Reply {
  int status = 200;
  std::string body;
  std::string type = "text/html; charset=utf-8";
};

// ---- state shared by the request threads -------------------------------------------------------

Options gOptions;
std::mutex gStepMutex;
std::map<std::string, int> gSteps;
std::mutex gStopMutex;
std::condition_variable gStopCv;
bool gStopping = false;

int NextStep(const std::string& key) {
  if (gOptions.steady) return 0;
  std::lock_guard<std::mutex> lock(gStepMutex);
  return gSteps[key]++;
}

// Sleeps, but wakes at once when the server stops. False when it stopped.
bool Pause(std::chrono::milliseconds ms) {
  std::unique_lock<std::mutex> lock(gStopMutex);
  return !gStopCv.wait_for(lock, ms, [] { return gStopping; });
}

// ---- addresses ------------------------------------------------------------------------------------

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX decoding; "+" stays "+" (the program encodes blanks as %20).
std::string Decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::vector<std::string> Segments(std::string_view path) {
  std::vector<std::string> out;
  std::size_t start = path.empty() || path[0] != '/' ? 0 : 1;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    out.push_back(Decode(path.substr(start, slash - start)));
    start = slash + 1;
  }
  return out;
}

std::map<std::string, std::string> ParseQuery(std::string_view q) {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  while (start <= q.size() && !q.empty()) {
    auto amp = q.find('&', start);
    if (amp == std::string_view::npos) amp = q.size();
    std::string_view pair = q.substr(start, amp - start);
    if (!pair.empty()) {
      auto eq = pair.find('=');
      std::string key = Decode(pair.substr(0, eq));
      std::string value = eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
      out.emplace(key, value);
    }
    start = amp + 1;
  }
  return out;
}

std::optional<Fault> ParseFault(std::string_view text) {
  Fault f;
  auto colon = text.find(':');
  f.kind = std::string(text.substr(0, colon));
  if (colon != std::string_view::npos) {
    std::string number(text.substr(colon + 1));
    char* end = nullptr;
    f.arg = std::strtod(number.c_str(), &end);
    if (number.empty() || *end != '\0' || f.arg < 0) return std::nullopt;
  }
  static const char* kinds[] = {"short", "http500", "http404", "stall", "reset", "trickle", "huge", "garbage"};
  for (const char* k : kinds)
    if (f.kind == k) return f;
  return std::nullopt;
}

std::string WithoutSuffix(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return {};
  return name.substr(0, name.size() - suffix.size());
}

// The estimates and chart sites file a symbol under its first character in lower case; a
// letter that does not match is a wrong address.
bool LetterFits(const std::string& letter, const std::string& symbol) {
  if (symbol.empty()) return true;
  auto c = static_cast<unsigned char>(symbol[0]);
  if (c >= 0x80) return true;
  return letter.size() == 1 && letter[0] == static_cast<char>(std::tolower(c));
}

// ---- the sites -----------------------------------------------------------------------------------

Reply Html(std::string body) { return Reply{200, std::move(body)}; }
Reply NotFound(const std::string& target) { return Reply{404, ErrorPage(404, "No page at " + target)}; }

// A page about one stock; unknown symbols get the "No such symbol" page.
template <class Build>
Reply StockPage(PageRequest& r, const std::string& kind, const std::string& siteTitle, Build build) {
  if (IsUnknownSymbol(r.symbol)) return Html(UnknownSymbolPage(r, siteTitle));
  r.step = NextStep(kind + "|" + r.symbol);
  return Html(build(r));
}

Reply MarketPage(PageRequest& r, const std::string& kind, const std::function<std::string(const PageRequest&)>& build) {
  r.step = NextStep(kind);
  return Html(build(r));
}

Reply Browser(const PageRequest& r, const std::string& title, std::vector<std::string> lines) {
  return Html(BrowserPage(r, title, lines));
}

std::string Param(const PageRequest& r, const std::string& key) {
  auto it = r.query.find(key);
  return it == r.query.end() ? std::string() : it->second;
}

Reply Route(PageRequest& r, const std::vector<std::string>& seg, const std::string& rawQuery, const std::string& target) {
  const std::string& site = seg[0];
  std::vector<std::string> p(seg.begin() + 1, seg.end());
  if (!p.empty() && p.back().empty() && p.size() > 1) p.pop_back();  // a closing "/"
  // The path below the site's prefix is `parts`, "*" standing for any one segment.
  auto is = [&](std::initializer_list<const char*> parts) {
    if (p.size() != parts.size()) return false;
    std::size_t i = 0;
    for (const char* part : parts) {
      if (std::string_view(part) != "*" && p[i] != part) return false;
      ++i;
    }
    return true;
  };
  r.path = target;

  if (site.empty()) return Html(IndexPage(r));
  if (site == "home") return Html(HomePage(r));

  if (site == "company") {
    if (is({"cgi-bin", "JMFR", "FreeReport"})) {
      r.symbol = Param(r, "ticker");
      std::string hist = Param(r, "hist");
      if (hist == "2") return StockPage(r, "abs", "Pellreport Company Reports", BalanceSheetPage);
      if (hist == "1") return StockPage(r, "ais", "Pellreport Company Reports", IncomeStatementPage);
      return NotFound(target);
    }
    if (is({"cgi-bin", "25_surp"})) return MarketPage(r, "surprises", SurprisesPage);
  }

  if (site == "estimates") {
    if (is({"z", "a", "*", "*"})) {
      r.symbol = WithoutSuffix(p[3], ".html");
      if (!LetterFits(p[2], r.symbol) || p[3].size() < 5) return NotFound(target);
      return StockPage(r, "estimates", "Pellview Estimates", EstimatesPage);
    }
    if (is({"t", "insider", "*", "*"}))
      return Browser(r, "Insider " + WithoutSuffix(p[3], ".html") + " of " + p[2],
                     {"The filings of one insider of " + p[2] + ", newest first.",
                      "Trades on this page are made up, like everything on this site."});
    if (is({"t", "*", "*"})) {
      r.symbol = WithoutSuffix(p[2], ".html");
      if (!LetterFits(p[1], r.symbol) || p[2].size() < 5) return NotFound(target);
      return StockPage(r, "insiders", "Pellview Insider Trades", InsiderTradesPage);
    }
    if (is({"c", "u.html"})) return MarketPage(r, "ratings", RatingChangesPage);
    if (is({"n", "*", "*"}))
      return Browser(r, "Company news: " + WithoutSuffix(p[2], ".html"),
                     {"The latest headlines about " + WithoutSuffix(p[2], ".html") + " from all our wires."});
    if (is({"p", "*", "*"})) {
      std::string s = WithoutSuffix(p[2], ".html");
      Company c = CompanyOf(s);
      return Browser(r, "Profile: " + s,
                     {c.name + " (" + s + ")", "Industry: " + c.industry + ", sector " + c.sector,
                      "Listed on " + c.exchange + "."});
    }
  }

  if (site == "filings") {
    if (is({"brand", "yahoo", "search"})) {
      r.symbol = Param(r, "sym");
      return StockPage(r, "filings", "Pellfile Filings", QuarterlyReportsPage);
    }
    if (is({"company", "*"}))
      return Browser(r, "Filings of " + WithoutSuffix(p[1], ".html"), {"Every filing of the company, newest first."});
    if (is({"doc", "*", "*"}))
      return Browser(r, "Filing " + WithoutSuffix(p[2], ".html") + " of " + p[1],
                     {"The full text of the filing would stand here."});
  }

  if (site == "lists") {
    if (is({"dljd", "mwwinners.htm"}))
      return MarketPage(r, "winners", [](const PageRequest& q) { return WinnersLosersPage(q, true); });
    if (is({"dljd", "mwlosers.htm"}))
      return MarketPage(r, "losers", [](const PageRequest& q) { return WinnersLosersPage(q, false); });
  }

  if (site == "reports" && is({"reports", "bigmovers", "*"})) {
    std::string list = WithoutSuffix(p[2], ".asp");
    if (IsBigMoversList(list))
      return MarketPage(r, "big|" + list, [list](const PageRequest& q) { return BigMoversPage(q, list); });
  }

  if (site == "quote" && is({"fq", "quotecom", "quote"})) {
    r.symbol = Param(r, "symbols");
    return StockPage(r, "quote", "Pellquote Quotes", QuotePage);
  }

  if (site == "newsquote") {
    if (is({"q"})) {
      r.symbol = Param(r, "s");
      if (r.query.count("d")) {
        Company c = CompanyOf(r.symbol);
        return Browser(r, "Quote and reports: " + r.symbol,
                       {c.name + " (" + r.symbol + ")", "Research reports, filings and the latest quote."});
      }
      return StockPage(r, "news", "Pellquote News", NewsQuotePage);
    }
    if (is({"l"})) {
      std::string text = Param(r, "s");
      return Browser(r, "Symbol lookup", {"Companies whose name holds \"" + text + "\":",
                                          "ABC  " + CompanyOf("ABC").name, "XYZ  " + CompanyOf("XYZ").name});
    }
    if (is({"story", "*", "*"}))
      return Browser(r, "Story " + WithoutSuffix(p[2], ".html") + " about " + p[1],
                     {"The full text of the story would stand here.", "Symbol: " + p[1]});
  }

  if (site == "analysts" && is({"cgi-bin", "ShowFreeCompRep"})) {
    r.symbol = Decode(rawQuery);
    return StockPage(r, "analysts", "Pellview Analysts' Reports", AnalystsReportPage);
  }

  if (site == "options") {
    if (is({"cgi-bin", "cboeopt.exe"})) {
      r.symbol = Param(r, "ticker");
      return StockPage(r, "options", "Pelloption Option Chains", OptionChainPage);
    }
    if (is({"cgi-bin", "opquote.exe"}))
      return Browser(r, "Option " + Param(r, "option"), {"Quote and history of the option " + Param(r, "option") + "."});
  }

  if (site == "charts" && is({"c", "*", "*", "*"})) {
    std::string s = WithoutSuffix(p[3], ".gif");
    static const std::map<std::string, std::string> periods = {
        {"3m", "3 months"}, {"1y", "1 year"}, {"2y", "2 years"}, {"5y", "5 years"},
        {"my", "all years"}, {"mym", "all years with moving averages"}, {"mys", "all years against the S&P 500"}};
    auto it = periods.find(p[1]);
    if (it != periods.end() && !s.empty() && LetterFits(p[2], s))
      return Browser(r, "Chart of " + s, {"Price chart of " + s + " over " + it->second + "."});
  }
  if (site == "intraday" && is({"b"}))
    return Browser(r, "Intraday chart of " + Param(r, "s"), {"Today's prices of " + Param(r, "s") + ", minute by minute."});
  if (site == "ratiocharts" && is({"home", "wchart", "chart.html"}))
    return Browser(r, "Ratio chart: " + Param(r, "field") + " of " + Param(r, "symbol"),
                   {"Partner " + Param(r, "id") + " asked for the history of " + Param(r, "field") + " of " +
                    Param(r, "symbol") + "."});
  if (site == "news2" && is({"news", "pressrel.asp"}))
    return Browser(r, "Investor news: " + Param(r, "Symbol"), {"Press releases of " + Param(r, "Symbol") + "."});
  if (site == "news3" && is({"bin", "headlines"}))
    return Browser(r, "Filings headlines: " + Param(r, "Query"),
                   {"Headlines by " + Param(r, "SearchOption") + " " + Param(r, "Query") + "."});
  if (site == "news4" && is({"search", "news"}))
    return Browser(r, "Market news: " + Param(r, "TickerSymbols"),
                   {"The " + Param(r, "ResultCount") + " latest stories about " + Param(r, "TickerSymbols") + "."});
  if (site == "screen" && is({"basicscreen.asp"})) return MarketPage(r, "screen", ScreenPage);

  return NotFound(target);
}

// ---- answering, with or without a fault ---------------------------------------------------------

void Send(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, reply.type);
}

void SendWithFault(httplib::Response& res, const Reply& normal, const Fault& fault, const std::string& target) {
  const std::string& k = fault.kind;
  if (k.empty()) return Send(res, normal);
  if (k == "short") return Send(res, Reply{200, ShortPage()});
  if (k == "http500") return Send(res, Reply{500, ErrorPage(500, "Internal server error")});
  if (k == "http404") return Send(res, Reply{404, ErrorPage(404, "No page at " + target)});
  if (k == "stall") {
    double seconds = fault.arg >= 0 ? fault.arg : 5.0;
    if (!Pause(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)))) return Send(res, Reply{503, ErrorPage(503, "Stopping")});
    return Send(res, normal);
  }
  if (k == "garbage") {
    Rng rng(Hash(target, 99));
    std::string bytes(4096, '\0');
    for (char& b : bytes) b = static_cast<char>(rng.Next() & 0xff);
    return Send(res, Reply{200, bytes});
  }
  res.status = normal.status;
  auto body = std::make_shared<std::string>(normal.body);
  if (k == "reset") {
    std::size_t half = body->size() / 2;
    res.set_content_provider(body->size(), normal.type, [body, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset >= half) return false;  // the rest never comes: the connection closes
      sink.write(body->data() + offset, half - offset);
      return true;
    });
    return;
  }
  if (k == "trickle") {
    auto pause = std::chrono::milliseconds(static_cast<long long>(fault.arg >= 0 ? fault.arg : 100));
    res.set_content_provider(body->size(), normal.type, [body, pause](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
      if (offset > 0 && !Pause(pause)) return false;
      sink.write(body->data() + offset, std::min<std::size_t>(64, length));
      return true;
    });
    return;
  }
  if (k == "huge") {
    // The page without its end, filler lines up to 40 MB, then the end.
    static const std::string closing = "</body>\n</html>\n";
    static const std::string filler = "<p>More of the same, to make this page very long indeed.</p>\n";
    auto cut = body->rfind("</body>");
    auto head = std::make_shared<std::string>(body->substr(0, cut == std::string::npos ? body->size() : cut));
    res.set_content_provider(kHugeBytes, normal.type, [head](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
      const std::size_t want = std::min<std::size_t>(65536, length);
      const std::size_t fillEnd = kHugeBytes - closing.size();
      std::string chunk;
      while (chunk.size() < want) {
        std::size_t at = offset + chunk.size(), room = want - chunk.size();
        if (at < head->size()) {
          chunk.append(*head, at, std::min(head->size() - at, room));
        } else if (at < fillEnd) {
          std::size_t pos = (at - head->size()) % filler.size();
          chunk.append(filler, pos, std::min({filler.size() - pos, fillEnd - at, room}));
        } else {
          chunk.append(closing, at - fillEnd, room);
        }
      }
      sink.write(chunk.data(), chunk.size());
      return true;
    });
    return;
  }
  Send(res, normal);
}

void Handle(const httplib::Request& req, httplib::Response& res, const Fault& globalFault) {
  std::string target = req.target.empty() ? req.path : req.target;
  auto qmark = target.find('?');
  std::string path = target.substr(0, qmark);
  std::string rawQuery = qmark == std::string::npos ? std::string() : target.substr(qmark + 1);

  Fault fault = globalFault;
  if (path.rfind("/_fault/", 0) == 0) {
    auto end = path.find('/', 8);
    std::string faultText = path.substr(8, end == std::string::npos ? std::string::npos : end - 8);
    auto parsed = ParseFault(faultText);
    if (!parsed) return Send(res, Reply{400, ErrorPage(400, "Unknown fault: " + faultText)});
    fault = *parsed;
    path = end == std::string::npos ? "/" : path.substr(end);
  }

  PageRequest r;
  std::string host = req.get_header_value("Host");
  r.root = "http://" + (host.empty() ? "127.0.0.1:" + std::to_string(req.local_port) : host);
  r.query = ParseQuery(rawQuery);
  r.now = gOptions.steady ? std::time_t(1741014000) : std::time(nullptr);  // steady: a fixed trading day
  std::vector<std::string> seg = Segments(path);
  Reply normal = Route(r, seg, rawQuery, path + (rawQuery.empty() ? "" : "?" + rawQuery));
  SendWithFault(res, normal, fault, target);
}

// ---- start-up ------------------------------------------------------------------------------------

void Usage() {
  std::cerr << "usage: sample-site [--port N] [--port-file F] [--fault KIND[:N]] [--steady] [--compress] [--quiet]\n"
               "  KIND: short, http500, http404, stall[:seconds], reset, trickle[:milliseconds], huge, garbage\n";
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--port") {
      const char* v = value();
      char* end = nullptr;
      long port = v ? std::strtol(v, &end, 10) : -1;
      if (!v || *end != '\0' || port < 0 || port > 65535) return false;
      o.port = static_cast<int>(port);
    } else if (a == "--port-file") {
      const char* v = value();
      if (!v) return false;
      o.portFile = v;
    } else if (a == "--fault") {
      const char* v = value();
      if (!v || !ParseFault(v)) return false;
      o.fault = v;
    } else if (a == "--steady") {
      o.steady = true;
    } else if (a == "--compress") {
      o.compress = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else {
      return false;
    }
  }
  return true;
}

bool WritePortFile(const std::string& file, int port) {
  std::string temp = file + ".part";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << port << "\n";
    if (!out) return false;
  }
  return std::rename(temp.c_str(), file.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseArgs(argc, argv, gOptions)) {
    Usage();
    return 2;
  }
  // Stop on SIGINT and SIGTERM: a thread of its own waits for them, so that stopping the
  // server does not happen inside a signal handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  // Small answers go out at once, not after the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  Fault globalFault;
  if (!gOptions.fault.empty()) globalFault = *ParseFault(gOptions.fault);
  server.Get("[\\s\\S]*", [globalFault](const httplib::Request& req, httplib::Response& res) {
    // httplib compresses a page whenever the request accepts it; the request the server
    // hands us is its own object, so forgetting what it accepts sends the page as it is.
    if (!gOptions.compress) const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    Handle(req, res, globalFault);
  });
  if (!gOptions.quiet) {
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::printf("%s %s %d\n", req.method.c_str(), req.target.c_str(), res.status);
      std::fflush(stdout);
    });
  }

  int port = gOptions.port;
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
      std::cerr << "sample-site: cannot listen on 127.0.0.1\n";
      return 1;
    }
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    std::cerr << "sample-site: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  if (!gOptions.portFile.empty() && !WritePortFile(gOptions.portFile, port)) {
    std::cerr << "sample-site: cannot write " << gOptions.portFile << "\n";
    return 1;
  }
  std::printf("listening on http://127.0.0.1:%d\n", port);
  std::fflush(stdout);

  std::thread waiter([&server, stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    {
      std::lock_guard<std::mutex> lock(gStopMutex);
      gStopping = true;
    }
    gStopCv.notify_all();
    server.stop();
  });

  bool served = server.listen_after_bind();
  {
    std::lock_guard<std::mutex> lock(gStopMutex);
    if (!gStopping) pthread_kill(waiter.native_handle(), SIGTERM);  // wake the waiter to end it
  }
  waiter.join();
  return served || gStopping ? 0 : 1;
}
