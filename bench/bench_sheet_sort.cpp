// The data sheet's option chain of 10,000 options: filling the grid from the cached page and
// sorting it by a double click on its "Last Sale" column, against the page reader's time for
// that table (reading the page and every row of the chain). Prints fill and sort / read, on
// the headless toolkit and, where Xvfb is at hand, in the real data sheet window on a virtual
// display of its own, where filling and sorting include drawing the grid.
//
//   bench_sheet_sort [--runs N] [--headless]
#include <signal.h>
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

#ifdef PELLANDOR_BENCH_X11
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/ui/fltk/FltkBackend.h"
#endif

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


// Fills and sorts `runs` times (after one to warm up) with the toolkit in place; with
// `drawn`, what the window shows is brought up to date inside each measure.
void Measure(const char* where, const std::string& file, int runs, bool drawn) {
  std::vector<double> reads, fills, sorts, ratios;
  size_t rows = 0;
  Sheets& s = ui::Instance<Sheets>();
  if (drawn) {
    s.Show();
    // Mapped and drawn once before the first measure.
    for (auto until = Clock::now() + std::chrono::milliseconds(500); Clock::now() < until;) ui::DoEvents();
  }
  auto shown = [drawn] {
    if (drawn) ui::DoEvents();
  };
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
    shown();
    double view = Millis(Clock::now() - start);
    s.SheetName = "Call";
    s.SortDirection.reset();
    s.FG.Row = 4;
    s.FG.RowSel = 4;
    s.FG.Col = 1;
    s.FG.ColSel = 1;
    start = Clock::now();
    s.FG_DblClick();
    shown();
    double sort = Millis(Clock::now() - start);
    if (i == 0) continue;
    reads.push_back(read);
    fills.push_back(view - read);  // the view reads the page too
    sorts.push_back(sort);
    ratios.push_back((view - read + sort) / read);
  }
  std::printf("%s option chain of %zu lines: read %.1f ms; fill %.1f ms, sort %.1f ms: fill and sort / read %.2f "
              "(goal <= 0.25)\n",
              where, rows, Median(reads), Median(fills), Median(sorts), Median(ratios));
  ui::forms::closeAll();
}

#ifdef PELLANDOR_BENCH_X11
// A virtual display of its own for as long as the object lives; empty name when none.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                          nullptr};
    if (access(argv[0], X_OK) == 0 &&
        posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char buf[32] = {};
    ssize_t n = pid_ > 0 ? read(out[0], buf, sizeof buf - 1) : 0;
    close(out[0]);
    if (n > 0) name_ = ":" + std::string(buf, size_t(n - (buf[n - 1] == '\n' ? 1 : 0)));
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};
#endif

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  bool window = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    if (std::string(argv[i]) == "--headless") window = false;
  }

  char t[] = "/tmp/pellandor-bench-sort-XXXXXX";
  fs::path folder = mkdtemp(t);
  auto store = platform::SettingsStore::memory();
  UseSettingsStore(store.get());
  SetProgramFolder(folder.string());
  ResetProgramValues();
  fs::create_directories(cache::DataSheetFolder(folder.string()));
  CurrentSymbol = "IBM";
  const std::string file = cache::DataSheetFile(folder.string(), cache::OptionChainPage(CurrentSymbol));
  std::ofstream(file, std::ios::binary) << ChainPage();

  {
    ui::HeadlessScope headless;
    Measure("headless:   ", file, runs, false);
  }
#ifdef PELLANDOR_BENCH_X11
  if (window) {
    VirtualDisplay display;
    if (display.name().empty()) {
      std::printf("real window: Xvfb not found, not measured\n");
    } else {
      setenv("DISPLAY", display.name().c_str(), 1);
      ui::FltkBackend backend;
      ui::SetBackend(&backend);
      Measure("real window:", file, runs, true);
      ui::SetBackend(nullptr);
    }
  }
#endif
  UseSettingsStore(nullptr);
  SetProgramFolder("");
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
