// The update run's own cost. The whole run, every task chosen, eleven stocks in the first set,
// from the Update command until the window is idle again, against curl fetching the very
// addresses the run asked the site for, one after the other over one kept connection in one
// process. Both fetch from the sample site on this machine: once as the site answers, once
// with 20 ms added to every answer. Prints run / curl for both.
//
//   bench_update_run [--runs N] [--no-delay]
//
//   --runs N     runs of each kind, the median counts (default 5; half as many with the delay)
//   --no-delay   only the site as it answers (for strace and perf)
//
// The run is the program's own, on the headless toolkit, with a settings store in a file and
// a program folder on disk as a real start makes them.
#include <curl/curl.h>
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

#include "mainwindow/Form1.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/store/SettingsStore.h"
#include "platform/sys/Dialup.h"
#include "platform/sys/Shell.h"
#include "platform/sys/System.h"
#include "platform/ui/Headless.h"
#include "settings/Globals.h"
#include "settings/Options.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"
#include "support/SampleSiteProcess.h"
#include "update/Sites.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The sample site, each request it serves written to a log.
class Site {
 public:
  Site(const fs::path& dir, std::vector<std::string> extra)
      : log_(dir / "requests.log"), site_(WithSteady(std::move(extra)), log_.string()) {}
  int port() const { return site_.port(); }
  std::string root() const { return site_.root(); }

  // The addresses served so far, in order.
  std::vector<std::string> served() const {
    std::vector<std::string> out;
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("GET ", 0) != 0) continue;
      auto end = line.rfind(' ');
      out.push_back(root() + line.substr(4, end - 4));
    }
    return out;
  }

 private:
  static std::vector<std::string> WithSteady(std::vector<std::string> extra) {
    extra.push_back("--steady");
    return extra;
  }
  fs::path log_;
  SampleSiteProcess site_;
};

size_t Collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

// curl over the addresses, one after the other, one handle; the time it took.
double CurlFetch(const std::vector<std::string>& urls) {
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  auto start = Clock::now();
  for (const auto& url : urls) {
    body.clear();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    if (curl_easy_perform(easy) != CURLE_OK) std::fprintf(stderr, "curl could not fetch %s\n", url.c_str());
  }
  double ms = Millis(Clock::now() - start);
  curl_easy_cleanup(easy);
  return ms;
}

constexpr const char* kSymbols[] = {"IBM", "GE", "MSFT", "KO", "XOM", "T", "INTC", "PFE", "WMT", "MRK", "DIS"};

// The program as a start on an empty machine leaves it, with the eleven stocks in the first
// set, on the headless toolkit.
class Program {
 public:
  explicit Program(const fs::path& dir) : folder_(dir / "program") {
    fs::create_directories(folder_);
    for (const auto& e : fs::directory_iterator(PELLANDOR_BIN_DIR))
      if (e.path().extension() == ".kep") fs::copy_file(e.path(), folder_ / e.path().filename());
    auto opened = platform::SettingsStore::open((dir / "settings.db").string());
    store_ = std::move(opened.store);
    UseSettingsStore(store_.get());
    SetProgramFolder(folder_.string());
    ResetProgramValues();
    platform::UseShell(&shell_);
    platform::UseHelp(&help_);
    platform::UseDialup(&dialup_);
    dialup_.connected = {"eth0"};
    for (int k = 0; k < 11; ++k) {
      std::string key = SlotKeyPath(SetKeyName(1), k);
      CreateRegKey(HKEY_CURRENT_USER, key);
      SetRegValue(HKEY_CURRENT_USER, key, "Symbol", kSymbols[k]);
    }
    window_ = &ui::Instance<Form1>();
    // The time from each fetch's start to its end, beside the run's own handling.
    auto shown = window_->Inet1.StateChanged;
    window_->Inet1.StateChanged = [this, shown](int state) {
      if (state == 3) fetchStart_ = Clock::now();
      if (state == 11 || state == 12) fetching_ += Clock::now() - fetchStart_;
      shown(state);
    };
  }
  ~Program() {
    ui::forms::closeAll();
    platform::UseShell(nullptr);
    platform::UseHelp(nullptr);
    platform::UseDialup(nullptr);
    UseSettingsStore(nullptr);
    SetProgramFolder("");
  }

  // One whole run against the site at `root`; its time.
  double run(const std::string& root) {
    setenv("PELLANDOR_SITE_ROOT", root.c_str(), 1);
    LoadSites(folder_.string());
    auto& o = ui::Instance<Options>();
    for (int i = 0; i <= 23; ++i) o.chkUpdate(i).Value = 1;
    fetching_ = {};
    auto start = Clock::now();
    window_->mnu_update.Choose();
    return Millis(Clock::now() - start);
  }
  // Of the last run, the time its fetches took.
  double fetching() const { return Millis(fetching_); }

 private:
  ui::HeadlessScope ui_;
  fs::path folder_;
  std::unique_ptr<platform::SettingsStore> store_;
  platform::RecordingShell shell_;
  platform::RecordingHelp help_;
  platform::RecordingDialup dialup_;
  Form1* window_ = nullptr;
  Clock::time_point fetchStart_;
  Clock::duration fetching_{};
};

struct Measured {
  double run = 0, fetching = 0, curl = 0, ratio = 0;
  size_t pages = 0;
};

// `runs` whole runs against one site, each followed by curl over the addresses it fetched, so
// that both meet the machine in the same state; the medians, and the median of the ratios.
Measured Measure(Program& program, const fs::path& dir, std::vector<std::string> siteArgs, int runs) {
  fs::create_directories(dir);
  Site site(dir, std::move(siteArgs));
  Measured m;
  if (site.port() == 0) {
    std::fprintf(stderr, "sample-site did not start from %s\n", PELLANDOR_BIN_DIR);
    return m;
  }
  program.run(site.root());  // a first run fills the cache, as a daily run finds it
  std::vector<double> runTimes, fetchTimes, curlTimes, ratios;
  for (int i = 0; i < runs; ++i) {
    size_t before = site.served().size();
    runTimes.push_back(program.run(site.root()));
    fetchTimes.push_back(program.fetching());
    auto all = site.served();
    std::vector<std::string> urls(all.begin() + static_cast<long>(before), all.end());
    if (i == 0) CurlFetch(urls);  // the same warm start for curl
    curlTimes.push_back(CurlFetch(urls));
    ratios.push_back(runTimes.back() / curlTimes.back());
    m.pages = urls.size();
  }
  m.run = Median(runTimes);
  m.fetching = Median(fetchTimes);
  m.curl = Median(curlTimes);
  m.ratio = Median(ratios);
  return m;
}

void Print(const char* what, const Measured& m, double goal) {
  if (m.curl <= 0) return;
  std::printf("%-34s run %8.1f ms (fetching %.1f), curl %8.1f ms, %zu pages: run / curl %.2f (goal <= %.2f)\n",
              what, m.run, m.fetching, m.curl, m.pages, m.ratio, goal);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool delayed = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--no-delay") delayed = false;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  char t[] = "/tmp/pellandor-bench-run-XXXXXX";
  fs::path dir = mkdtemp(t);
  {
    Program program(dir);
    Measured plain = Measure(program, dir / "site", {}, runs);
    Measured slow;
    if (delayed) slow = Measure(program, dir / "site-20ms", {"--fault", "stall:0.02"}, std::max(1, runs / 2));
    Print("headless, site as it answers:", plain, 1.3);
    Print("headless, 20 ms added per answer:", slow, 1.03);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  curl_global_cleanup();
  return 0;
}
