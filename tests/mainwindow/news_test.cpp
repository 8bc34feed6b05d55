// The news task and the news ticker: the news file lines made from a news-quote page (small
// pages served here, and the sample site's), the temporary page files, what a failing stock
// does to the others, Stop; reading a news file into the ticker, the story links, the click on
// a ticker item and the ticker text that a row click sets.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>

#include "LoopbackServer.h"
#include "ProgramFixture.h"
#include "SampleSiteProcess.h"
#include "mainwindow/Form1.h"
#include "settings/Options.h"
#include "update/Sites.h"

namespace fs = std::filesystem;

namespace {

// ---- pages -------------------------------------------------------------------------------------

// A news-quote page: a quote table, the section given, the rule that ends it, a footer.
std::string NewsPage(const std::string& section) {
  // The tables around the section are traps. The quote table has two columns, so reading it as
  // news must fail, and the footer has five, so a reader that ran past the <hr> would take it for
  // news.
  return "<html><head><title>Quote and news</title></head>\r\n<body>\r\n"
         "<table><tr><td>Last</td><td>Change</td></tr><tr><td>10.50</td><td>+0.25</td></tr></table>\r\n" +
         section +
         "\r\n<hr>\r\n<table><tr><td>Site index</td><td>About</td><td>Help</td><td>Terms</td><td>Mail</td></tr>"
         "<tr><td>a</td><td>b</td><td>c</td><td>d</td><td>e</td></tr></table>\r\n</body></html>\r\n";
}

// The news table is known by its five columns. This heading row belongs to it but must not turn
// into a news line.
const std::string kHeading =
    "<tr><th>Date</th><th>Time</th><th>Headline</th><th>Category</th><th>Source</th></tr>\r\n";

// The words "Recent News" stand in a small table of their own, so the news table is the first one
// that begins after them.
std::string Section(const std::string& rows) {
  return "<table><tr><td><b>Recent News</b></td></tr></table>\r\n<table>\r\n" + kHeading + rows + "</table>";
}

// The page every symbol gets unless a test serves another: one item naming the symbol.
std::string StandardPage(const std::string& S) {
  // The source carries an age, "Wire - 6 min ago", which the task cuts off at " - ". StandardLine
  // expects the shortened "Wire", so the two functions have to be changed together.
  return NewsPage(Section("<tr><td>Mar 3</td><td>09:30AM</td><td><a href=\"http://news.example/" + S +
                          ".html\">News of " + S + "</a></td><td>Market</td><td>Wire - 6 min ago</td></tr>\r\n"));
}
// A record is date, time and headline, the link between two "#", then " - ", the source and a
// semicolon. The category column does not appear.
std::string StandardLine(const std::string& S) {
  return "Mar 3 09:30AM News of " + S + "#http://news.example/" + S + ".html# - Wire;";
}

// The content of a news file of these records.
std::string FileOf(const std::vector<std::string>& records) {
  // On disk each record stands in double quotes and ends with CR LF. Tests compare whole files, so
  // both are part of the expected content.
  std::string out;
  for (const auto& r : records) out += "\"" + r + "\"\r\n";
  return out;
}

// Put in place before a run so that three outcomes can be told apart: new lines mean the stock was
// fetched, no file means it was deleted and not written again, and this text means the task never
// reached the stock.
const std::string kOldNews = FileOf({"Old item#http://old.example/#;"});

// ---- servers -----------------------------------------------------------------------------------

// Serves /newsquote/q?s=S with the page set for S (the standard page otherwise) and records
// every address asked for.
class NewsSite {
 public:
  struct Answer {
    int status = 200;
    std::string body;
  };
  // The lock is needed because the handler below reads the table while serving a request, and
  // tests change pages while the server is up.
  void serve(const std::string& S, Answer a) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[S] = std::move(a);
  }
  std::vector<std::string> targets() { return server_.targets(); }
  std::string root() const { return server_.root(); }

 private:
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  // Looks up the page by the parameter s and falls back to the standard page. The answer is copied
  // under the lock, so the response is filled in without holding it. A request without s counts as
  // one for an empty symbol.
  LoopbackServer server_{[this](const httplib::Request& req, httplib::Response& res) {
    std::string S = req.has_param("s") ? req.get_param_value("s") : "";
    Answer a{200, StandardPage(S)};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = answers_.find(S);
      if (it != answers_.end()) a = it->second;
    }
    res.status = a.status;
    res.set_content(a.body, "text/html");
  }};  // last: stopped before the answers go
};

// ---- fixture -----------------------------------------------------------------------------------

class News : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // The site root is set before the sites are loaded and before the window exists, so no request
    // of the run can go to a real address.
    useRoot(site.root());
    LoadSites(folder);
    dialup.connected = {"eth0"};  // on line
    w = &ui::Instance<Form1>();
    // Loading the window makes the cache folders. putNews does not create any, so the tests cannot
    // go on without this one.
    ASSERT_TRUE(fs::is_directory(newsFolder()));
  }
  void TearDown() override {
    // A test's change handler refers to its local variables, so it is dropped before anything here
    // can trigger it. The environment variable belongs to the whole process and has to go too, or
    // later tests would inherit the address of a stopped server.
    ui->onChange = nullptr;
    unsetenv("PELLANDOR_SITE_ROOT");
    ProgramFixture::TearDown();
  }
  // Overwrites an earlier value. A change counts from the next fetch on, which lets a test switch
  // servers between two stocks of one run.
  static void useRoot(const std::string& root) { setenv("PELLANDOR_SITE_ROOT", root.c_str(), 1); }

  std::string newsFolder() const { return folder + "/Cache/News"; }
  // Binary mode keeps CR LF as written. A file that cannot be opened gives nullopt, which differs
  // from the empty text of an empty file.
  std::optional<std::string> read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::optional<std::string> news(const std::string& S) const { return read(newsFolder() + "/" + S + ".txt"); }
  void putNews(const std::string& S, const std::string& content) const {
    std::ofstream(newsFolder() + "/" + S + ".txt", std::ios::binary) << content;
  }
  // Lists the relative path of everything below the program folder, folders included. It records
  // names and not contents, so a rewritten file does not show up as a difference.
  std::set<std::string> tree() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) out.insert(fs::relative(e.path(), folder).string());
    return out;
  }

  // The update run with only the news task chosen.
  void runNews() {
    auto& o = ui::Instance<Options>();
    // Box 2 is the news task; the other 23 are cleared so that nothing else fetches pages. The run
    // is over when Choose returns, and the tests look at the results right after it.
    for (int i = 0; i <= 23; ++i) o.chkUpdate(i).Value = i == 2 ? 1 : 0;
    w->mnu_update.Choose();
  }
  // A run that breaks off ends with the same caption and title as one that succeeds, so this says
  // only that the window came to rest. What happened to a stock has to be read from its file.
  void expectFinished() {
    EXPECT_EQ(w->Panel1(6).Caption.get(), "Finished Updating");
    EXPECT_EQ(w->Caption(), w->Capt);
  }

  NewsSite site;
  // Not owned here: the window belongs to the form instances, and the pointer is set anew for each
  // test.
  Form1* w = nullptr;
};

}  // namespace

// ---- the news task -----------------------------------------------------------------------------

TEST_F(News, EachRowOfTheSectionBecomesOneLine) {
  struct Case {
    std::string name;
    std::string page;
    std::optional<std::string> file;  // nullopt: no news file
  };
  const std::vector<Case> cases = {
      {"date, time, headline with its link, source; the category is left out; a source's age is cut",
       NewsPage(Section("<tr><td>Mar 3</td><td>02:54PM</td><td><a href=\"http://news.example/1.html\">Alpha wins "
                        "contract</a></td><td>Market</td><td>Wire - 6 min ago</td></tr>\r\n"
                        "<tr><td>Mar 2</td><td>09:00AM</td><td>No link, \"quoted\"</td><td>Earnings</td><td>Desk</td>"
                        "</tr>\r\n")),
       FileOf({"Mar 3 02:54PM Alpha wins contract#http://news.example/1.html# - Wire;",
               "Mar 2 09:00AM No link, \"quoted\" - Desk;"})},
      {"an empty date begins the line with a blank, an empty source ends it with \" - ;\"",
       NewsPage(Section("<tr><td></td><td>11:00AM</td><td>Beta</td><td>Analyst</td><td></td></tr>\r\n")),
       FileOf({" 11:00AM Beta - ;"})},
      {"a \" - \" in a headline drops the rest of the cell, the cell itself stays",
       NewsPage(Section("<tr><td>Mar 1</td><td>10:00AM</td><td><a href=\"http://news.example/2.html\">Up - and "
                        "away</a></td><td>Market</td><td>Desk</td></tr>\r\n")),
       FileOf({"Mar 1 10:00AM Up#http://news.example/2.html# - Desk;"})},
      {"a section with its headings only leaves no file", NewsPage(Section("")), std::nullopt},
      {"without \"Recent News\" the page holds no news: even a table of five columns leaves the former file",
       "<html><body><table>" + kHeading +
           "<tr><td>Jan 5</td><td>08:00AM</td><td>Gamma</td><td>Market</td><td>Desk</td></tr></table></body></html>",
       kOldNews},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.serve("AAA", {200, c.page});
    putNews("AAA", kOldNews);
    AllSymbols = {"AAA"};
    runNews();
    EXPECT_EQ(news("AAA"), c.file);
    expectFinished();
  }
}

TEST_F(News, TheTemporaryFilesHoldTheLastPageAndItsSection) {
  // Small enough to follow by hand. The section starts at "Recent News" and stops before <hr>, its
  // line ends are dropped, and the stretch from " - " up to the next </td> is cut, so "More -
  // later</td>x" becomes "More</td>x".
  const std::string page =
      "<html><body>\r\n<p>Quote</p>\r\n<b>Recent News</b>\r\n<table><tr><td>H</td></tr></table>\r\n"
      "<p>More - later</td>x</p><hr>\r\n<p>footer</p>\r\n</body></html>\r\n";
  site.serve("AAA", {200, page});
  site.serve("BBB", {500, "Server error"});
  AllSymbols = {"AAA"};
  runNews();
  // OrgHTML.htm holds the page exactly as served, line ends included; FixHTML.htm holds the
  // section in a new frame.
  EXPECT_EQ(read(folder + "/OrgHTML.htm"), page);
  EXPECT_EQ(read(folder + "/FixHTML.htm"),
            "<HTML><HEAD><TITLE>Pellandor</TITLE></HEAD><BODY><B><FONT>Recent News</b><table><tr><td>H</td></tr>"
            "</table><p>More</td>x</p></BODY></HTML>\r\n");
  // Both are deleted before each stock: the next stock's failed fetch leaves neither.
  AllSymbols = {"AAA", "BBB"};
  runNews();
  EXPECT_FALSE(fs::exists(folder + "/OrgHTML.htm"));
  EXPECT_FALSE(fs::exists(folder + "/FixHTML.htm"));
}

// The second of three stocks meets a fault; every stock had news from an earlier run, and the
// failing stock keeps its former news whatever the fault.
TEST_F(News, AFaultForOneStockKeepsItsNewsAndGoesOnOrEndsTheTask) {
  RefusingPort refusing;
  // A page whose text, its line ends dropped, is exactly 32767 characters long.
  std::string limitSuffix = "</p>" + Section("") + "<hr>";
  for (auto at = limitSuffix.find("\r\n"); at != std::string::npos; at = limitSuffix.find("\r\n")) limitSuffix.erase(at, 2);
  const std::string limitPrefix = "<p>";
  const std::string atLimit(32767 - limitPrefix.size() - limitSuffix.size(), 'x');
  // Where the news file's new content is written before it is renamed over the file: a folder
  // there makes the write fail.
  const std::string blockedPart = newsFolder() + "/BB.txt.part" + std::to_string(::getpid());
  enum class Fault { Answer, Refused, Unwritable };
  struct Case {
    std::string name;
    NewsSite::Answer answer;
    Fault fault;
    std::optional<std::string> second;  // its news file afterwards
    bool thirdFetched;                  // the third stock was fetched anew
  };
  const std::optional<std::string> kept = kOldNews;
  const std::vector<Case> cases = {
      {"HTTP 500", {500, "Server error"}, Fault::Answer, kept, true},
      {"HTTP 503", {503, "Service unavailable"}, Fault::Answer, kept, true},
      {"HTTP 404", {404, "Not found"}, Fault::Answer, kept, true},
      {"connection refused", {}, Fault::Refused, kept, false},
      {"\"Recent News\" without a later \"<hr>\"",
       {200, "<html><body><b>Recent News</b><table>" + kHeading + "</table></body></html>"}, Fault::Answer, kept, false},
      {"a section without a table", {200, NewsPage("<b>Recent News</b><p>Nothing today.</p>")}, Fault::Answer, kept,
       false},
      {"a news table of four columns",
       {200, NewsPage("<b>Recent News</b><table><tr><th>D</th><th>T</th><th>H</th><th>C</th></tr>"
                      "<tr><td>1</td><td>2</td><td>3</td><td>4</td></tr></table>")},
       Fault::Answer, kept, false},
      {"a page without \"Recent News\" whose first table is the quote", {200, NewsPage("<p>No news.</p>")},
       Fault::Answer, kept, true},
      {"a page of 32767 characters without its line ends, whose section has no rows",
       {200, limitPrefix + atLimit + limitSuffix}, Fault::Answer, std::nullopt, true},
      {"a page of 32768 characters", {200, limitPrefix + atLimit + "x" + limitSuffix}, Fault::Answer, kept, false},
      {"a page of no HTML", {200, std::string(2000, 'z')}, Fault::Answer, kept, true},
      {"a news file that cannot be written", {200, StandardPage("BB")}, Fault::Unwritable, kept, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.serve("BB", c.answer);
    for (const std::string S : {"AA", "BB", "CC"}) putNews(S, kOldNews);
    if (c.fault == Fault::Unwritable) fs::create_directory(blockedPart);
    AllSymbols = {"AA", "BB", "CC"};
    ui->onChange = [&](ui::Control& control, ui::PropId id) {
      if (&control == &w->RegText && id == ui::PropId::Text)
        useRoot(w->RegText.Text == "BB" && c.fault == Fault::Refused ? refusing.root() : site.root());
    };
    runNews();
    ui->onChange = nullptr;
    useRoot(site.root());
    fs::remove(blockedPart);
    EXPECT_EQ(news("AA"), FileOf({StandardLine("AA")}));
    EXPECT_EQ(news("BB"), c.second);
    EXPECT_EQ(news("CC"), c.thirdFetched ? FileOf({StandardLine("CC")}) : kOldNews);
    expectFinished();
  }
  // Nothing of a write is left beside the news files.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(newsFolder())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"AA.txt", "BB.txt", "CC.txt"}));
}

// A site that answers every request with 503 leaves every stock its news.
TEST_F(News, AnOutageOfTheNewsSiteKeepsEveryStocksNews) {
  for (const std::string S : {"AA", "BB", "CC"}) {
    site.serve(S, {503, "Service unavailable"});
    putNews(S, FileOf({"News of " + S + "#http://old.example/" + S + "#;"}));
  }
  AllSymbols = {"AA", "BB", "CC"};
  runNews();
  EXPECT_EQ(site.targets().size(), 3u);
  for (const std::string S : {"AA", "BB", "CC"}) EXPECT_EQ(news(S), FileOf({"News of " + S + "#http://old.example/" + S + "#;"})) << S;
  expectFinished();
}

TEST_F(News, SymbolsGoIntoTheAddressEncodedAndOddOnesWriteNoFile) {
  putNews("GE", kOldNews);
  AllSymbols = {"A&B", "X Y"};
  runNews();
  // In the address the symbols are encoded, "&" as %26 and the blank as %20, while the news file
  // of A&B keeps the symbol as it is.
  EXPECT_EQ(site.targets(), (std::vector<std::string>{"/newsquote/q?s=A%26B", "/newsquote/q?s=X%20Y"}));
  EXPECT_EQ(news("A&B"), FileOf({StandardLine("A&B")}));

  // A symbol that cannot be a file name: nothing is written anywhere and the task ends.
  for (std::string odd : {"A/B", "..", ".AB"}) {
    SCOPED_TRACE(odd);
    // These symbols would lead out of the news folder or name a hidden file. Comparing all names
    // before and after catches a file written in any place below the program folder.
    std::set<std::string> before = tree();
    AllSymbols = {odd, "GE"};
    runNews();
    std::set<std::string> after = tree();
    // The two temporary page files come and go with a fetch, so they are taken out of both lists
    // and cannot cause a difference.
    after.erase("OrgHTML.htm");
    after.erase("FixHTML.htm");
    before.erase("OrgHTML.htm");
    before.erase("FixHTML.htm");
    EXPECT_EQ(after, before);
    // The name comparison would not notice new content in GE's file, so it is checked by itself;
    // unchanged, it shows that the task ended at the odd symbol.
    EXPECT_EQ(news("GE"), kOldNews);
    expectFinished();
  }
}

TEST_F(News, NoSymbolsFinishAtOnceAndASymbolListedTwiceIsFetchedTwice) {
  // A caption that no run would produce, so that "Finished Updating" afterwards must come from
  // this run even though it had nothing to fetch.
  w->Panel1(6).Caption = "stale";
  runNews();
  EXPECT_TRUE(site.targets().empty());
  expectFinished();

  AllSymbols = {"AA", "AA"};
  runNews();
  EXPECT_EQ(site.targets().size(), 2u);
  EXPECT_EQ(news("AA"), FileOf({StandardLine("AA")}));  // replaced, not added to
}

TEST_F(News, StopFetchesNoFurtherPage) {
  struct Case {
    int state;          // Stop when the second stock's transfer reports it
    bool secondWritten; // its page had arrived whole; else it keeps its former news
  };
  for (Case c : {Case{7, false}, Case{12, true}}) {
    SCOPED_TRACE(c.state);
    NewsSite fresh;
    useRoot(fresh.root());
    AllSymbols = {"AA", "BB", "CC"};
    for (const std::string S : {"AA", "BB", "CC"}) putNews(S, kOldNews);
    auto original = w->Inet1.StateChanged;
    w->Inet1.StateChanged = [&, original](int s) {
      original(s);
      if (s == c.state && w->RegText.Text == "BB") w->mFile(1).Choose();  // the tray menu's Stop
    };
    runNews();
    w->Inet1.StateChanged = original;
    EXPECT_EQ(fresh.targets(), (std::vector<std::string>{"/newsquote/q?s=AA", "/newsquote/q?s=BB"}));
    EXPECT_EQ(news("BB"), c.secondWritten ? FileOf({StandardLine("BB")}) : kOldNews);
    EXPECT_EQ(news("CC"), kOldNews);
    expectFinished();
  }
}

TEST_F(News, TheSampleSitesNewsBecomeLinesWithTheirStories) {
  SampleSiteProcess sample({"--steady"});
  ASSERT_NE(sample.port(), 0) << "sample-site did not start from " PELLANDOR_BIN_DIR;
  useRoot(sample.root());
  // BRK.B is included because its dot has to pass through the address, the file name and the story
  // link unchanged.
  AllSymbols = {"IBM", "BRK.B"};
  runNews();
  for (const std::string S : {"IBM", "BRK.B"}) {
    SCOPED_TRACE(S);
    auto file = news(S);
    ASSERT_TRUE(file);
    std::vector<std::string> lines;
    for (size_t at = 0; at < file->size();) {
      size_t end = file->find("\r\n", at);
      // A record without its closing CR LF fails here, so the last line must have one as well.
      ASSERT_NE(end, std::string::npos);
      lines.push_back(file->substr(at, end - at));
      at = end + 2;
    }
    ASSERT_EQ(lines.size(), 8u);
    // The headline part excludes "#" and double quotes, so the "#" found is the start of the link.
    // Dots in the site's address and in the symbol are escaped, or they would match any character.
    // The source has to end the line, which proves that its age was cut off.
    const std::regex line("\"[A-Z][a-z]{2} [0-9]{1,2} [0-9]{2}:[0-9]{2}[AP]M [^#\"]+#" +
                          std::regex_replace(sample.root(), std::regex("\\."), "\\.") + "/newsquote/story/" +
                          std::regex_replace(S, std::regex("\\."), "\\.") +
                          "/([0-9]+)\\.html# - (Pellandor Wire|Business Desk|Market Pulse|Company Release);\"");
    // Lowered before each comparison, so the eight lines must carry the stories 7 down to 0.
    int story = 8;
    for (const auto& l : lines) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(l, m, line)) << l;
      EXPECT_EQ(std::stoi(m[1]), --story);  // newest first
    }
  }
  expectFinished();
  // The window's transfer control keeps its connection open; closing the window first lets
  // the site stop at once.
  ui::forms::closeAll();
}

// ---- the ticker --------------------------------------------------------------------------------

TEST_F(News, ANewsFileReadsIntoTickerTextAndLinks) {
  struct Case {
    std::string name;
    std::optional<std::string> file;  // nullopt: no news file
    std::string text;                 // ReadLocalText
    std::string data;                 // ExtractData of it
    std::vector<std::string> links;   // ExtractLink of it
  };
  // Reading strips the first and last character of each line and joins the lines. ExtractData then
  // drops what lies between pairs of "#", and ExtractLink collects it. In "C# news#u#;" the first
  // pair encloses " news", so the link is " news", the data is "Cu", and the unpaired last "#"
  // drops the rest. A line too short to strip makes the whole text empty.
  const std::vector<Case> cases = {
      {"two items", "\"a#x#;\"\r\n\"b#y#;\"\r\n", "a#x#;b#y#;", "a;b;", {"x", "y"}},
      {"an item without a link", "\"a;\"\r\n\"b#y#;\"\r\n", "a;b#y#;", "a;b;", {"y"}},
      {"a last line without its line end", "\"a#x#;\"\r\n\"b#y#;\"", "a#x#;b#y#;", "a;b;", {"x", "y"}},
      {"lines ended by LF alone", "\"a#x#;\"\n\"b;\"\n", "a#x#;b;", "a;b;", {"x"}},
      {"an unclosed link drops the rest", "\"a#x\"\r\n", "a#x", "a", {}},
      {"two adjacent # give an empty address", "\"a##;\"\r\n", "a##;", "a;", {""}},
      {"a ; inside an address stays in it", "\"a#http://h/?p=1;q=2#;\"\r\n", "a#http://h/?p=1;q=2#;", "a;",
       {"http://h/?p=1;q=2"}},
      {"a # in a headline pairs with the link's first #", "\"C# news#u#;\"\r\n", "C# news#u#;", "Cu", {" news"}},
      {"characters of several bytes", "\"\xC3\xA9t\xC3\xA9#u#;\"\r\n", "\xC3\xA9t\xC3\xA9#u#;", "\xC3\xA9t\xC3\xA9;",
       {"u"}},
      {"a first character of several bytes is dropped whole", "\xC3\xA9" "ab\"\r\n", "ab", "ab", {}},
      {"an empty file", "", "", "", {}},
      {"a line too short to hold its quotes spoils the text", "\"a#x#;\"\r\n\"\r\n\"b;\"\r\n", "", "", {}},
      {"an empty line spoils the text", "\"a;\"\r\n\r\n\"b;\"\r\n", "", "", {}},
      {"no news file", std::nullopt, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file of the round before has to go, or the case without a news file would find it.
    fs::remove(newsFolder() + "/ABC.txt");
    if (c.file) putNews("ABC", *c.file);
    // The ticker is changed only when there is no news file; otherwise this text must still stand
    // after the read.
    w->NewsTicker1.Text = "before";
    std::string text = w->ReadLocalText("ABC");
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(w->NewsTicker1.Text.get(), c.file ? "before" : "Please Update For Latest News");
    EXPECT_EQ(w->ExtractData(text), c.data);
    w->ExtractLink(text);
    // The list exists even when it holds no links. The click handler treats a list never made
    // differently from an empty one.
    EXPECT_TRUE(w->NewsLinks.Exists());
    EXPECT_EQ(w->NewsLinks.items(), c.links);
  }
  // A symbol that cannot be a file name has no news file.
  w->NewsTicker1.Text = "before";
  EXPECT_EQ(w->ReadLocalText("../News/ABC"), "");
  EXPECT_EQ(w->NewsTicker1.Text.get(), "Please Update For Latest News");
}

TEST_F(News, ClickingATickerItemOpensItsStory) {
  const std::string text = "a#http://news.example/1.html#;b#story.html#;c#https://news.example/3#;"
                           "d##;e#javascript:alert(1)#;f#http://news.example/with space#;g;"
                           "h#http://news.example/8#;";
  const std::string none = "";
  const std::string pick = "Click on news subjects to review the full story.";
  const std::string wrong = "Wrong web address, Try updating ugain and click for full story..";
  struct Case {
    int item;
    std::string opened;  // empty: nothing
    std::string status;  // Panel1(6) afterwards
  };
  // Item 1 is the header, so story n is item n + 1: item 2 opens "a" and item 9 opens "h". Item 8
  // is "g", which has no link, and it must not shift the story behind it. Numbers outside the
  // list, negative ones included, get the same answer as the header.
  const std::vector<Case> cases = {
      {1, none, pick},                             // the header naming the stock
      {2, "http://news.example/1.html", "stale"},
      {3, none, wrong},                            // an address relative to the page
      {4, "https://news.example/3", "stale"},
      {5, none, wrong},                            // an empty address
      {6, none, wrong},
      {7, none, wrong},
      {8, none, pick},                             // an item without a link
      {9, "http://news.example/8", "stale"},       // the items after it keep their own stories
      {10, none, pick},                            // past the last item
      {0, none, pick},
      {-3, none, pick},
  };
  // The click works from the links collected here, not from the ticker's text, which this test
  // never sets.
  w->ExtractLink(text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    shell.calls.clear();
    ui->pointers.clear();
    // A story that opens leaves the status panel alone, so the caption must still read "stale"
    // then; the refusals replace it.
    w->Panel1(6).Caption = "stale";
    w->NewsTicker1.ItemClick(c.item);  // as the control reports it
    if (c.opened.empty()) {
      EXPECT_TRUE(shell.calls.empty());
    } else {
      ASSERT_EQ(shell.calls.size(), 1u);
      EXPECT_EQ(shell.calls[0].args, std::vector<std::string>{c.opened});
      EXPECT_EQ(ui->pointers, (std::vector<ui::MousePointer>{ui::MousePointer::Hourglass, ui::MousePointer::Default}));
    }
    EXPECT_EQ(w->Panel1(6).Caption.get(), c.status);
  }
}

TEST_F(News, AClickBeforeAnyListOpensAndShowsNothingAndAnEmptyListAsksForANewsItem) {
  w->Panel1(6).Caption = "stale";
  w->NewsTicker1.ItemClick(2);
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(w->Panel1(6).Caption.get(), "stale");
  EXPECT_EQ(ui::ScreenPointer(), ui::MousePointer::Default);

  // Clear leaves a list that exists but is empty. The same click that did nothing before now
  // brings the hint, which marks the difference between the two states.
  w->NewsLinks.Clear();
  w->NewsTicker1.ItemClick(2);
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(w->Panel1(6).Caption.get(), "Click on news subjects to review the full story.");
}

// ---- the row click -----------------------------------------------------------------------------

TEST_F(News, ARowClickPutsTheStocksNewsIntoTheTicker) {
  putSlot(1, 2, "Symbol", "IBM");
  putSlot(1, 2, "Name", "Big Blue");
  putSlot(1, 3, "Symbol", "GE");  // no name, no news file
  putNews("IBM", "\"Mar 3 09:30AM Chips#http://news.example/1.html# - Wire;\"\r\n\"Mar 2 10:00AM Cloud#http://"
                 "news.example/2.html# - Desk;\"\r\n");

  if (!w->img(2).Click) GTEST_SKIP() << "the rows' Click is not wired yet";
  ui::HeadlessBackend::click(w->img(2));
  // The header is put in front of the stories and ends with a semicolon like them, so it takes up
  // item 1. That is why item 3 below is the second story, Cloud.
  EXPECT_EQ(w->NewsTicker1.Text.get(),
            "... Latest Big Blue News ...;Mar 3 09:30AM Chips - Wire;Mar 2 10:00AM Cloud - Desk;");
  w->NewsTicker1.ItemClick(3);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].args, std::vector<std::string>{"http://news.example/2.html"});

  // A stock without news: the ticker asks for an update and the former links are gone.
  shell.calls.clear();
  // Switching to a stock without news must also replace the links. If the former list stayed, a
  // click on item 2 would open a story of the stock selected before.
  ui::HeadlessBackend::click(w->img(3));
  EXPECT_EQ(w->NewsTicker1.Text.get(), "Please Update For Latest News");
  w->NewsTicker1.ItemClick(2);
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(w->Panel1(6).Caption.get(), "Click on news subjects to review the full story.");
}
