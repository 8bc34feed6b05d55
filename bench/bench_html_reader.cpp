// The page table reader against libxml2's bare parse of the same page (a tree built and freed,
// nothing read from it): a quote page of about 20 KB and an option-chain page of about 2 MB.
// Each reader benchmark reports `x_bare`, its time over the bare parse's; the ratios are
// printed again after the run.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "platform/html/HtmlDatabase.h"

namespace {

std::string quotePage() {
  std::string p =
      "<html><head><title>ACME Corp (ACME) quote</title><meta http-equiv=\"Content-Type\" "
      "content=\"text/html; charset=iso-8859-1\"><script>var ad='<table>';function f(){return 1;}</script>"
      "<style>td{font-family:arial}</style></head><body bgcolor=white>";
  // Tables 0 to 4: the site's frame, menus and ads.
  for (int t = 0; t < 5; ++t) {
    p += "<table width=100% border=0 cellspacing=0><tr>";
    for (int c = 0; c < 6; ++c)
      p += "<td nowrap><font face=arial size=-1><a href=\"/m/" + std::to_string(t * 10 + c) + "\">Menu " +
           std::to_string(c) + "</a>&nbsp;|&nbsp;</font></td>";
    p += "</tr><tr><td colspan=6><img src=\"/i/spacer.gif\" width=1 height=4></td></tr></table>\n";
  }
  p += "<table><tr><td><b>ACME CORP</b></td><td>4:01PM ET</td></tr></table>\n<table border=1>";
  const char* labels[] = {"Last Trade", "Change", "Prev Cls", "Volume", "Open", "Day's Range", "Bid", "Ask", "52-wk"};
  for (int r = 0; r < 9; ++r)
    p += std::string("<tr><td><font size=-1>") + labels[r] + "</font></td><td align=right><b>" +
         std::to_string(40 + r) + "&nbsp;1/4</b></td><td>&nbsp;</td><td><small>x</small></td><td>" +
         std::to_string(r * 1000) + "</td></tr>";
  p += "</table>\n";
  while (p.size() < 20 * 1024)
    p += "<p><font size=-2>Quotes delayed 20 minutes. <a href=\"/disclaimer\">Terms</a> &copy; ACME Data.</font></p>\n";
  return p + "</body></html>";
}

std::string chainPage() {
  std::string p = "<html><head><title>ACME options</title></head><body>";
  for (int t = 0; t < 4; ++t)
    p += "<table><tr><td><a href=\"/nav/" + std::to_string(t) + "\">Nav</a></td><td>Expiry " + std::to_string(t) +
         "</td></tr></table>\n";
  p += "<table cellpadding=2 border=0><tr>";
  const char* cols[] = {"Symbol", "Last", "Chg", "Bid", "Ask", "Vol", "Open Int"};
  for (int half = 0; half < 2; ++half)
    for (const char* c : cols) p += std::string("<th bgcolor=#dcdcdc><font size=-1>") + c + "</font></th>";
  p += "</tr>\n";
  for (int r = 0; p.size() < 2 * 1024 * 1024; ++r) {
    p += "<tr>";
    for (int half = 0; half < 2; ++half) {
      std::string sym = std::string("ACM") + (half ? "P" : "C") + std::to_string(r);
      p += "<td nowrap><a href=\"/q/op?s=" + sym + "\"><font size=-1>" + sym + "</font></a></td>";
      for (int c = 1; c < 7; ++c)
        p += "<td align=right><font size=-1>" + std::to_string((r * 7 + c) % 100) + "." + std::to_string(c) +
             "</font></td>";
    }
    p += "</tr>\n";
  }
  return p + "</table></body></html>";
}

const std::string& page(int which) {
  static const std::string quote = quotePage(), chain = chainPage();
  return which == 0 ? quote : chain;
}

const char* const kNames[] = {"quote 20 KB", "option chain 2 MB"};

void bareParse(const std::string& p) {
  htmlDocPtr doc = htmlReadMemory(p.data(), int(p.size()), nullptr, "UTF-8",
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                      HTML_PARSE_NONET | HTML_PARSE_COMPACT);
  benchmark::DoNotOptimize(doc);
  xmlFreeDoc(doc);
}

// What a caller does with it: open, take the table it wants, all its rows.
void readPage(const std::string& p, int table) {
  auto db = platform::HtmlDatabase::fromBytes(p);
  auto rs = db->openRecordset(db->tableDef(table).name);
  auto rows = rs.GetRows(rs.RecordCount());
  benchmark::DoNotOptimize(rows.at(rows.columns() - 1, rows.rows() - 1));
}

std::map<int, double> bareSeconds, readerSeconds;

template <class F>
double secondsPerRun(benchmark::State& state, F&& run) {
  auto t0 = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    run();
    ++n;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(n ? n : 1);
}

void BM_BareParse(benchmark::State& state) {
  const int which = int(state.range(0));
  const std::string& p = page(which);
  state.SetLabel(kNames[which]);
  bareSeconds[which] = secondsPerRun(state, [&] { bareParse(p); });
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.size()));
}

void BM_Reader(benchmark::State& state) {
  const int which = int(state.range(0));
  const std::string& p = page(which);
  state.SetLabel(kNames[which]);
  if (!bareSeconds.count(which)) {  // run alone: time the bare parse here
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) bareParse(p);
    bareSeconds[which] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 20;
  }
  readerSeconds[which] = secondsPerRun(state, [&] { readPage(p, which == 0 ? 6 : 4); });
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.size()));
  state.counters["x_bare"] = readerSeconds[which] / bareSeconds[which];
}

BENCHMARK(BM_BareParse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reader)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& [which, reader] : readerSeconds)
    if (bareSeconds.count(which))
      std::printf("reader / bare parse, %s (%zu bytes): %.2f (%.0f us against %.0f us)\n", kNames[which],
                  page(which).size(), reader / bareSeconds[which], reader * 1e6, bareSeconds[which] * 1e6);
  return 0;
}
