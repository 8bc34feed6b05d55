// The web and mail links: the addresses of the stock pages for the selected stock, the
// answer when none is selected, the symbol lookup and the contact entries.
#include "ProgramFixture.h"
#include "mainwindow/Form1.h"
#include "settings/ProductInfo.h"
#include "update/Sites.h"

class Links : public ProgramFixture {
 protected:
  Form1& window() { return ui::Instance<Form1>(); }
  // What was handed to the user's browser or mail program.
  std::vector<std::string> opened() const {
    // Keeps the calls to xdg-open that have exactly one argument, the address. Tests that expect
    // nothing to be started look at shell.calls itself, so that no other call can slip past this
    // filter.
    std::vector<std::string> v;
    for (const auto& c : shell.calls)
      if (c.program == "xdg-open" && c.args.size() == 1) v.push_back(c.args[0]);
    return v;
  }
};

namespace {

// One row per menu entry. The entry is a function and not a reference because the menu belongs to
// a window that does not exist yet when the table is built.
struct StockPage {
  const char* caption;
  std::function<ui::Menu&(Form1&)> entry;
  Site site;
  std::string forABC;     // path and query for the symbol ABC
  std::string forOddOne;  // for the symbol "x y/&?#"
};

std::vector<StockPage> StockPages() {
  // The index is captured by value, since the returned functions outlive this call. The chart
  // indexes left out of the table, 1, 3, 7 and 9, are separators.
  auto chart = [](int i) { return [i](Form1& w) -> ui::Menu& { return w.mnuChartEntry(i); }; };
  auto news = [](int i) { return [i](Form1& w) -> ui::Menu& { return w.MnuNewsEntry(i); }; };
  // The same symbol is encoded in two ways. In a path segment "/", "?" and "#" would end the
  // segment and become %2F, %3F and %23, while "&" may stay. In a query value "&" would start a
  // new parameter, so it becomes %26 there.
  const std::string odd = "x%20y%2F&%3F%23";       // a path segment
  const std::string oddQ = "x%20y%2F%26%3F%23";    // a query value
  // Several paths also hold a folder named by the symbol's first character in lower case: ABC is
  // found under "a", and "x y/&?#" under "x".
  return {
      {"1 Day Chart", chart(0), Site::IntradayCharts, "/b?s=ABC", "/b?s=" + oddQ},
      {"3 Months Chart", chart(2), Site::Charts, "/c/3m/a/ABC.gif", "/c/3m/x/" + odd + ".gif"},
      {"1 Year Chart", chart(4), Site::Charts, "/c/1y/a/ABC.gif", "/c/1y/x/" + odd + ".gif"},
      {"2 Years Chart", chart(5), Site::Charts, "/c/2y/a/ABC.gif", "/c/2y/x/" + odd + ".gif"},
      {"5 Years Chart", chart(6), Site::Charts, "/c/5y/a/ABC.gif", "/c/5y/x/" + odd + ".gif"},
      {"Max Chart", chart(8), Site::Charts, "/c/my/a/ABC.gif", "/c/my/x/" + odd + ".gif"},
      {"Moving Avg", chart(10), Site::Charts, "/c/mym/a/ABC.gif", "/c/mym/x/" + odd + ".gif"},
      {"vs SP 500", chart(11), Site::Charts, "/c/mys/a/ABC.gif", "/c/mys/x/" + odd + ".gif"},
      {"Yahoo News", news(0), Site::NewsService1, "/n/a/ABC.html", "/n/x/" + odd + ".html"},
      {"Microsoft Investor News", news(1), Site::NewsService2, "/news/pressrel.asp?Symbol=ABC",
       "/news/pressrel.asp?Symbol=" + oddQ},
      {"EDGAR Online ", news(2), Site::NewsService3, "/bin/headlines?SearchOption=ticker&Query=ABC",
       "/bin/headlines?SearchOption=ticker&Query=" + oddQ},
      {"Smart Money Online", news(3), Site::NewsService4,
       "/search/news?Action=FILTERSEARCH&Filter=EquitySnapshotFilter.hts&ResultTemplate=EquitySnapshotResults3.hts"
       "&SortField=Date&SortOrder=Desc&ResultCount=10&type=ticker&TickerSymbols=ABC",
       "/search/news?Action=FILTERSEARCH&Filter=EquitySnapshotFilter.hts&ResultTemplate=EquitySnapshotResults3.hts"
       "&SortField=Date&SortOrder=Desc&ResultCount=10&type=ticker&TickerSymbols=" + oddQ},
      {"Reports", [](Form1& w) -> ui::Menu& { return w.mnuReport; }, Site::NewsQuote, "/q?s=ABC&d=v2",
       "/q?s=" + oddQ + "&d=v2"},
      {"Profile", [](Form1& w) -> ui::Menu& { return w.mnuProfile; }, Site::Profile, "/p/a/ABC.html",
       "/p/x/" + odd + ".html"},
  };
}

}  // namespace

TEST_F(Links, StockPagesOfTheSelectedStock) {
  Form1& w = window();
  for (const auto& page : StockPages()) {
    ui::Menu& m = page.entry(w);
    EXPECT_EQ(m.Caption, page.caption);
    // Each entry is chosen for a plain symbol and for one made of characters that would break an
    // address if they were not encoded.
    for (const auto& [symbol, path] : {std::pair{"ABC", page.forABC}, std::pair{"x y/&?#", page.forOddOne}}) {
      CurrentSymbol = symbol;
      // Both records are emptied before the click, so the comparisons below see this click alone.
      shell.calls.clear();
      ui->pointers.clear();
      m.Choose();
      EXPECT_EQ(opened(), std::vector<std::string>{SiteBase(page.site) + path}) << page.caption << " " << symbol;
      // The hourglass comes first and the default pointer last; a missing second entry would mean
      // that the pointer stays busy after the page was opened.
      EXPECT_EQ(ui->pointers, (std::vector<ui::MousePointer>{ui::MousePointer::Hourglass, ui::MousePointer::Default}));
    }
  }
  EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(Links, NoStockSelectedOpensNothing) {
  Form1& w = window();
  // An empty CurrentSymbol is what "no stock selected" means to these entries. Each must then show
  // one message and start no program.
  CurrentSymbol.clear();
  for (const auto& page : StockPages()) {
    ui->boxes.clear();
    page.entry(w).Choose();
    ASSERT_EQ(ui->boxes.size(), 1u) << page.caption;
    EXPECT_EQ(ui->boxes[0].prompt, "Select any stock graph.");
    EXPECT_EQ(ui->boxes[0].title, "No stock symbol selected");
    EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Information);
  }
  EXPECT_TRUE(shell.calls.empty());
  // The separators of the Charts submenu do nothing either way.
  for (int i : {1, 3, 7, 9}) EXPECT_TRUE(w.mnuChartEntry(i).isSeparator());
}

// The typed text becomes the value of one query parameter, so "&", "=" and "#" are encoded:
// "a&s=b#c" becomes a%26s%3Db%23c and cannot add a second s. An empty answer and Cancel both open
// nothing, although the box was shown.
TEST_F(Links, SymbolLookup) {
  Form1& w = window();
  EXPECT_EQ(w.cmdFind.Caption.get(), "Symbol Lookup");
  const std::string lookup = SiteBase(Site::SymbolLookup) + "/l?s=";
  struct Case {
    std::optional<std::string> typed;  // nullopt: Cancel
    std::vector<std::string> opened;
  } cases[] = {
      {"Intel", {lookup + "Intel"}},
      {"International Business", {lookup + "International%20Business"}},
      {"a&s=b#c", {lookup + "a%26s%3Db%23c"}},  // the text stays one query value
      {"", {}},
      {std::nullopt, {}},
  };
  for (const auto& c : cases) {
    shell.calls.clear();
    ui->inputs.clear();
    // The answer has to be queued before the click, because the handler asks for it while the
    // click is being handled.
    ui->inputAnswers.push_back(c.typed);
    ui::HeadlessBackend::click(w.cmdFind);  // needs no selected stock
    EXPECT_EQ(opened(), c.opened) << c.typed.value_or("(Cancel)");
    ASSERT_EQ(ui->inputs.size(), 1u);
    EXPECT_EQ(ui->inputs[0].prompt, "Insert a company name or any part of it.");
    EXPECT_EQ(ui->inputs[0].title, "Finding Symbol");
    EXPECT_EQ(ui->inputs[0].defaultText, "");
  }
}

// Entry 1 asks for an address; the others go straight to a fixed target. In the typed address "@"
// stays, while "?", "=", "&", ":", "," and line ends are encoded, so the one "?" left in the link
// is the program's own before Subject.
TEST_F(Links, ContactEntries) {
  Form1& w = window();
  const std::string maker = std::string("mailto:") + MakerMailAddress;
  struct Case {
    int i;
    std::optional<std::string> typed;  // the friend's address; nullopt: no box answered (Cancel)
    std::vector<std::string> opened;
  } cases[] = {
      {0, {}, {maker + "?Subject=Pellandor Bug Report"}},
      {2, {}, {MakerHomePage()}},
      {3, {}, {maker + "?Subject=Pellandor user note"}},
      {1, "bob@example.org", {"mailto:bob@example.org?Subject=You Must try it..."}},
      {1, "yourfriend@example.com", {"mailto:yourfriend@example.com?Subject=You Must try it..."}},  // the default
      {1, "", {}},
      {1, std::nullopt, {}},
      // A typed address can add neither recipients nor headers.
      {1, "bob@example.org?cc=eve@example.org&body=hi\r\nBcc: x, y",
       {"mailto:bob@example.org%3Fcc%3Deve@example.org%26body%3Dhi%0D%0ABcc%3A%20x%2C%20y?Subject=You Must try it..."}},
  };
  for (const auto& c : cases) {
    shell.calls.clear();
    ui->inputs.clear();
    // An answer is queued for entry 1 alone. The other entries show no box, so it would be left
    // over and reach a later question.
    if (c.i == 1) ui->inputAnswers.push_back(c.typed);
    w.SContact(c.i).Choose();
    EXPECT_EQ(opened(), c.opened) << c.i << " " << c.typed.value_or("");
    if (c.i == 1) {
      ASSERT_EQ(ui->inputs.size(), 1u);
      EXPECT_EQ(ui->inputs[0].prompt, "What is yout friends Email?");
      EXPECT_EQ(ui->inputs[0].title, "Enter Email");
      EXPECT_EQ(ui->inputs[0].defaultText, "yourfriend@example.com");
    } else {
      // The fixed entries must not ask anything.
      EXPECT_TRUE(ui->inputs.empty());
    }
  }
}

TEST_F(Links, AnOpenerThatCannotStartIsToldOnce) {
  Form1& w = window();
  // Installs the handler that reports a failed start. It speaks once, so the mail that fails after
  // the home page adds no second box.
  TellOnceWhenNothingOpens();
  // From here each start of a program fails, as on a system without a browser or mail program.
  shell.succeed = false;
  w.SContact(2).Choose();  // the home page
  w.SContact(0).Choose();  // a mail
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].prompt, NothingOpensText());
  EXPECT_EQ(ui->boxes[0].title, "Pellandor");
  EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Exclamation);
  // Once it starts, nothing is said.
  shell.succeed = true;
  w.SContact(2).Choose();
  EXPECT_EQ(ui->boxes.size(), 1u);
  // The handler is global and would stay in force for the tests that follow, so it is taken out
  // again.
  platform::OnOpenFailure(nullptr);
}
