// The data sheet's option chain of 10,000 options: filling the grid from the cached page and
// sorting it by a double click on its "Last Sale" column, against the page reader's time for
// that table (reading the page and every row of the chain). Prints fill and sort / read.
//
//   bench_sheet_sort [--runs N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Timing.h"
#include "datasheet/Sheets.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/html/HtmlDatabase.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Headless.h"
#include "settings/Globals.h"
#include "settings/mdlRegistry.h"
#include "update/CacheFiles.h"
#include "update/HtmlTableImport.h"

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::Median;
using bench::Millis;

constexpr int kOptions = 10000;
constexpr int kChainTable = 4;

// A made-up number text with two decimals.
std::string Price(uint32_t& x) {
  x = x * 1664525u + 1013904223u;
  unsigned cents = (x >> 8) % 50000;
  return std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10);
}

// An option chain page as the option site has it: four tables before the chain, the chain's
// headings the same for both halves, two lines that name the underlying and the halves, then
// one line for each pair of a call and a put.
std::string ChainPage() {
  std::string page = "<html><head><title>Option chain</title></head><body>\n";
  for (int t = 0; t < kChainTable; ++t) page += "<table><tr><td>Filler</td></tr></table>\n";
  page += "<table>\n<tr>";
  for (int half = 0; half < 2; ++half)
    for (const char* h : {"Symbol", "Last Sale", "Net", "Bid", "Ask", "Vol", "Open Int"})
      page += std::string("<th>") + h + (half ? "s" : "") + "</th>";
  page += "</tr>\n";
  auto line = [&](const std::string& call, const std::string& put) {
    page += "<tr><td>" + call + "</td>";
    for (int f = 1; f < 7; ++f) page += "<td>" + std::to_string(f) + "</td>";
    page += "<td>" + put + "</td>";
    for (int f = 8; f < 14; ++f) page += "<td>" + std::to_string(f) + "</td>";
    page += "</tr>\n";
  };
  line("IBM (IBM Corp)", "Quote time");
  line("Calls", "Puts");
  uint32_t x = 12345;
  for (int i = 0; i < kOptions; ++i) {
    std::string month = std::string(1, char('A' + i % 12)), strike = std::to_string(50 + i / 12);
    auto link = [&](const char* kind) {
      std::string symbol = "IBM" + month + strike + kind;
      return "<a href=\"/cgi-bin/opquote.exe?option=" + symbol + "\">" + symbol + "</a>";
    };
    page += "<tr><td>" + link("C") + "</td>";
    for (int f = 1; f < 7; ++f) page += "<td align=\"right\">" + (f == 5 || f == 6 ? std::to_string(x % 9000) : Price(x)) + "</td>";
    page += "<td>" + link("P") + "</td>";
    for (int f = 8; f < 14; ++f) page += "<td align=\"right\">" + Price(x) + "</td>";
    page += "</tr>\n";
  }
  return page + "</table>\n</body></html>\n";
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));

  char t[] = "/tmp/pellandor-bench-sort-XXXXXX";
  fs::path folder = mkdtemp(t);
  ui::HeadlessScope headless;
  auto store = platform::SettingsStore::memory();
  UseSettingsStore(store.get());
  SetProgramFolder(folder.string());
  ResetProgramValues();
  fs::create_directories(cache::DataSheetFolder(folder.string()));
  CurrentSymbol = "IBM";
  const std::string file = cache::DataSheetFile(folder.string(), cache::OptionChainPage(CurrentSymbol));
  std::ofstream(file, std::ios::binary) << ChainPage();

  std::vector<double> reads, fills, sorts, ratios;
  size_t rows = 0;
  {
    Sheets& s = ui::Instance<Sheets>();
    for (int i = 0; i <= runs; ++i) {  // the first of them warms up
      auto start = Clock::now();
      {
        auto db = HtmlTableImport(file);
        platform::RecordSet rs = db->openRecordset(db->tableDef(kChainTable).name);
        platform::Rows all = rs.GetRows(rs.RecordCount());
        rows = static_cast<size_t>(all.rows());
      }
      double read = Millis(Clock::now() - start);

      start = Clock::now();
      s.Calls();
      double view = Millis(Clock::now() - start);
      s.SheetName = "Call";
      s.SortDirection.reset();
      s.FG.Row = 4;
      s.FG.RowSel = 4;
      s.FG.Col = 1;
      s.FG.ColSel = 1;
      start = Clock::now();
      s.FG_DblClick();
      double sort = Millis(Clock::now() - start);
      if (i == 0) continue;
      reads.push_back(read);
      fills.push_back(view - read);  // the view reads the page too
      sorts.push_back(sort);
      ratios.push_back((view - read + sort) / read);
    }
    std::printf("option chain of %zu lines: read %.1f ms; fill %.1f ms, sort %.1f ms: fill and sort / read %.2f "
                "(goal <= 0.25)\n",
                rows, Median(reads), Median(fills), Median(sorts), Median(ratios));
    ui::forms::closeAll();
  }
  UseSettingsStore(nullptr);
  SetProgramFolder("");
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
