// The recommendation task (update task 0): the average recommendation cut from each stock's
// analysts' report page (small pages served here, and the sample site's), what a failing page
// does to the other stocks, the page file Rec.Sh, the rows of the set shown drawn as the task
// passes them, and Stop.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>

#include "LoopbackServer.h"
#include "ProgramFixture.h"
#include "SampleSiteProcess.h"
#include "mainwindow/Form1.h"
#include "settings/Options.h"
#include "update/Sites.h"

namespace fs = std::filesystem;

namespace {

const std::string kNoRecommendation = " Insufficient information to display the graphs for this symbol";

// A report page whose average recommendation reads `value` in the marked colour.
std::string ReportPage(const std::string& value) {
  return "<html><head><title>Report</title></head>\r\n<body>\r\n"
         "<table><tr><th><font color=\"#0000ee\">Free company report</font></th></tr></table>\r\n"
         "<table>\r\n<tr><td><b>Current Average Recommendation</b></td><td><font color=#0000ee>" +
         value + "</font></td></tr>\r\n</table>\r\n</body></html>\r\n";
}

std::string Decoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Serves /analysts/cgi-bin/ShowFreeCompRep?S with the answer set for S (the report page of
// "3.00" otherwise), and records the addresses asked for and whether Rec.Sh was there when
// each request came in (the task waits for the answer meanwhile).
class AnalystsSite {
 public:
  struct Answer {
    int status = 200;
    std::string body;
  };
  explicit AnalystsSite(std::string recFile) : recFile_(std::move(recFile)) {}
  void serve(const std::string& S, Answer a) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[S] = std::move(a);
  }
  std::vector<std::string> targets() { return server_.targets(); }
  std::vector<bool> pageThere() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pageThere_;
  }
  std::string root() const { return server_.root(); }

 private:
  std::string recFile_;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<bool> pageThere_;
  LoopbackServer server_{[this](const httplib::Request& req, httplib::Response& res) {
    const auto q = req.target.find('?');
    const std::string S = q == std::string::npos ? "" : Decoded(req.target.substr(q + 1));
    Answer a{200, ReportPage("3.00")};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pageThere_.push_back(fs::exists(recFile_));
      auto it = answers_.find(S);
      if (it != answers_.end()) a = it->second;
    }
    res.status = a.status;
    res.set_content(a.body, "text/html");
  }};  // last: stopped before the state it reads goes
};

std::string Target(const std::string& S) { return "/analysts/cgi-bin/ShowFreeCompRep?" + S; }

class Recommendations : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    site = std::make_unique<AnalystsSite>(recFile());
    useRoot(site->root());
    LoadSites(folder);
    for (const char* p : {"NeonBlue", "NeonBlueB"}) fs::copy_file(fs::path(PELLANDOR_BIN_DIR) / p, fs::path(folder) / p);
    dialup.connected = {"eth0"};  // on line
    w = &ui::Instance<Form1>();
  }
  void TearDown() override {
    ui->onDoEvents = nullptr;
    unsetenv("PELLANDOR_SITE_ROOT");
    ProgramFixture::TearDown();
  }
  static void useRoot(const std::string& root) { setenv("PELLANDOR_SITE_ROOT", root.c_str(), 1); }

  std::string recFile() const { return folder + "/Cache/DataSheet/Rec.Sh"; }
  // A stock with the recommendation of a former run.
  void putStock(int set, int k, const std::string& symbol, const std::string& old = "old") {
    putSlot(set, k, "Symbol", symbol);
    putSlot(set, k, "Rec", old);
  }
  std::optional<std::string> rec(int set, int k) const {
    return GetRegValue(HKEY_CURRENT_USER, SlotKeyPath(SetKeyName(set), k), "Rec");
  }

  // The update run with only the recommendation task chosen.
  void run() {
    auto& o = ui::Instance<Options>();
    for (int i = 0; i <= 23; ++i) o.chkUpdate(i).Value = i == 0 ? 1 : 0;
    w->mnu_update.Choose();
  }
  // Runs `f` whenever a transfer of the symbol S reports `state`.
  void onState(int state, const std::string& S, std::function<void()> f) {
    auto original = w->Inet1.StateChanged;
    w->Inet1.StateChanged = [this, original, state, S, f](int s) {
      original(s);
      if (s == state && w->RegText.Text == S) f();
    };
  }

  // The marker's left edge in pixels while it is shown.
  std::optional<double> marker(int k) const {
    const auto& m = w->PicPoint(k);
    if (!m.Visible) return std::nullopt;
    return m.Left / double(ui::TwipsPerPixel);
  }
  std::string bar(int k) const {
    const auto& p = w->img(k).PictureProp.get();
    return p.empty() ? "" : fs::path(p.path).filename().string();
  }

  std::unique_ptr<AnalystsSite> site;
  Form1* w = nullptr;
};

}  // namespace

TEST_F(Recommendations, TheValueIsStoredExactlyAsCutFromThePage) {
  struct Case {
    std::string name;
    std::string page;
    std::string stored;
  };
  const std::string head = "<td>Current Average Recommendation</td>";
  const std::vector<Case> cases = {
      {"the value in its colour", ReportPage("2.35"), "2.35"},
      {"blanks and all", ReportPage(" 1.5 "), " 1.5 "},
      {"a colour in quotes leaves its tag's end in the value", head + "<font color=\"#0000ee\">4.1</font>", ">4.1"},
      {"a value that is no number is stored all the same", ReportPage("n/a"), "n/a"},
      {"the line ends are dropped", head + "<font color=#0000ee>\r\n2.\r\n75\r\n</font>", "2.75"},
      {"the first heading counts, and the first colour after it",
       "#0000ee>9<" + head + "<i>#0000ee>1.25<</i>" + head + "#0000ee>4.5<", "1.25"},
      {"the character after the colour is skipped whole", head + "#0000ee\xC2\xA0" "2.5</font>", "2.5"},
      {"a \"<\" second after the colour leaves the value empty", head + "#0000ee><b>", ""},
      {"positions count characters, not bytes",
       std::string(20000, ' ') + [] { std::string s; for (int i = 0; i < 8000; ++i) s += "\xC3\xA9"; return s; }() +
           head + "#0000ee>3.3<",
       "3.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    putStock(2, 0, "AA");  // a set not shown: nothing is drawn
    site->serve("AA", {200, c.page});
    run();
    EXPECT_EQ(rec(2, 0), c.stored);
  }
}

TEST_F(Recommendations, APageThatFailsEndsTheTaskAndAnHttpErrorGivesOnlyItsStockUp) {
  struct Case {
    std::string name;
    AnalystsSite::Answer second;  // what the second stock gets
    std::optional<std::string> secondRec;
    bool thirdFetched;
  };
  const std::string head = "<td>Current Average Recommendation</td>";
  const std::vector<Case> cases = {
      {"no heading", {200, "<html><body>No such symbol</body></html>"}, "old", false},
      {"no colour after the heading", {200, "#0000ee>2<" + head + "<td>2.5</td>"}, "old", false},
      {"a \"<\" right after the colour", {200, head + "#0000ee<b>2</b>"}, "old", false},
      {"no \"<\" after the colour", {200, head + "#0000ee>2.5"}, "old", false},
      {"the heading beyond the 16-bit positions", {200, std::string(32800, ' ') + head + "#0000ee>2<"}, "old", false},
      {"the colour too far for the value's start", {200, head + std::string(32720, ' ') + "#0000ee>2<"}, "old", false},
      {"an error status", {500, ReportPage("2.00")}, "old", true},
      {"no such page", {404, "<html><body>not here</body></html>"}, "old", true},
      {"an empty page", {200, ""}, "old", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnalystsSite fresh(recFile());
    useRoot(fresh.root());
    LoadSites(folder);
    for (int k = 0; k < 3; ++k) putStock(3, k, std::string(2, char('A' + k)));  // AA BB CC
    fresh.serve("AA", {200, ReportPage("1.10")});
    fresh.serve("BB", c.second);
    fresh.serve("CC", {200, ReportPage("4.40")});
    run();
    EXPECT_EQ(rec(3, 0), "1.10");
    EXPECT_EQ(rec(3, 1), c.secondRec);
    EXPECT_EQ(rec(3, 2), c.thirdFetched ? "4.40" : "old");
    std::vector<std::string> asked = {Target("AA"), Target("BB")};
    if (c.thirdFetched) asked.push_back(Target("CC"));
    EXPECT_EQ(fresh.targets(), asked);
    EXPECT_FALSE(fs::exists(recFile()));
    EXPECT_TRUE(ui->boxes.empty());
  }
}

TEST_F(Recommendations, ADeadNetworkEndsTheTaskAndKeepsEveryValue) {
  RefusingPort dead;
  useRoot(dead.root());
  LoadSites(folder);
  putStock(1, 0, "AA");
  putStock(4, 3, "DD", "2.2");
  std::ofstream(recFile()) << "left over";
  run();
  EXPECT_EQ(rec(1, 0), "old");
  EXPECT_EQ(rec(4, 3), "2.2");
  EXPECT_FALSE(fs::exists(recFile()));
  EXPECT_TRUE(ui->boxes.empty());
  EXPECT_EQ(w->Caption(), w->Capt);
}

TEST_F(Recommendations, RecShHoldsOnePageAtATimeAndNoneOutlivesTheTask) {
  putStock(1, 0, "AA");
  putStock(1, 1, "BB");
  putStock(5, 10, "EE");
  site->serve("AA", {200, ReportPage("1.00")});
  site->serve("BB", {500, "trouble"});
  std::ofstream(recFile()) << "left over";
  std::vector<std::string> pages;  // Rec.Sh as the task lets the window run after writing it
  ui->onDoEvents = [&] {
    std::ifstream in(recFile(), std::ios::binary);
    std::string now = in ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
    if (in && (pages.empty() || pages.back() != now)) pages.push_back(now);
  };
  run();
  ui->onDoEvents = nullptr;
  // Gone before every request, the first one included.
  EXPECT_EQ(site->pageThere(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(pages, (std::vector<std::string>{ReportPage("1.00"), ReportPage("3.00")}));
  EXPECT_FALSE(fs::exists(recFile()));
}

TEST_F(Recommendations, SymbolsGoIntoTheAddressEncodedAndEmptyOnesAreSkipped) {
  const struct {
    std::string symbol;
    std::string target;  // "" for none
  } cases[] = {
      {"BRK B", Target("BRK%20B")}, {"A&B=C", Target("A%26B%3DC")}, {"X/Y#", Target("X%2FY%23")},
      {"", ""},                     {"I", Target("I")},
      {"\xC3\xA9", Target("%C3%A9")},  // one character of two bytes
      {"\xC3\xA9\xC3\xA9", Target("%C3%A9%C3%A9")},
  };
  int k = 0;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    putStock(2, k++, c.symbol);
    if (!c.target.empty()) expected.push_back(c.target);
  }
  run();
  EXPECT_EQ(site->targets(), expected);
  EXPECT_EQ(rec(2, 0), "3.00");
  EXPECT_EQ(rec(2, 3), "old");  // a skipped slot keeps what it held
}

TEST_F(Recommendations, RowsOfTheSetShownAreDrawnAsTheTaskPassesThemWhateverTheView) {
  // Current prices are shown.
  ui::Instance<Options>().optShow(1).Value = true;
  ViewMode = "Details";
  for (int i = 0; i <= 4; ++i) {
    w->Line1(i).Visible = false;
    w->lblImg0(i).Visible = false;
  }
  w->Showmenu(0).Checked = false;
  w->Showmenu(1).Checked = true;
  for (int k = 0; k <= 10; ++k) {
    w->lbl(k).Caption = "price " + std::to_string(k);
    w->img(k).Print("price row " + std::to_string(k));
  }
  putStock(1, 0, "AA");
  putStock(1, 2, "BB");
  putStock(1, 3, "");   // no symbol: skipped
  putStock(1, 4, "C");  // one character: fetched and drawn
  putStock(1, 5, "DD");
  putStock(2, 0, "XX");  // another set: stored, not drawn
  site->serve("AA", {200, ReportPage("1")});
  site->serve("BB", {200, ReportPage("")});
  site->serve("C", {200, ReportPage("3")});
  site->serve("DD", {200, ReportPage("5.0")});
  site->serve("XX", {200, ReportPage("2")});

  // When BB is fetched, the row of AA is drawn already.
  std::optional<double> firstMarker;
  std::string caption;
  onState(3, "BB", [&] {
    firstMarker = marker(0);
    caption = w->Caption();
  });
  run();

  EXPECT_TRUE(firstMarker.has_value());
  EXPECT_EQ(caption, w->Capt + "    Getting BB Recommendations. ");
  for (int i = 0; i <= 4; ++i) EXPECT_TRUE(w->Line1(i).Visible && w->lblImg0(i).Visible);

  // AA: the bar and the marker at the right end (1 = Strong Buy).
  EXPECT_EQ(w->lbl(0).Caption.get(), "AA : ");
  EXPECT_EQ(bar(0), "NeonBlue");
  EXPECT_TRUE(w->img(0).printedTexts().empty());
  ASSERT_TRUE(marker(0));
  EXPECT_NEAR(*marker(0), 437.68, 0.05);
  EXPECT_EQ(fs::path(w->PicPoint(0).PictureProp->path).filename(), "NeonBlueB");
  // BB: nothing to show; its label stays as it was.
  EXPECT_EQ(w->lbl(2).Caption.get(), "price 2");
  EXPECT_EQ(bar(2), "");
  EXPECT_EQ(w->img(2).printedTexts(), std::vector<std::string>{kNoRecommendation});
  EXPECT_FALSE(marker(2));
  EXPECT_EQ(rec(1, 2), "");
  // C: in the middle (3 = Hold).
  EXPECT_EQ(w->lbl(4).Caption.get(), "C : ");
  EXPECT_TRUE(marker(4));
  EXPECT_EQ(rec(1, 4), "3");
  // DD: at the left end (5 = Sell).
  EXPECT_EQ(w->lbl(5).Caption.get(), "DD : ");
  ASSERT_TRUE(marker(5));
  EXPECT_NEAR(*marker(5), 14.53, 0.05);
  // The rows the task did not reach as it drew are left as they were.
  for (int k : {1, 3, 6, 10}) {
    EXPECT_EQ(w->lbl(k).Caption.get(), "price " + std::to_string(k)) << k;
    EXPECT_EQ(w->img(k).printedTexts(), std::vector<std::string>{"price row " + std::to_string(k)}) << k;
  }
  EXPECT_EQ(rec(2, 0), "2");
  // The task chooses no view.
  EXPECT_EQ(ViewMode, "Details");
  EXPECT_TRUE(w->Showmenu(1).Checked);
  EXPECT_EQ(product("Switch"), "1");
}

TEST_F(Recommendations, AValueThatIsNoNumberInTheSetShownIsStoredAndEndsTheTask) {
  putStock(1, 0, "AA");
  putStock(1, 1, "BB");
  site->serve("AA", {200, ReportPage("Hold")});
  run();
  EXPECT_EQ(rec(1, 0), "Hold");
  EXPECT_EQ(rec(1, 1), "old");
  EXPECT_EQ(site->targets(), std::vector<std::string>{Target("AA")});
  // The row has its label and bar; no marker.
  EXPECT_EQ(w->lbl(0).Caption.get(), "AA : ");
  EXPECT_EQ(bar(0), "NeonBlue");
  EXPECT_FALSE(marker(0));
  EXPECT_FALSE(fs::exists(recFile()));
}

TEST_F(Recommendations, StopFetchesNoFurtherPage) {
  struct Case {
    int state;       // Stop when the second stock's transfer reports it
    bool secondRec;  // its page had arrived whole
  };
  for (Case c : {Case{7, false}, Case{12, true}}) {
    SCOPED_TRACE(c.state);
    AnalystsSite fresh(recFile());
    useRoot(fresh.root());
    LoadSites(folder);
    for (int k = 0; k < 3; ++k) putStock(1, k, std::string(2, char('A' + k)));
    fresh.serve("BB", {200, ReportPage("2.5")});
    auto original = w->Inet1.StateChanged;
    onState(c.state, "BB", [&] { w->mFile(1).Choose(); });  // the tray menu's Stop
    run();
    w->Inet1.StateChanged = original;
    EXPECT_EQ(fresh.targets(), (std::vector<std::string>{Target("AA"), Target("BB")}));
    EXPECT_EQ(rec(1, 0), "3.00");
    EXPECT_EQ(rec(1, 1), (c.secondRec ? "2.5" : "old"));
    EXPECT_EQ(rec(1, 2), "old");
    EXPECT_EQ(w->lbl(2).Caption.get(), "");
    EXPECT_FALSE(fs::exists(recFile()));
    EXPECT_EQ(w->Caption(), w->Capt);
  }
}

TEST_F(Recommendations, TheSampleSitesRecommendationsAreStoredAndItsUnknownSymbolEndsTheTask) {
  SampleSiteProcess sample({"--steady"});
  ASSERT_NE(sample.port(), 0) << "sample-site did not start from " PELLANDOR_BIN_DIR;
  useRoot(sample.root());
  LoadSites(folder);
  putStock(1, 0, "IBM");
  putStock(2, 4, "BRK.B");
  putStock(3, 0, "NOSUCH");
  putStock(3, 1, "KO");

  // What the site's pages say, read here on their own.
  auto onPage = [&](const std::string& S) -> std::string {
    httplib::Client client("127.0.0.1", sample.port());
    auto res = client.Get(Target(S));
    if (!res) return "no answer";
    std::smatch m;
    const std::regex value("Current Average Recommendation</b></td><td><font color=#0000ee>([0-9]\\.[0-9]{2})</font>");
    return std::regex_search(res->body, m, value) ? m[1].str() : "no value";
  };
  run();
  EXPECT_EQ(rec(1, 0), onPage("IBM"));
  EXPECT_EQ(rec(2, 4), onPage("BRK.B"));
  EXPECT_EQ(onPage("NOSUCH"), "no value");
  EXPECT_EQ(rec(3, 0), "old");
  EXPECT_EQ(rec(3, 1), "old");  // after the unknown symbol: not reached
  // IBM's row is drawn with its marker.
  EXPECT_EQ(w->lbl(0).Caption.get(), "IBM : ");
  const double R = std::stod(*rec(1, 0));
  ASSERT_TRUE(marker(0));
  EXPECT_NEAR(*marker(0), 465 * (0.025 * R + 0.935 * (5 - R)) / 4, 0.05);
  EXPECT_FALSE(fs::exists(recFile()));
  // The window's transfer control keeps its connection open; closing the window first lets
  // the site stop at once.
  ui::forms::closeAll();
}
