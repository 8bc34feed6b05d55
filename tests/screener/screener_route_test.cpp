// The screener's download-and-report road: the asynchronous and the synchronous fetch of the
// basic-screen page into basic.htm, and the report Screen.htm made from its third table.
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "LoopbackServer.h"
#include "ProgramFixture.h"
#include "SampleSiteProcess.h"
#include "mainwindow/Form1.h"
#include "screener/Scr.h"
#include "settings/ProductInfo.h"
#include "update/Sites.h"

namespace fs = std::filesystem;

namespace {

// Answers every GET with the body and status set for it; records the targets asked for.
class TestSite {
 public:
  // Swaps body and status under the mutex the handler also takes, so a response never pairs the
  // body of one case with the status of another. The status goes back to 200 when none is given,
  // so a 404 set earlier does not linger.
  void answer(std::string body, int status = 200) {
    std::lock_guard<std::mutex> lock(mutex_);
    body_ = std::move(body);
    status_ = status;
  }
  std::vector<std::string> targets() { return server_.targets(); }
  std::string root() const { return server_.root(); }

 private:
  std::mutex mutex_;
  std::string body_;
  int status_ = 200;
  LoopbackServer server_{[this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    res.status = status_;
    res.set_content(body_, "text/html");
  }};  // last: stopped before the answer goes
};

// Tells a missing file from an empty one: nullopt when the file cannot be opened, an empty string
// when it has no bytes. Binary mode keeps CR LF as written, which the line checks depend on.
std::optional<std::string> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the text is on disk before the next line of a test runs.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The lines of a text broken at CR LF; the text after the last CR LF is the last item.
std::vector<std::string> Lines(const std::string& text) {
  // The result has at least one item, so back() is valid even for an empty text. "a\r\nb\r\n"
  // gives "a", "b" and ""; a lone LF does not break a line.
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) lines.push_back(text.substr(from, at - from));
  lines.push_back(text.substr(from));
  return lines;
}

}  // namespace

// Each test gets its own loopback site, and the program's addresses are pointed at it before the
// two windows are fetched. main and scr are borrowed from ui::Instance and not owned here; after a
// test unloads and collects the screener window, scr must not be used again.
class ScreenerRoute : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    useRoot(site.root());
    main = &ui::Instance<Form1>();
    scr = &ui::Instance<Scr>();
  }
  void TearDown() override {
    unsetenv("PELLANDOR_SITE_ROOT");
    ProgramFixture::TearDown();
  }
  static void useRoot(const std::string& root) {
    // The last argument lets a later call overwrite the value, as the test with the refusing port
    // does after SetUp has already set the site's root. LoadSites comes second so that it runs
    // with the new value in place.
    setenv("PELLANDOR_SITE_ROOT", root.c_str(), 1);
    LoadSites("");
  }
  std::string basic() const { return folder + "/basic.htm"; }
  std::string report() const { return folder + "/Screen.htm"; }
  // Lets the event loop take its next turn, where a waiting transfer starts.
  void turn() { ui->advance(1); }

  TestSite site;
  Form1* main = nullptr;
  Scr* scr = nullptr;
};

// ---- the asynchronous fetch ----

TEST_F(ScreenerRoute, CompletedTransferIsWrittenInChunksOfAtMost1024Bytes) {
  // The boundary case puts this character at bytes 1024 and 1025 of the body. Cutting at 1024
  // would split it, so the first chunk stops at 1023 and the next holds the two bytes and "xyz", 5
  // in all.
  const std::string e = "\xC3\xA9";  // one character of two bytes
  struct Case {
    const char* name;
    std::string body;
    // Each chunk is followed by CR LF, and one more empty line closes the text. A body of 1025
    // bytes thus gives lines of 1024, 1 and 0 bytes, while an empty response gives just the empty
    // line.
    std::vector<size_t> lineSizes;  // the empty last line included
  } cases[] = {
      {"empty response", "", {0}},
      {"one short chunk", "<html>abc</html>", {16, 0}},
      {"exactly one chunk", std::string(1024, 'a'), {1024, 0}},
      {"one byte more", std::string(1025, 'b'), {1024, 1, 0}},
      {"three chunks", std::string(2500, 'c'), {1024, 1024, 452, 0}},
      {"a character across the boundary", std::string(1023, 'd') + e + "xyz", {1023, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.answer(c.body);
    // An old page is put in place for each case, so the checks can tell a file not yet touched
    // from one that was replaced.
    Write(basic(), "the page of last time");
    scr->Update(site.root() + "/screen/basicscreen.asp?noofrecs=25");
    EXPECT_EQ(main->Caption(), "Busy...Please Wait");
    EXPECT_EQ(main->Pointer, ui::MousePointer::Hourglass);
    // Update sets the caption and the pointer at once, but the transfer waits for the event loop.
    // The file may change only during turn().
    EXPECT_EQ(Read(basic()), "the page of last time");  // nothing happened yet
    turn();
    auto written = Read(basic());
    ASSERT_TRUE(written);
    auto lines = Lines(*written);
    ASSERT_EQ(lines.back(), "");  // the text ends in CR LF
    // Lines returns the empty rest after the final CR LF as an item of its own. It is taken off
    // here so that the sizes describe written lines alone.
    lines.pop_back();
    std::vector<size_t> sizes;
    // The sizes show where the text was cut; the joined lines show that no byte was lost, repeated
    // or reordered by the cutting.
    std::string joined;
    for (auto& l : lines) {
      sizes.push_back(l.size());
      joined += l;
    }
    EXPECT_EQ(sizes, c.lineSizes);
    EXPECT_EQ(joined, c.body);
    EXPECT_EQ(main->Caption(), "Ready for Transfer...");
    EXPECT_EQ(main->Pointer, ui::MousePointer::Default);
  }
}

TEST_F(ScreenerRoute, FailedTransferLeavesNoPageAndTheMainWindowIdle) {
  RefusingPort refusing;
  // The 404 comes with a body on purpose: an error page that did arrive must still not end up in
  // basic.htm.
  site.answer("<html>not found</html>", 404);
  struct Case {
    const char* name;
    std::string address;
  } cases[] = {
      {"refused connection", refusing.root() + "/screen/basicscreen.asp"},
      {"HTTP error status", site.root() + "/screen/basicscreen.asp"},
      {"not a web address", "file:///etc/passwd"},
      {"empty address", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(basic(), "the page of last time");
    // The loop reuses one main window, whose caption is "Ready for Transfer..." after a case.
    // Overwriting it makes the check below prove that this case set it again.
    main->SetCaption("something else");
    scr->Update(c.address);
    EXPECT_EQ(main->Pointer, ui::MousePointer::Hourglass);
    turn();
    EXPECT_FALSE(fs::exists(basic()));
    EXPECT_EQ(main->Caption(), "Ready for Transfer...");
    EXPECT_EQ(main->Pointer, ui::MousePointer::Default);
  }
  EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(ScreenerRoute, StateOtherThanCompletedOnlyDeletesThePage) {
  // Calls the handler directly, with no transfer behind it, so that its own effect can be seen
  // apart from that of Update and the event loop.
  for (int16_t state : {3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(state);
    Write(basic(), "old");
    // The busy caption must survive the call: with these states the handler removes the page but
    // does not declare the main window idle.
    main->SetCaption("Busy...Please Wait");
    scr->Inet2_StateChanged(state);
    EXPECT_FALSE(fs::exists(basic()));
    EXPECT_EQ(main->Caption(), "Busy...Please Wait");
  }
}

// A second transfer asked for while one waits is refused; the first one goes on.
TEST_F(ScreenerRoute, OneTransferAtATime) {
  site.answer("<html>first</html>");
  scr->Update(site.root() + "/first");
  // The first transfer has not started yet, since no turn was taken. Execute answers false, and
  // the request list below confirms that "/second" never reached the site.
  EXPECT_FALSE(scr->Inet2.Execute(site.root() + "/second"));
  turn();
  EXPECT_EQ(site.targets(), std::vector<std::string>{"/first"});
  // The body fits one chunk, so the file is that chunk with its CR LF followed by the empty
  // closing line.
  EXPECT_EQ(Read(basic()), "<html>first</html>\r\n\r\n");
}

// Closing the window ends the transfer it started: nothing is fetched or written later.
TEST_F(ScreenerRoute, ClosingTheWindowDropsTheWaitingTransfer) {
  site.answer("<html>late</html>");
  scr->Update(site.root() + "/late");
  // Unload and collect come before the turn in which the waiting transfer would have started. No
  // old page is written in this test, so a basic.htm found afterwards could only come from the
  // late transfer.
  scr->Unload();
  ui::forms::collect();
  turn();
  EXPECT_TRUE(site.targets().empty());
  EXPECT_FALSE(fs::exists(basic()));
}

// ---- the synchronous fetch ----

TEST_F(ScreenerRoute, UpdateHtmlFetchesTheBasicScreenPageWhateverItIsGiven) {
  // The two-byte character and the CR LF inside the page would reveal any conversion. Unlike the
  // asynchronous road, this one stores the body as it came, without cutting it or adding line
  // ends.
  std::string page = "<html><body>\xC3\xA9 raw bytes\r\n kept</body></html>";
  site.answer(page);
  Write(basic(), "old");
  // UpdateHTML takes the string by reference and overwrites it with the address it really fetched.
  // The value passed in has no influence, which the list of requests confirms.
  std::string address = "http://elsewhere.example/anything";
  scr->UpdateHTML(address);
  EXPECT_EQ(address, SiteBase(Site::Screening) + "/basicscreen.asp?basicscreen.html");
  EXPECT_EQ(site.targets(), std::vector<std::string>{"/screen/basicscreen.asp?basicscreen.html"});
  EXPECT_EQ(Read(basic()), page);
  EXPECT_EQ(scr->Inet2.requestTimeout(), 500);
  EXPECT_EQ(scr->Caption(), "Finished Updating Pellandor Screen");
}

TEST_F(ScreenerRoute, UpdateHtmlThatCannotFetchLeavesNoPage) {
  RefusingPort refusing;
  // Replaces the root set by SetUp, so the address UpdateHTML builds for itself leads to a port
  // that refuses the connection.
  useRoot(refusing.root());
  Write(basic(), "old");
  std::vector<std::string> captions;
  // The waiting caption is gone by the time UpdateHTML returns, so it is caught while the call
  // lets events through. The hook refers to a local vector and is therefore cleared before the
  // test ends.
  ui->onDoEvents = [&] { captions.push_back(scr->Caption()); };
  std::string address;
  scr->UpdateHTML(address);
  ui->onDoEvents = nullptr;
  EXPECT_FALSE(fs::exists(basic()));
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.front(), "Updating Pellandor Screen, Please Wait");
  EXPECT_EQ(scr->Caption(), "Finished Updating Pellandor Screen");
  EXPECT_TRUE(ui->boxes.empty());
}

// ---- the report ----

namespace {

// Head and Tail are each a single line ending in CR LF. The test of other table shapes relies on
// this when it compares them with the first and the last written line.
std::string Head() {
  return "<HEAD><TITLE>Pellandor Screen</TITLE></HEAD><BODY BGCOLOR=white><TABLE width=100% border=0 cellspacing=1 "
         "cellpadding=0><b><h1>Pellandor Screen</h1></b><hr>\r\n";
}
std::string Tail() {
  return "</TABLE><p><hr><CENTER><TABLE WIDTH=100% BORDER=0 CELLSPACING=2 CELLPADDING=0><TR><TD WIDTH=100%>"
         "&nbsp;This report made by <A HREF='" +
         MakerHomePage() + "'>Pellandor</A></TD></TR></TABLE></CENTER></BODY></HTML>\r\n";
}

// A page whose third table is `table`; two small tables stand before it.
std::string PageWith(const std::string& table) {
  // The page title matters: for a third table without a caption the message box shows the title
  // followed by the table's number, "Stock screen3". A caption in the table takes precedence, as
  // in the test of the results table.
  return "<html><head><title>Stock screen</title></head><body><table><tr><td>banner</td></tr></table>"
         "<table><tr><td>Criteria</td><td>none</td></tr></table>" +
         table + "</body></html>";
}

// Cells go in unescaped so that tests can pass links and other markup; a caller that wants a
// literal & or < must write the entity.
std::string Row(const std::vector<std::string>& cells) {
  std::string s = "<tr>";
  for (auto& c : cells) s += "<td>" + c + "</td>";
  return s + "</tr>";
}

}  // namespace

TEST_F(ScreenerRoute, ReportOfTheResultsTable) {
  // The underscores in two of the headings are there to be turned into spaces: "Price_Book" comes
  // out as "Price Book".
  std::vector<std::string> head = {"Company", "Symbol", "Industry", "Price", "P/E", "Price_Book", "PEG", "Yield",
                                   "Est_Growth", "Rating"};
  // The first record mixes what cells can hold: the company keeps its link, the symbol loses its
  // link, the small tag is dropped and the entities stay escaped. The second has a javascript
  // address, which comes out as an empty HREF, and an empty rating, which leaves just the padding.
  std::string table = "<table><caption>Screen results</caption>" + Row(head) +
                      Row({"<a href=\"http://q.example/q?s=AB&amp;d=1\">A &amp; B Corp</a>",
                           "<a href=\"http://e.example/AB.html\">AB</a>", "Tools <small>&lt;hand&gt;</small>", "12.50",
                           "14.1", "2.05", "0.90", "1.20%", "12.0%", "Buy"}) +
                      Row({"<a href=\"javascript:alert(1)\">Bad Link Inc</a>", "CD", "Oil", "1", "2", "3", "4", "5",
                           "6", ""}) +
                      "</table>";
  Write(basic(), PageWith(table));

  scr->ScreenHtml();

  EXPECT_EQ(scr->Caption(), "Finish Downloading");
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].prompt, "Screen results");
  EXPECT_EQ(ui->boxes[0].flags, ui::mb::OKOnly);
  // The report is compared as a whole, so spacing, letter case and line ends count too. The first
  // three columns are aligned left, the next six right and the rating is centred.
  std::string expected =
      Head() +
      "<tr bgcolor=Turquoise nowrap><th>&nbsp;Company&nbsp;</th><th>&nbsp;Symbol&nbsp;</th><th>&nbsp;Industry&nbsp;"
      "</th><th>&nbsp;Price&nbsp;</th><th>&nbsp;P/E&nbsp;</th><th>&nbsp;Price Book&nbsp;</th><th>&nbsp;PEG&nbsp;</th>"
      "<th>&nbsp;Yield&nbsp;</th><th>&nbsp;Est Growth&nbsp;</th><th>&nbsp;Rating&nbsp;</th>\r\n</TR>\r\n"
      "<tr bgcolor=WhiteSmoke><TD ALIGN=LEFT nowrap><A HREF=\"http://q.example/q?s=AB&amp;d=1\">&nbsp;A &amp; B "
      "Corp&nbsp;</a></TD><TD ALIGN=LEFT nowrap>&nbsp;&nbsp;AB&nbsp;</TD><TD ALIGN=LEFT nowrap>&nbsp;&nbsp;Tools "
      "&lt;hand&gt;&nbsp;</TD><TD ALIGN=RIGHT nowrap>&nbsp;&nbsp;12.50&nbsp;</TD><TD ALIGN=RIGHT "
      "nowrap>&nbsp;&nbsp;14.1&nbsp;</TD><TD ALIGN=RIGHT nowrap>&nbsp;&nbsp;2.05&nbsp;</TD><TD ALIGN=RIGHT "
      "nowrap>&nbsp;&nbsp;0.90&nbsp;</TD><TD ALIGN=RIGHT nowrap>&nbsp;&nbsp;1.20%&nbsp;</TD><TD ALIGN=RIGHT "
      "nowrap>&nbsp;&nbsp;12.0%&nbsp;</TD><TD ALIGN=CENTER nowrap>&nbsp;&nbsp;Buy&nbsp;</TD>\r\n</TR>\r\n"
      "<tr bgcolor=WhiteSmoke><TD ALIGN=LEFT nowrap><A HREF=\"\">&nbsp;Bad Link Inc&nbsp;</a></TD><TD ALIGN=LEFT "
      "nowrap>&nbsp;&nbsp;CD&nbsp;</TD><TD ALIGN=LEFT nowrap>&nbsp;&nbsp;Oil&nbsp;</TD><TD ALIGN=RIGHT "
      "nowrap>&nbsp;&nbsp;1&nbsp;</TD><TD ALIGN=RIGHT nowrap>&nbsp;&nbsp;2&nbsp;</TD><TD ALIGN=RIGHT "
      "nowrap>&nbsp;&nbsp;3&nbsp;</TD><TD ALIGN=RIGHT nowrap>&nbsp;&nbsp;4&nbsp;</TD><TD ALIGN=RIGHT "
      "nowrap>&nbsp;&nbsp;5&nbsp;</TD><TD ALIGN=RIGHT nowrap>&nbsp;&nbsp;6&nbsp;</TD><TD ALIGN=CENTER "
      "nowrap>&nbsp;&nbsp;&nbsp;</TD>\r\n</TR>\r\n" +
      Tail();
  EXPECT_EQ(Read(report()), expected);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].args, std::vector<std::string>{report()});
}

// The shapes of table the report meets: the header has a cell per field, a record has the
// ten cells or none.
TEST_F(ScreenerRoute, ReportOfTablesOfOtherShapes) {
  // Makes n distinct cell texts: fields(3, "H") gives H0, H1 and H2.
  auto fields = [](int n, const std::string& prefix) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
    return v;
  };
  struct Case {
    const char* name;
    std::string page;   // written as basic.htm; empty: no file
    std::string box;
    int headerCells;
    // A record of twelve fields is cut to ten cells, while one of nine fields still gets its row
    // but no cells at all, hence 10 in the first case and 0 twice in the second.
    std::vector<int> rowCells;  // the cells of each record
  } cases[] = {
      {"twelve fields", PageWith("<table>" + Row(fields(12, "H")) + Row(fields(12, "v")) + "</table>"), "Stock screen3",
       12, {10}},
      {"nine fields", PageWith("<table>" + Row(fields(9, "H")) + Row(fields(9, "v")) + Row(fields(9, "w")) + "</table>"),
       "Stock screen3", 9, {0, 0}},
      {"headings only", PageWith("<table>" + Row(fields(10, "H")) + "</table>"), "Stock screen3", 10, {}},
      {"only two tables", "<html><body><table><tr><td>a</td></tr></table><table><tr><td>b</td></tr></table></body></html>",
       "", 0, {}},
      {"no page at all", "", "", 0, {}},
      {"not a page", "\x01\x02 no tags here", "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the page of the case before, without which "no page at all" would read that one.
    // Removing a file that does not exist is no error here.
    fs::remove(basic());
    if (!c.page.empty()) Write(basic(), c.page);
    ui->boxes.clear();
    scr->ScreenHtml();
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].prompt, c.box);
    auto page = Read(report());
    ASSERT_TRUE(page);
    auto lines = Lines(*page);
    // head, header row, its </TR>, two lines per record, footer, and the empty rest.
    ASSERT_EQ(lines.size(), 5 + 2 * c.rowCells.size());
    EXPECT_EQ(lines[0] + "\r\n", Head());
    // Counts by exact letter case, which keeps the two kinds of cell apart: the report writes
    // header cells as "<th>" and record cells as "<TD".
    auto count = [](const std::string& s, const std::string& what) {
      size_t n = 0;
      for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
      return int(n);
    };
    EXPECT_EQ(lines[1].rfind("<tr bgcolor=Turquoise nowrap>", 0), 0u);
    EXPECT_EQ(count(lines[1], "<th>"), c.headerCells);
    for (size_t r = 0; r < c.rowCells.size(); ++r) {
      EXPECT_EQ(lines[3 + 2 * r].rfind("<tr bgcolor=WhiteSmoke>", 0), 0u);
      EXPECT_EQ(count(lines[3 + 2 * r], "<TD"), c.rowCells[r]);
      EXPECT_EQ(lines[4 + 2 * r], "</TR>");
    }
    EXPECT_EQ(lines[lines.size() - 2] + "\r\n", Tail());
    EXPECT_EQ(shell.calls.back().args, std::vector<std::string>{report()});
  }
}

// The company cell's link as the report writes it. A cell without a link shows its whole
// text; the address the report makes of it is no web address, so the link stays empty. An
// address relative to the site's root leads to the screening site, whose page it is on.
TEST_F(ScreenerRoute, CompanyLinksComeOutAsSafeAddresses) {
  struct Case {
    std::string cell, anchor;
  } cases[] = {
      {"Plain Co", "<TD ALIGN=LEFT nowrap><A HREF=\"\">&nbsp;Plain Co&nbsp;</a></TD>"},
      {"<a href=\"/q?s=AB&amp;d=1\">AB Co</a>",
       "<TD ALIGN=LEFT nowrap><A HREF=\"" + site.root() + "/screen/q?s=AB&amp;d=1\">&nbsp;AB Co&nbsp;</a></TD>"},
  };
  for (const auto& c : cases) {
    // Nine more cells bring the record to ten; with fewer the report would write the row without
    // cells and there would be no anchor to look for.
    std::vector<std::string> row = {c.cell, "PC", "x", "1", "2", "3", "4", "5", "6", "7"};
    Write(basic(), PageWith("<table>" + Row(std::vector<std::string>(10, "h")) + Row(row) + "</table>"));
    scr->ScreenHtml();
    auto page = Read(report());
    ASSERT_TRUE(page);
    EXPECT_NE(page->find(c.anchor), std::string::npos) << *page;
  }
}

// A report that cannot be written (here a folder stands where the file goes) is not opened;
// the user is told which file it was.
TEST_F(ScreenerRoute, AReportThatCannotBeWrittenIsNotOpenedAndIsTold) {
  Write(basic(), PageWith("<table>" + Row(std::vector<std::string>(10, "h")) + Row(std::vector<std::string>(10, "v")) +
                          "</table>"));
  // A folder at that path makes opening the file for writing fail without any change of
  // permissions. The page itself is a good one, so the failure can only come from the write.
  std::filesystem::create_directory(report());
  scr->ScreenHtml();
  EXPECT_TRUE(shell.calls.empty());
  ASSERT_EQ(ui->boxes.size(), 2u);  // the table's name, then the failed write
  EXPECT_NE(ui->boxes[1].prompt.find(report()), std::string::npos) << ui->boxes[1].prompt;
  EXPECT_TRUE(std::filesystem::is_directory(report()));
}

TEST_F(ScreenerRoute, ReportTwiceLeavesTheSecondPage) {
  // Builds the same page around a different company name, so the name alone tells which run a
  // report came from.
  auto one = [](const std::string& company) {
    return PageWith("<table>" + Row(std::vector<std::string>(10, "h")) +
                    Row({company, "S", "i", "1", "2", "3", "4", "5", "6", "7"}) + "</table>");
  };
  Write(basic(), one("First Co"));
  scr->ScreenHtml();
  Write(basic(), one("Second Co"));
  scr->ScreenHtml();
  auto page = Read(report());
  ASSERT_TRUE(page);
  // The first name must be gone: the report is replaced and not appended to, though it is opened
  // after each run.
  EXPECT_EQ(page->find("First Co"), std::string::npos);
  EXPECT_NE(page->find("Second Co"), std::string::npos);
  EXPECT_EQ(shell.calls.size(), 2u);
}

// ---- against the sample site ----

class ScreenerSampleSite : public ProgramFixture {
 protected:
  // One process serves the whole suite, started before the first test and ended after the last.
  // These functions are static, so the pointer has to be static too.
  static void SetUpTestSuite() { sample = new SampleSiteProcess({"--steady"}); }
  static void TearDownTestSuite() {
    delete sample;
    sample = nullptr;
  }
  void SetUp() override {
    ProgramFixture::SetUp();
    setenv("PELLANDOR_SITE_ROOT", sample->root().c_str(), 1);
    LoadSites(folder);
  }
  void TearDown() override {
    // The variable is removed before the sites are loaded again, so that the reload no longer sees
    // the sample site's address.
    unsetenv("PELLANDOR_SITE_ROOT");
    LoadSites("");
    ProgramFixture::TearDown();
  }
  static SampleSiteProcess* sample;
};
SampleSiteProcess* ScreenerSampleSite::sample = nullptr;

TEST_F(ScreenerSampleSite, BasicScreenPageBecomesAReportOfItsResults) {
  // Stops the test at once when the process did not come up, instead of letting the fetch and the
  // report fail in less obvious ways.
  ASSERT_NE(sample->port(), 0) << "sample-site did not start from " PELLANDOR_BIN_DIR;
  Scr& scr = ui::Instance<Scr>();
  std::string address;
  // The order matters: UpdateHTML leaves the page in basic.htm, and ScreenHtml makes the report
  // from that file.
  scr.UpdateHTML(address);
  scr.ScreenHtml();
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].prompt, "Screen results");
  auto page = Read(folder + "/Screen.htm");
  ASSERT_TRUE(page);
  auto lines = Lines(*page);
  // The sample page has 25 results at two lines each, and 5 lines surround them, which makes 55.
  EXPECT_EQ(lines.size(), 5u + 2 * 25);
  EXPECT_NE(lines[1].find("<th>&nbsp;Price Book&nbsp;</th>"), std::string::npos);
  EXPECT_NE(lines[3].find("<A HREF=\"" + sample->root()), std::string::npos);
  EXPECT_EQ(shell.calls.back().args, std::vector<std::string>{folder + "/Screen.htm"});
}
