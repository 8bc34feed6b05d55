// The page download tasks (3 to 20) against the sample site, and against a small recording
// server where the addresses asked for matter: the files they keep, the captions they show,
// what a short page, an HTTP error, a broken transfer, an unfit symbol and Stop do.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "FileSizeLimit.h"
#include "LoopbackServer.h"
#include "ProgramFixture.h"
#include "SampleSiteProcess.h"
#include "mainwindow/Form1.h"
#include "settings/Options.h"
#include "update/Sites.h"

namespace fs = std::filesystem;

namespace {

// Every GET answered with a page of 1500 bytes that names the address asked for; the
// addresses are recorded before the answer leaves.
class RecordingSite : public LoopbackServer {
 public:
  RecordingSite()
      : LoopbackServer([](const httplib::Request& req, httplib::Response& res) {
          std::string page = "<html><body><p>" + req.target + "</p>";
          page.resize(1500, ' ');
          res.set_content(page, "text/html");
        }) {}
};

// The tasks as the sample site's default paths name their pages. In `path`, {q} stands for
// the symbol as a query value, {p} as a path segment and {l} for its first letter in lower
// case; a per-stock task's file is prefix, symbol, suffix; a market-wide task's file is the
// prefix alone. `caption` follows the symbol (per-stock) or the window's caption.
struct TaskCase {
  int task;
  bool perStock;
  std::string path;
  std::string prefix, suffix;
  std::string caption;
};

const std::vector<TaskCase>& Tasks() {
  static const std::vector<TaskCase> tasks = {
      {3, true, "/company/cgi-bin/JMFR/FreeReport?ref=DEF&ticker={q}&hist=2", "ABS", ".Sh",
       "   Updating Annual Balance Sheet..."},
      {4, true, "/company/cgi-bin/JMFR/FreeReport?ref=DEF&ticker={q}&hist=1", "AIS", ".Sh",
       "   Updating Annual Income Statement..."},
      {5, true, "/estimates/z/a/{l}/{p}.html", "EE", ".Sh", " Earnings Estimates & Recommendations"},
      {6, true, "/filings/brand/yahoo/search/?sym={q}", "QR", "", " Quarterly Report. "},
      {7, true, "/estimates/t/{l}/{p}.html", "IT", "", " Insider Trades"},
      {8, true, "/options/cgi-bin/cboeopt.exe?ticker={q}&ALL=1", "Op", "", " Call/Put Options"},
      {9, false, "/company/cgi-bin/25_surp", "25_surp.Sh", "", "   Updating Top 25 Daily Earnings Surprises"},
      {10, false, "/lists/dljd/mwwinners.htm", "mwwinners.Sh", "", "   Updating Top Winners"},
      {11, false, "/lists/dljd/mwlosers.htm", "mwlosers.Sh", "", "   Updating Lossers"},
      {12, false, "/reports/reports/bigmovers/price-gain.asp?exch=nasdaq&start=1", "BrPG", "", "   Updating Price-Gain"},
      {13, false, "/reports/reports/bigmovers/price-loss.asp?exch=nasdaq&start=1", "BrPL", "", "   Updating Price-Loss"},
      {14, false, "/reports/reports/bigmovers/volume-gain.asp?exch=nasdaq&start=1", "BrVG", "",
       "   Updating Volume-Gain"},
      {15, false, "/reports/reports/bigmovers/volume-loss.asp?exch=nasdaq&start=1", "BrVL", "",
       "   Updating Volume-Loss"},
      {16, false, "/reports/reports/bigmovers/52wk-high.asp?exch=nasdaq&start=1", "Br52-WPH", "",
       "   Updating 52-Week Price Highs"},
      {17, false, "/reports/reports/bigmovers/52wk-low.asp?exch=nasdaq&start=1", "Br52-WPL", "",
       "   Updating 52-Week Price Lows"},
      {18, false, "/reports/reports/bigmovers/most-active.asp?exch=nasdaq&start=1", "BrMAS", "",
       "   Updating Most-Active Stocks"},
      {19, false, "/reports/reports/bigmovers/money-movers.asp?exch=nasdaq&start=1", "BrLMM", "",
       "   Updating Largest Money Movers"},
      {20, false, "/estimates/c/u.html", "UpDown.Sh", "", "    Getting Upgrades/Downgrades"},
  };
  return tasks;
}

const TaskCase& TaskNumber(int i) { return Tasks()[i - 3]; }

// A symbol as it stands in an address, written out by hand.
struct Encoded {
  std::string symbol, query, segment, letter;
};

std::string Replace(std::string s, const std::string& what, const std::string& with) {
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) s.replace(at, what.size(), with);
  return s;
}
std::string Target(const TaskCase& t, const Encoded& e) {
  return Replace(Replace(Replace(t.path, "{q}", e.query), "{p}", e.segment), "{l}", e.letter);
}
// For plain symbols (letters, digits, dots), which no encoding changes.
Encoded Plain(const std::string& s) { return {s, s, s, std::string(1, char(std::tolower(s[0])))}; }
std::string FileOf(const TaskCase& t, const std::string& S) { return t.perStock ? t.prefix + S + t.suffix : t.prefix; }

std::optional<std::string> Fetched(const std::string& url) {
  auto slash = url.find('/', url.find("://") + 3);
  httplib::Client client(url.substr(0, slash));
  auto res = client.Get(url.substr(slash).c_str());
  if (!res || res->status != 200) return std::nullopt;
  return res->body;
}

const std::string Yesterday(1200, 'y');  // the page a former run left

class PageTasks : public ProgramFixture {
 protected:
  static void SetUpTestSuite() { site = new SampleSiteProcess({"--steady"}); }
  static void TearDownTestSuite() {
    delete site;
    site = nullptr;
  }
  void SetUp() override {
    ProgramFixture::SetUp();
    ASSERT_NE(site->port(), 0) << "sample-site did not start from " PELLANDOR_BIN_DIR;
    useRoot(site->root());
    LoadSites(folder);  // no sites.ini: the defaults under the root
    dialup.connected = {"eth0"};  // on line
    w = &ui::Instance<Form1>();
    ASSERT_TRUE(fs::is_directory(sheet()));
  }
  void TearDown() override {
    ui->onDoEvents = nullptr;
    ui->onChange = nullptr;
    unsetenv("PELLANDOR_SITE_ROOT");
    ProgramFixture::TearDown();
  }

  static void useRoot(const std::string& root) { setenv("PELLANDOR_SITE_ROOT", root.c_str(), 1); }
  std::string sheet() const { return folder + "/Cache/DataSheet"; }

  // The run with only these tasks chosen.
  void run(std::initializer_list<int> chosen) {
    auto& o = ui::Instance<Options>();
    for (int i = 0; i <= 23; ++i) o.chkUpdate(i).Value = 0;
    for (int i : chosen) o.chkUpdate(i).Value = 1;
    w->mnu_update.Choose();
  }
  // Inside a run, as the run has it while a task works (its counter above 0).
  void bindAsInARun() {
    w->ActiveInet = &w->Inet1;
    w->TasksLeft = 1;
  }

  std::optional<std::string> page(const std::string& name) const {
    std::ifstream in(sheet() + "/" + name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(sheet() + "/" + name, std::ios::binary) << bytes;
  }
  // Every file and folder under the program folder, by its path there.
  std::set<std::string> tree() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) out.insert(fs::relative(e.path(), folder).string());
    return out;
  }
  std::set<std::string> sheetFiles() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(sheet())) out.insert(e.path().filename().string());
    return out;
  }
  void emptySheet() const {
    for (const auto& e : fs::directory_iterator(sheet())) fs::remove_all(e.path());
  }
  // Runs `f` when the transfer control reports `state` while the task works on `symbol`.
  void onState(int state, const std::string& symbol, std::function<void()> f) {
    auto original = w->Inet1.StateChanged;
    w->Inet1.StateChanged = [this, original, state, symbol, f](int s) {
      original(s);
      if (s == state && w->RegText.Text == symbol) f();
    };
  }

  static SampleSiteProcess* site;
  Form1* w = nullptr;
};
SampleSiteProcess* PageTasks::site = nullptr;

}  // namespace

TEST_F(PageTasks, EveryTaskKeepsItsPageByteForByteUnderItsNameWithItsCaption) {
  const std::vector<std::string> symbols = {"IBM", "BRK.B"};
  for (const TaskCase& t : Tasks()) {
    SCOPED_TRACE("task " + std::to_string(t.task));
    emptySheet();
    AllSymbols = symbols;
    std::vector<std::string> captions;  // as shown while the pages are fetched
    ui->onDoEvents = [&] {
      std::string c = w->Caption();
      if (c != w->Capt && (captions.empty() || captions.back() != c)) captions.push_back(c);
    };
    w->Panel1(6).Caption = "stale";
    run({t.task});

    std::set<std::string> files;
    std::vector<std::string> expectedCaptions;
    for (const std::string& S : t.perStock ? symbols : std::vector<std::string>{""}) {
      files.insert(FileOf(t, S));
      auto served = Fetched(site->root() + Target(t, t.perStock ? Plain(S) : Encoded{}));
      ASSERT_TRUE(served);
      EXPECT_EQ(page(FileOf(t, S)), served) << FileOf(t, S);
      expectedCaptions.push_back(w->Capt + (t.perStock ? "    Getting " + S : "") + t.caption);
    }
    EXPECT_EQ(sheetFiles(), files);
    EXPECT_EQ(captions, expectedCaptions);
    if (t.task <= 4) {
      EXPECT_EQ(w->Panel1(6).Caption.get(), "Finished Updating");
    }
  }
}

TEST_F(PageTasks, AddressesCarryTheSymbolPercentEncodedAndTheNasdaqList) {
  RecordingSite recorder;
  useRoot(recorder.root());
  const std::vector<Encoded> symbols = {{"BRK.B", "BRK.B", "BRK.B", "b"}, {"A&B", "A%26B", "A&B", "a"},
                                        {"X Y", "X%20Y", "X%20Y", "x"}};
  for (const auto& e : symbols) AllSymbols.push_back(e.symbol);
  std::vector<std::string> expected;
  for (const TaskCase& t : Tasks()) {
    if (!t.perStock) expected.push_back(t.path);
    else
      for (const auto& e : symbols) expected.push_back(Target(t, e));
  }
  std::initializer_list<int> all = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  run(all);
  EXPECT_EQ(recorder.targets(), expected);
  EXPECT_TRUE(page("EEA&B.Sh"));
  EXPECT_TRUE(page("OpX Y"));
}

TEST_F(PageTasks, NoSymbolsFetchNothingAndTheAnnualReportsStillFinish) {
  RecordingSite recorder;
  useRoot(recorder.root());
  ASSERT_TRUE(AllSymbols.empty());
  for (int task : {3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(task);
    w->Panel1(6).Caption = "stale";
    run({task});
    EXPECT_EQ(w->Panel1(6).Caption.get(), task <= 4 ? "Finished Updating" : "");
  }
  EXPECT_TRUE(recorder.targets().empty());
  EXPECT_TRUE(sheetFiles().empty());
}

// One symbol of five meets a fault; the others are served normally.
TEST_F(PageTasks, AFaultForTheThirdSymbolGoesOnOrEndsTheTask) {
  RefusingPort refusing;
  struct Case {
    std::string fault;  // the root the third symbol's address goes to
    std::optional<std::string> third;  // what its file holds afterwards (nullopt: no file)
    bool laterFetched;  // symbols 4 and 5 fetched anew
  };
  const std::vector<Case> cases = {
      {site->root() + "/_fault/short", Yesterday, true},
      {site->root() + "/_fault/http500", Yesterday, true},
      {site->root() + "/_fault/http404", Yesterday, true},
      {site->root() + "/_fault/reset", Yesterday, false},
      {refusing.root(), Yesterday, false},
  };
  const std::vector<std::string> symbols = {"AA", "BB", "CC", "DD", "EE"};
  for (int task : {3, 8}) {
    const TaskCase& t = TaskNumber(task);
    for (const Case& c : cases) {
      SCOPED_TRACE("task " + std::to_string(task) + " " + c.fault);
      AllSymbols = symbols;
      for (const auto& S : symbols) put(FileOf(t, S), Yesterday);
      ui->onChange = [&](ui::Control& control, ui::PropId id) {
        if (&control == &w->RegText && id == ui::PropId::Text) useRoot(w->RegText.Text == "CC" ? c.fault : site->root());
      };
      run({task});
      ui->onChange = nullptr;
      useRoot(site->root());
      for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(symbols[k]);
        auto kept = page(FileOf(t, symbols[k]));
        if (k == 2) {
          EXPECT_EQ(kept, c.third);
        } else if (k < 2 || c.laterFetched) {
          ASSERT_TRUE(kept);
          EXPECT_EQ(kept, Fetched(site->root() + Target(t, Plain(symbols[k]))));
        } else {
          EXPECT_EQ(kept, Yesterday);
        }
      }
      if (task == 3) {
        EXPECT_EQ(w->Panel1(6).Caption.get(), "Finished Updating");
      }
    }
  }
}

TEST_F(PageTasks, AMarketWidePageKeepsYesterdaysPageOnAnyFault) {
  for (int task : {9, 20}) {
    const TaskCase& t = TaskNumber(task);
    for (const char* fault : {"short", "http500", "reset"}) {
      SCOPED_TRACE("task " + std::to_string(task) + " " + fault);
      put(t.prefix, Yesterday);
      useRoot(site->root() + "/_fault/" + fault);
      run({task});
      EXPECT_EQ(page(t.prefix), Yesterday);
    }
  }
}

TEST_F(PageTasks, ASymbolThatCannotBeAFileNameWritesNothingAndEndsTheTask) {
  for (std::string odd : {"A/B", "..", ".AB"}) {
    for (int task : {3, 6}) {
      const TaskCase& t = TaskNumber(task);
      SCOPED_TRACE(odd + " task " + std::to_string(task));
      emptySheet();
      std::set<std::string> before = tree();
      AllSymbols = {"IBM", odd, "GE"};
      run({task});
      std::set<std::string> after = tree();
      before.insert("Cache/DataSheet/" + FileOf(t, "IBM"));
      EXPECT_EQ(after, before);  // GE was never written: the task ended
      if (task == 3) {
        EXPECT_EQ(w->Panel1(6).Caption.get(), "Finished Updating");
      }
    }
  }
  EXPECT_FALSE(fs::exists(fs::path(folder) / "Cache" / "ABS..Sh"));
}

TEST_F(PageTasks, APageThatCannotBeWrittenEndsTheTaskAndTheLaterSymbolsKeepTheirPages) {
  RecordingSite recorder;
  useRoot(recorder.root());
  const std::vector<std::string> symbols = {"AA", "BB", "CC", "DD"};
  AllSymbols = symbols;
  const TaskCase& t = TaskNumber(8);
  for (const auto& S : symbols) put(FileOf(t, S), Yesterday);
  {
    FileSizeLimit full(1300);  // no file may grow past 1300 bytes (the pages are 1500)
    ASSERT_TRUE(full.set());
    run({8});
  }
  for (const auto& S : symbols) EXPECT_EQ(page(FileOf(t, S)), Yesterday) << S;
  // The task ended after the first page, or the one fetched meanwhile.
  EXPECT_LE(recorder.targets().size(), 2u);
  EXPECT_EQ(sheetFiles().size(), symbols.size());  // no temporary file left
}

TEST_F(PageTasks, StopDuringATaskFetchesNoFurtherPage) {
  struct Case {
    int state;        // Stop when the transfer of the second symbol reports it
    bool secondKept;  // its page arrived whole before Stop
  };
  for (Case c : {Case{7, false}, Case{12, true}}) {
    SCOPED_TRACE(c.state);
    RecordingSite recorder;
    useRoot(recorder.root());
    emptySheet();
    AllSymbols = {"AA", "BB", "CC", "DD", "EE"};
    auto original = w->Inet1.StateChanged;
    onState(c.state, "BB", [&] { w->mFile(1).Choose(); });  // the tray menu's Stop
    run({7});
    w->Inet1.StateChanged = original;
    EXPECT_EQ(recorder.targets(), (std::vector<std::string>{"/estimates/t/a/AA.html", "/estimates/t/b/BB.html"}));
    std::set<std::string> files = {"ITAA"};
    if (c.secondKept) files.insert("ITBB");
    EXPECT_EQ(sheetFiles(), files);
    EXPECT_EQ(w->RegText.Text.get(), "BB");  // the task did not go on to the next symbol
  }
}

TEST_F(PageTasks, AfterStopTheLaterTasksOfTheRunFetchNothing) {
  RecordingSite recorder;
  useRoot(recorder.root());
  AllSymbols = {"AA", "BB"};
  onState(12, "AA", [&] { w->mnu_stop.Choose(); });
  run({5, 6, 9, 12, 20});
  EXPECT_EQ(recorder.targets(), (std::vector<std::string>{"/estimates/z/a/a/AA.html"}));
  EXPECT_EQ(sheetFiles(), (std::set<std::string>{"EEAA.Sh"}));
  EXPECT_EQ(w->ActiveInet, nullptr);
}

// Cancel at -1 with a control still bound: the per-stock tasks and the upgrades task start
// afresh; the other market-wide tasks end at once.
TEST_F(PageTasks, OnlyTheTasksThatStartAfreshFetchOnceCancelled) {
  RecordingSite recorder;
  useRoot(recorder.root());
  AllSymbols = {"AA"};
  struct Case {
    std::function<void(Form1&)> task;
    std::string fetched;  // empty: nothing
  };
  const std::vector<Case> cases = {
      {[](Form1& f) { f.UpdateEE(); }, "/estimates/z/a/a/AA.html"},
      {[](Form1& f) { f.UpdateSurp(); }, ""},
      {[](Form1& f) { f.UpdateWinners(); }, ""},
      {[](Form1& f) { f.UpdateLosser(); }, ""},
      {[](Form1& f) { f.UpdateBigReports("bigmovers/price-gain", "PG", "Price-Gain"); }, ""},
      {[](Form1& f) { f.UpdateUpDown(); }, "/estimates/c/u.html"},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    bindAsInARun();
    w->Cancel = -1;
    size_t before = recorder.targets().size();
    cases[k].task(*w);
    auto targets = recorder.targets();
    std::vector<std::string> asked(targets.begin() + before, targets.end());
    EXPECT_EQ(asked, cases[k].fetched.empty() ? std::vector<std::string>{} : std::vector<std::string>{cases[k].fetched});
  }
}

TEST_F(PageTasks, OutsideARunTheCaptionKeepsTheLastProgressText) {
  AllSymbols = {"IBM", "GE"};
  bindAsInARun();
  w->UpdateOptions();
  EXPECT_EQ(w->Caption(), w->Capt + "    Getting GE Call/Put Options");
  bindAsInARun();
  w->UpdateLosser();
  EXPECT_EQ(w->Caption(), w->Capt + "   Updating Lossers");
  bindAsInARun();
  w->UpdateAnnualReport("AIS", "   Updating Annual Income Statement...");
  EXPECT_EQ(w->Caption(), w->Capt);
  EXPECT_EQ(w->Panel1(6).Caption.get(), "Finished Updating");
  EXPECT_TRUE(page("AISGE.Sh"));
  EXPECT_TRUE(page("OpIBM"));
}
