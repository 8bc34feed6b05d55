// The update run's own cost. The whole run, every task chosen, eleven stocks in the first set,
// from the Update command until the window is idle again, against curl fetching the very
// addresses the run asked the site for, one after the other over one kept connection in one
// process. Both fetch from the sample site on this machine: once as the site answers, once
// with 20 ms added to every answer. Prints run / curl for both.
//
//   bench_update_run [--runs N] [--no-delay] [--headless] [--tasks]
//
//   --runs N     runs of each kind, the median counts (default 5)
//   --no-delay   only the site as it answers (for strace and perf)
//   --headless   not in the real window
//   --tasks      where the headless run's time goes, task by task: its fetches and the
//                program's own work between them
//
// The run is the program's own: on the headless toolkit, with a settings store in a file and
// a program folder on disk as a real start makes them; and, where Xvfb is at hand, the real
// program in its window on a virtual display, clicked through XTest.
#include <curl/curl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Timing.h"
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

#ifdef PELLANDOR_BENCH_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>

#include <thread>
#endif

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::Median;
using bench::Millis;

// The processes this benchmark started, ended with it also when it is stopped by a signal.
constexpr int kMostChildren = 8;
volatile pid_t gChildren[kMostChildren] = {};

void Adopt(pid_t pid) {
  for (auto& c : gChildren)
    if (c <= 0) {
      c = pid;
      return;
    }
}
void Release(pid_t pid) {
  for (auto& c : gChildren)
    if (c == pid) c = 0;
}
extern "C" void EndChildren(int sig) {
  for (auto& c : gChildren)
    if (c > 0) kill(c, SIGTERM);
  signal(sig, SIG_DFL);
  raise(sig);
}

// The sample site, each request it serves written to a log.
class Site {
 public:
  Site(const fs::path& dir, std::vector<std::string> extra)
      : log_(dir / "requests.log"), site_(WithSteady(std::move(extra)), log_.string()) {
    Adopt(site_.pid());
  }
  ~Site() { Release(site_.pid()); }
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

// A program that makes whole runs.
class Runner {
 public:
  virtual ~Runner() = default;
  // One whole run against the site at `root`; its time in milliseconds, 0 when it failed.
  virtual double run(const std::string& root) = 0;
  // Of the last run, the time its fetches took; below 0 when not known.
  virtual double fetching() const { return -1; }
  // Of the last run, the processor time the program used (user and system), in milliseconds.
  virtual double cpu() const { return cpu_; }
  // From now on the runs count towards the task table (headless only).
  virtual void tally() {}

 protected:
  double cpu_ = 0;
};

// The processor time this process has used so far, in milliseconds.
double OwnCpuMillis() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// The program as a start on an empty machine leaves it, with the eleven stocks in the first
// set, on the headless toolkit.
class Program : public Runner {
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
      if (state == 3) {
        fetchStart_ = Clock::now();
        // The caption names the task; the time since the last fetch ended was the program's.
        share_ = &shares_[TaskOf(window_->Caption())];
        if (tallying_) {
          share_->pages += 1;
          share_->between += fetchStart_ - lastEnd_;
        }
      }
      if (state == 11 || state == 12) {
        lastEnd_ = Clock::now();
        fetching_ += lastEnd_ - fetchStart_;
        if (tallying_ && share_) share_->fetching += lastEnd_ - fetchStart_;
      }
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
  double run(const std::string& root) override {
    setenv("PELLANDOR_SITE_ROOT", root.c_str(), 1);
    LoadSites(folder_.string());
    auto& o = ui::Instance<Options>();
    for (int i = 0; i <= 23; ++i) o.chkUpdate(i).Value = 1;
    fetching_ = {};
    double cpu = OwnCpuMillis();
    auto start = Clock::now();
    lastEnd_ = start;
    window_->mnu_update.Choose();
    auto end = Clock::now();
    double ms = Millis(end - start);
    cpu_ = OwnCpuMillis() - cpu;
    if (tallying_) {
      ++tallied_;
      if (share_) share_->after += end - lastEnd_;
    }
    share_ = nullptr;
    return ms;
  }
  // Of the last run, the time its fetches took.
  double fetching() const override { return Millis(fetching_); }
  void tally() override { tallying_ = true; }

  // Per task, in the order of the first run: pages, time fetching and the program's own time
  // between fetches (the time before the task's first fetch included), each the mean of a run.
  void PrintTasks() const {
    if (tallied_ == 0) return;
    std::printf("%-46s %6s %10s %10s\n", "task (its caption)", "pages", "fetching", "between");
    double fetching = 0, between = 0, after = 0;
    for (const auto& name : order_) {
      const Share& s = shares_.at(name);
      std::printf("%-46s %6.0f %7.2f ms %7.2f ms\n", name.substr(0, 46).c_str(), s.pages / tallied_,
                  Millis(s.fetching) / tallied_, Millis(s.between) / tallied_);
      fetching += Millis(s.fetching);
      between += Millis(s.between);
      after += Millis(s.after);
    }
    std::printf("%-46s %6s %7.2f ms %7.2f ms (and %.2f ms after the last fetch)\n", "all", "",
                fetching / tallied_, between / tallied_, after / tallied_);
  }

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

  struct Share {
    double pages = 0;
    Clock::duration fetching{}, between{}, after{};
  };
  // A caption without the program's name and with every symbol as "S": the task's own text.
  std::string TaskOf(std::string caption) {
    const std::string& name = window_->Capt;
    if (caption.rfind(name, 0) == 0) caption.erase(0, name.size());
    for (const char* symbol : kSymbols) {
      const std::string s = symbol;
      for (std::size_t at = 0; (at = caption.find(s, at)) != std::string::npos;) {
        const bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(caption[at - 1]));
        const bool ends = at + s.size() == caption.size() ||
                          !std::isalnum(static_cast<unsigned char>(caption[at + s.size()]));
        if (starts && ends) caption.replace(at, s.size(), "S");
        at += starts && ends ? 1 : s.size();
      }
    }
    caption.erase(0, caption.find_first_not_of(' '));
    if (!shares_.count(caption)) order_.push_back(caption);
    return caption;
  }
  std::map<std::string, Share> shares_;
  std::vector<std::string> order_;
  Share* share_ = nullptr;
  Clock::time_point lastEnd_;
  bool tallying_ = false;
  int tallied_ = 0;
};

// The processor time process `pid` has used so far, all its threads, in milliseconds: the
// scheduler's own count in nanoseconds (/proc/<pid>/task/<tid>/schedstat), far finer than
// the clock ticks of /proc/<pid>/stat.
double ProcessCpuMillis(pid_t pid) {
  double ns = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double running = 0;
    if (in >> running) ns += running;
  }
  return ns / 1e6;
}

#ifdef PELLANDOR_BENCH_X11
// The real program in its real window on a virtual display of its own. A run is a click on
// the Update button through XTest; it is over at the window caption's last change, back to
// the idle caption.
class WindowProgram : public Runner {
 public:
  explicit WindowProgram(const fs::path& dir) : dir_(dir / "window") {}
  ~WindowProgram() override { stop(); }

  // The program at rest with the news of a stock in its ticker: its processor time (percent
  // of one core), the X requests it makes and the times it wakes up, each a second, over
  // `seconds`. The X requests are counted through the RECORD extension of the display,
  // which sees every request of every client: besides the program only this benchmark is
  // connected, and it sends none meanwhile.
  struct AtRest {
    double cpuPercent = -1, requests = -1, wakeups = -1;
  };
  AtRest TickerAtRest(bool shown, double seconds) {
    AtRest r;
    if (!x_ || app_ <= 0) return r;
    if (!clicked_) {
      // A click on the first row puts its stock's news into the ticker; the pointer then
      // goes where it is over nothing.
      Click(kRowX, kRowY);
      Move(kRowX, kButtonY + 260);
      Settle(1000);
      clicked_ = true;
    }
    if (!shown) XUnmapWindow(x_, window_);  // as a window manager minimizes it
    XSync(x_, False);
    Settle(500);
    Display* data = XOpenDisplay(display_.c_str());
    int major = 0, minor = 0;
    if (!data || !XRecordQueryVersion(x_, &major, &minor)) {
      if (data) XCloseDisplay(data);
      std::fprintf(stderr, "the display has no RECORD extension: X requests not counted\n");
      data = nullptr;
    }
    XRecordRange* range = XRecordAllocRange();
    range->core_requests.first = 1;
    range->core_requests.last = 127;
    range->ext_requests.ext_major.first = 128;
    range->ext_requests.ext_major.last = 255;
    range->ext_requests.ext_minor.first = 0;
    range->ext_requests.ext_minor.last = 65535;
    XRecordClientSpec clients = XRecordAllClients;
    XRecordContext context = data ? XRecordCreateContext(x_, 0, &clients, 1, &range, 1) : 0;
    XSync(x_, False);
    long requests = 0;
    if (context) XRecordEnableContextAsync(data, context, CountRequest, reinterpret_cast<XPointer>(&requests));
    const double cpu = ProcessCpuMillis(app_);
    const long wakeups = Wakeups(app_);
    auto start = Clock::now();
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
      if (context) XRecordProcessReplies(data);
      Settle(20);
    }
    const double ms = Millis(Clock::now() - start);
    r.cpuPercent = (ProcessCpuMillis(app_) - cpu) / ms * 100;
    r.wakeups = double(Wakeups(app_) - wakeups) * 1000 / ms;
    if (context) {
      long counted = requests;
      r.requests = double(counted) * 1000 / ms;
      XRecordDisableContext(x_, context);
      XSync(x_, False);
      XRecordProcessReplies(data);
      XRecordFreeContext(x_, context);
    }
    XFree(range);
    if (data) XCloseDisplay(data);
    if (!shown) XMapWindow(x_, window_);
    XSync(x_, False);
    Settle(500);
    return r;
  }

  // False when no virtual display can be had here.
  bool available() const { return fs::exists(PELLANDOR_BIN_DIR "/pellandor") && !Which("Xvfb").empty(); }

  double run(const std::string& root) override {
    if (root != root_ && !start(root)) return 0;
    // The pointer to the Update button, which it presses and lets go.
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(x_, window_, DefaultRootWindow(x_), kButtonX, kButtonY, &x, &y, &child);
    XTestFakeMotionEvent(x_, DefaultScreen(x_), x, y, CurrentTime);
    XSync(x_, False);
    Settle(100);
    double cpu = ProcessCpuMillis(app_);
    auto start = Clock::now();
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XFlush(x_);
    // The caption changes with every page and comes back to the idle one between tasks and
    // at the end: the run is over at the last change, when no other follows for a while.
    Clock::time_point last{};
    while (Clock::now() - start < std::chrono::seconds(120)) {
      if (NextTitleChange(std::chrono::milliseconds(kQuietMs))) {
        last = Clock::now();
        continue;
      }
      if (last != Clock::time_point{} && Title() == idleTitle_) {
        cpu_ = ProcessCpuMillis(app_) - cpu;  // with the quiet wait, which costs next to nothing
        return Millis(last - start);
      }
    }
    std::fprintf(stderr, "the window's run did not end\n");
    return 0;
  }

 private:
  // The Update button's middle, in pixels of the window (7320, 480 twips; 750 x 375).
  static constexpr int kButtonX = 7320 / 15 + 25, kButtonY = 480 / 15 + 12;
  // The first row of stocks (960, 1200 twips).
  static constexpr int kRowX = 960 / 15 + 200, kRowY = 1200 / 15 + 10;

  static void CountRequest(XPointer counter, XRecordInterceptData* d) {
    if (d->category == XRecordFromClient) ++*reinterpret_cast<long*>(counter);
    XRecordFreeData(d);
  }
  // The times the process was switched to, all its threads.
  static long Wakeups(pid_t pid) {
    long n = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
      std::ifstream in(task.path() / "status");
      std::string line;
      while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
          n += std::atol(line.c_str() + line.find(':') + 1);
    }
    return n;
  }
  void Move(int wx, int wy) {
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(x_, window_, DefaultRootWindow(x_), wx, wy, &x, &y, &child);
    XTestFakeMotionEvent(x_, DefaultScreen(x_), x, y, CurrentTime);
    XSync(x_, False);
  }
  void Click(int wx, int wy) {
    Move(wx, wy);
    Settle(100);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XSync(x_, False);
  }
  bool clicked_ = false;
  // How long the caption stays as it is before the run counts as over.
  static constexpr int kQuietMs = 2000;

  static std::string Which(const std::string& program) {
    for (const char* d : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
      if (fs::exists(std::string(d) + program)) return std::string(d) + program;
    return {};
  }
  static void Settle(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  static pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& out) {
    std::vector<std::string> a = args, e = env;
    std::vector<char*> argv, envp;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid > 0) Adopt(pid);
    return pid;
  }

  bool start(const std::string& root) {
    stop();
    fs::create_directories(dir_);
    // A display of its own.
    for (int d = 91; d < 160 && !x_; ++d) {
      if (fs::exists("/tmp/.X" + std::to_string(d) + "-lock") || fs::exists("/tmp/.X11-unix/X" + std::to_string(d)))
        continue;
      display_ = ":" + std::to_string(d);
      xvfb_ = Spawn({Which("Xvfb"), display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                    dir_ / "xvfb.log");
      for (int i = 0; i < 100 && xvfb_ > 0 && !x_; ++i) {
        Settle(50);
        x_ = XOpenDisplay(display_.c_str());
      }
      if (!x_ && xvfb_ > 0) {
        kill(xvfb_, SIGTERM);
        waitpid(xvfb_, nullptr, 0);
        Release(xvfb_);
        xvfb_ = -1;
      }
    }
    if (!x_) return false;
    // A user with the eleven stocks in the first set and nothing else stored.
    fs::path home = dir_ / "home", config = dir_ / "config", data = dir_ / "data", runtime = dir_ / "run",
             folder = dir_ / "program";
    for (const auto& f : {home, config / "pellandor", data, runtime, folder}) fs::create_directories(f);
    fs::permissions(runtime, fs::perms::owner_all);
    {
      auto opened = platform::SettingsStore::open((config / "pellandor" / "settings.db").string());
      platform::SettingsStore* store = opened.store.get();
      platform::SettingsStore* before = CurrentSettingsStore();
      UseSettingsStore(store);
      for (int k = 0; k < 11; ++k) {
        std::string key = SlotKeyPath(SetKeyName(1), k);
        CreateRegKey(HKEY_CURRENT_USER, key);
        SetRegValue(HKEY_CURRENT_USER, key, "Symbol", kSymbols[k]);
      }
      UseSettingsStore(before);
    }
    std::vector<std::string> env = {"DISPLAY=" + display_,
                                    "HOME=" + home.string(),
                                    "XDG_CONFIG_HOME=" + config.string(),
                                    "XDG_DATA_HOME=" + data.string(),
                                    "XDG_RUNTIME_DIR=" + runtime.string(),
                                    "PELLANDOR_PROGRAM_FOLDER=" + folder.string(),
                                    "PELLANDOR_SITE_ROOT=" + root};
    for (const char* keep : {"PATH", "LANG", "LC_ALL"})
      if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    app_ = Spawn({PELLANDOR_BIN_DIR "/pellandor"}, env, dir_ / "app.log");
    // The main window, once the splash has gone.
    for (int i = 0; i < 600 && !window_; ++i) {
      Settle(50);
      window_ = FindWindow(DefaultRootWindow(x_), "Pellandor");
    }
    if (!window_) {
      std::fprintf(stderr, "the program's window did not show (see %s)\n", (dir_ / "app.log").c_str());
      return false;
    }
    XSelectInput(x_, window_, PropertyChangeMask);
    Settle(1000);  // the window's start-up work ends
    idleTitle_ = Title();
    root_ = root;
    return true;
  }

  void stop() {
    if (app_ > 0) {
      kill(app_, SIGTERM);
      waitpid(app_, nullptr, 0);
      Release(app_);
      app_ = -1;
    }
    if (x_) XCloseDisplay(x_);
    x_ = nullptr;
    window_ = 0;
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
      Release(xvfb_);
      xvfb_ = -1;
    }
    root_.clear();
  }

  std::string TitleOf(Window w) const {
    Atom utf8 = XInternAtom(x_, "UTF8_STRING", False), netName = XInternAtom(x_, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char* text = nullptr;
    std::string out;
    if (XGetWindowProperty(x_, w, netName, 0, 4096, False, utf8, &type, &format, &count, &rest, &text) == Success &&
        text) {
      out.assign(reinterpret_cast<char*>(text), count);
      XFree(text);
      return out;
    }
    char* name = nullptr;
    if (XFetchName(x_, w, &name) && name) {
      out = name;
      XFree(name);
    }
    return out;
  }
  std::string Title() const { return TitleOf(window_); }

  // A shown top-level window whose caption starts with `prefix`.
  Window FindWindow(Window root, const std::string& prefix) const {
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(x_, root, &r, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable &&
          TitleOf(children[i]).rfind(prefix, 0) == 0)
        found = children[i];
    }
    if (children) XFree(children);
    return found;
  }

  // Waits for a change of the window's caption; false when none came in time.
  bool NextTitleChange(std::chrono::milliseconds wait) {
    auto until = Clock::now() + wait;
    for (;;) {
      while (XPending(x_)) {
        XEvent e;
        XNextEvent(x_, &e);
        if (e.type == PropertyNotify && e.xproperty.window == window_) {
          char* name = XGetAtomName(x_, e.xproperty.atom);
          bool title = name && (std::string(name) == "_NET_WM_NAME" || std::string(name) == "WM_NAME");
          if (name) XFree(name);
          if (title) return true;
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(ConnectionNumber(x_), &fds);
      timeval tv{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
      select(ConnectionNumber(x_) + 1, &fds, nullptr, nullptr, &tv);
    }
  }

  fs::path dir_;
  std::string display_, root_, idleTitle_;
  pid_t xvfb_ = -1, app_ = -1;
  Display* x_ = nullptr;
  Window window_ = 0;
};
#endif

struct Measured {
  double run = 0, fetching = 0, curl = 0, ratio = 0, cpu = 0;
  size_t pages = 0;
};

// `runs` whole runs against one site, each followed by curl over the addresses it fetched, so
// that both meet the machine in the same state; the medians, and the median of the ratios.
Measured Measure(Runner& program, const fs::path& dir, std::vector<std::string> siteArgs, int runs) {
  fs::create_directories(dir);
  Site site(dir, std::move(siteArgs));
  Measured m;
  if (site.port() == 0) {
    std::fprintf(stderr, "sample-site did not start from %s\n", PELLANDOR_BIN_DIR);
    return m;
  }
  if (program.run(site.root()) <= 0) return m;  // a first run fills the cache, as a daily run finds it
  program.tally();
  std::vector<double> runTimes, fetchTimes, curlTimes, ratios, cpuTimes;
  for (int i = 0; i < runs; ++i) {
    size_t before = site.served().size();
    runTimes.push_back(program.run(site.root()));
    fetchTimes.push_back(program.fetching());
    cpuTimes.push_back(program.cpu());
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
  m.cpu = Median(cpuTimes);
  return m;
}

void Print(const char* what, const Measured& m, double goal) {
  if (m.curl <= 0) return;
  std::string fetching = m.fetching >= 0 ? " (fetching " + std::to_string(int(m.fetching + 0.5)) + ")" : "";
  std::printf("%-36s run %7.1f ms%s, curl %7.1f ms, %zu pages: run / curl %.2f (goal <= %.2f); program's CPU %.0f ms\n",
              what, m.run, fetching.c_str(), m.curl, m.pages, m.ratio, goal, m.cpu);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool delayed = true, window = true, tasks = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--no-delay") delayed = false;
    else if (a == "--headless") window = false;
    else if (a == "--tasks") tasks = true;
  }
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, EndChildren);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  char t[] = "/tmp/pellandor-bench-run-XXXXXX";
  fs::path dir = mkdtemp(t);
  {
    Program program(dir);
    Measured plain = Measure(program, dir / "site", {}, runs);
    if (tasks) program.PrintTasks();
    Measured slow;
    if (delayed) slow = Measure(program, dir / "site-20ms", {"--fault", "stall:0.02"}, runs);
    Print("headless, site as it answers:", plain, 1.2);
    Print("headless, 20 ms added per answer:", slow, 1.02);
  }
#ifdef PELLANDOR_BENCH_X11
  if (window) {
    WindowProgram program(dir);
    if (!program.available()) {
      std::printf("real window: Xvfb or the program not found, not measured\n");
    } else {
      Measured plain = Measure(program, dir / "window-site", {}, runs);
      Measured slow;
      if (delayed) slow = Measure(program, dir / "window-site-20ms", {"--fault", "stall:0.02"}, runs);
      auto shown = program.TickerAtRest(true, 4), hidden = program.TickerAtRest(false, 4);
      Print("real window, site as it answers:", plain, 1.3);
      Print("real window, 20 ms added per answer:", slow, 1.02);
      std::printf("ticker at rest, shown:  %.2f %% CPU (goal <= 0.2), %.0f X requests a second (goal <= 200), "
                  "%.0f wake-ups a second\n", shown.cpuPercent, shown.requests, shown.wakeups);
      std::printf("ticker at rest, hidden: %.2f %% CPU, %.0f X requests a second, %.0f wake-ups a second (goal 1)\n",
                  hidden.cpuPercent, hidden.requests, hidden.wakeups);
    }
  }
#endif
  std::error_code ec;
  fs::remove_all(dir, ec);
  curl_global_cleanup();
  return 0;
}
