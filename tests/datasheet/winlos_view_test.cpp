// The percentage winners and losers view: three sections of the cached list stacked in the
// grid under their heading rows, the symbols as links, and what a missing, short or broken
// page shows.
#include <cmath>

#include "CachedPageViews.h"
#include "platform/html/HtmlDatabase.h"
#include "update/HtmlTableImport.h"
#include "settings/Globals.h"

using viewtest::PageCell;
using viewtest::PageRow;
using viewtest::PageTable;
namespace flex = ui::flex;

namespace {

// The colour of a symbol that links to an address; a cell without a link is expected to have no
// colour of its own.
constexpr ui::Color Blue = ui::RGB(0, 0, 255);
constexpr ui::Color Yellow = ui::RGB(255, 255, 0);
// The two spaces before "data" belong to the expected text, which is compared exactly.
const std::string BadData = "The Percentage Winners/Losers  data is bad, connect to Internet, and update again .";

// A section of the list: its name over the table, a title record, and its stocks.
PageTable Section(const std::string& name, int stocks) {
  // The section's name stands in the first heading, and record 0 repeats the column titles. Stocks
  // therefore begin at record 1, so rows[1][1] is the first stock's symbol in the tests that alter
  // one.
  PageTable t{{name, "Symbol", "Company", "Last", "Volume", "% Change"},
              {{"Rank", "Symbol", "Company", "Last", "Volume", "% Chg"}},
              ""};
  for (int i = 1; i <= stocks; ++i) {
    // The symbol is the name's first letter and the rank: AMEX gives A1, A2. NYSE and Nasdaq both
    // give N1, N2 and so on, so such a symbol alone does not tell the two sections apart.
    std::string sym = name.substr(0, 1) + std::to_string(i);
    // The volume is written without separators so that the view's grouping, "1,234,567", can be
    // seen in the grid.
    t.rows.push_back({std::to_string(i), PageCell::Link(sym, "http://quotes.example/q?s=" + sym), sym + " Inc",
                      "12.5", "1234567", "+" + std::to_string(i) + "%"});
  }
  return t;
}

// Two fillers come first, so the given sections become tables 2, 3 and 4 of the page. The
// parameter is a copy, whose tables can be moved out without touching the caller's.
std::vector<PageTable> ListPage(std::vector<PageTable> sections) {
  std::vector<PageTable> page = {viewtest::Filler(), viewtest::Filler()};
  for (auto& s : sections) page.push_back(std::move(s));
  return page;
}

}  // namespace

class WinLosView : public CachedPageViews {
 protected:
  void SetUp() override {
    CachedPageViews::SetUp();
    CurrentSymbol = "ABC";
  }
  void showWinners() { sheets().mnu_Daily(2).Choose(); }
  void showLosers() { sheets().mnu_Daily(3).Choose(); }
  // The rows whose column 1 carries the heading look, and the look's text styles.
  std::vector<std::pair<int, int>> headingRows() {
    std::vector<std::pair<int, int>> v;
    // Starts below the title row and the hidden spacer, where the first heading can stand.
    for (int r = 2; r < sheets().FG.Rows; ++r) {
      const auto& f = format(r, 1);
      if (f.bold && f.backColor == Yellow && f.fontWidth == 4) v.push_back({r, f.textStyle});
    }
    return v;
  }
};

// The page holds NYSE, AMEX, Nasdaq, and the grid must show NYSE, Nasdaq, AMEX. With 3, 4 and 2
// stocks the headings fall in rows 2, 6 and 11; the unequal counts would reveal sections taken in
// the wrong order.
TEST_F(WinLosView, StacksTheThreeSectionsUnderTheirHeadings) {
  putPage(cache::WinnersPage, ListPage({Section("NYSE", 3), Section("AMEX", 2), Section("Nasdaq", 4)}));
  showWinners();
  Sheets& s = sheets();
  const ui::Grid& g = s.FG;

  EXPECT_EQ(s.Caption(), "Percentage Winners ");
  EXPECT_EQ(s.SheetName, "WINLOS");
  ASSERT_EQ(g.Cols, 6);
  // Titles from the title record; the hidden address column gets none.
  std::vector<std::string> titles = row(0);
  // Cuts off column 5, so only the five visible titles are compared.
  titles.resize(5);
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Symbol", "Company", "Last", "Volume", "% Chg"}));
  EXPECT_EQ(g.RowHeight(1), 0);
  // Tables 2, 4 and 3 of the page: NYSE, Nasdaq, AMEX.
  ASSERT_EQ(g.Rows, 2 + 1 + 3 + 1 + 4 + 1 + 2);
  EXPECT_EQ(row(2), (std::vector<std::string>{"", "NYSE", "", "", "", ""}));
  EXPECT_EQ(row(3), (std::vector<std::string>{"N1", "N1 Inc", "12.5", "1,234,567", "+1%", "http://quotes.example/q?s=N1"}));
  EXPECT_EQ(row(6), (std::vector<std::string>{"", "Nasdaq", "", "", "", ""}));
  // Row 10 is the fourth stock under the Nasdaq heading in row 6. NYSE has only three stocks, so
  // N4 can come from no other section.
  EXPECT_EQ(g.TextMatrix(10, 0), "N4");
  EXPECT_EQ(row(11), (std::vector<std::string>{"", "AMEX", "", "", "", ""}));
  EXPECT_EQ(g.TextMatrix(13, 0), "A2");
  // The last heading differs from the other two in its text style, which is why headingRows
  // returns the style with the row.
  EXPECT_EQ(headingRows(), (std::vector<std::pair<int, int>>{
                               {2, flex::TextRaisedLight}, {6, flex::TextRaisedLight}, {11, flex::TextInsetLight}}));
  for (int r = 1; r < g.Rows; ++r) {
    // A stock's symbol links to its address; the spacer and the headings have none.
    const bool link = !g.TextMatrix(r, 5).empty();
    EXPECT_EQ(format(r, 0).underline, link) << r;
    EXPECT_EQ(format(r, 0).foreColor, link ? std::optional(Blue) : std::nullopt) << r;
  }
  EXPECT_EQ(g.ColAlignment(0), flex::AlignLeftTop);
  EXPECT_EQ(g.ColAlignment(1), flex::AlignLeftTop);
  for (int c = 2; c < 6; ++c) EXPECT_EQ(g.ColAlignment(c), flex::AlignRightCenter);
  EXPECT_EQ(g.BackColor, ui::RGB(209, 237, 239));
  EXPECT_EQ(g.GridLines, flex::GridFlat);
  int u = unit(10);
  for (int c : {0, 2, 3, 4}) EXPECT_EQ(g.ColWidth(c), u) << c;
  // The company column takes what remains after the four columns of one unit each and a further
  // 0.4 of a unit.
  EXPECT_EQ(g.ColWidth(1), int(std::lround(g.Width - 4.4 * u)));
  // Width 0 hides the address but keeps its text, which the click below needs.
  EXPECT_EQ(g.ColWidth(5), 0);
  expectFinished();

  // The symbol opens its address; a heading row opens nothing.
  s.FG.ClickCell(2, 0);
  EXPECT_TRUE(opened().empty());
  // Row 12 is the first stock under the AMEX heading in row 11, so its address ends in A1.
  s.FG.ClickCell(12, 0);
  EXPECT_EQ(opened(), (std::vector<std::string>{"http://quotes.example/q?s=A1"}));
}

// Three sections of one stock give 2 + 3 * 2 = 8 rows. Renaming the file shows that the caption
// follows the menu choice, not what the page contains.
TEST_F(WinLosView, LosersDifferOnlyInFileAndCaption) {
  putPage(cache::LosersPage, ListPage({Section("NYSE", 1), Section("AMEX", 1), Section("Nasdaq", 1)}));
  showLosers();
  EXPECT_EQ(sheets().Caption(), "Percentage Losers ");
  EXPECT_EQ(sheets().FG.Rows, 8);
  // A losers page stored under the winners name shows as winners.
  std::filesystem::rename(cache::DataSheetFile(folder, cache::LosersPage), cache::DataSheetFile(folder, cache::WinnersPage));
  showWinners();
  EXPECT_EQ(sheets().Caption(), "Percentage Winners ");
  EXPECT_EQ(sheets().FG.Rows, 8);
}

TEST_F(WinLosView, PageLayouts) {
  struct Case {
    const char* what;
    std::vector<PageTable> page;
    std::vector<std::string> column1;  // from row 2
  };
  PageTable unlinked = Section("NYSE", 1);
  // Record 1 is the first stock, after the title record. Plain text replaces the link cell, so
  // there is no address to split off.
  unlinked.rows[1][1] = "PLAIN";
  // Each expected list reads column 1 downwards, where headings and company names alternate. In
  // the first two cases, NYSE with its stock appears twice because the middle section is filled
  // from table 2 again. The unlinked case must stay last: the checks after the loop read the grid
  // it leaves.
  std::vector<Case> cases = {
      {"without a list at table 4 the middle section repeats the first",
       ListPage({Section("NYSE", 1), Section("AMEX", 1)}), {"NYSE", "N1 Inc", "NYSE", "N1 Inc", "AMEX", "A1 Inc"}},
      {"a table there that is no list is not taken",
       ListPage({Section("NYSE", 1), Section("AMEX", 1), PageTable{{"Footer"}, {{"x"}}, ""}}),
       {"NYSE", "N1 Inc", "NYSE", "N1 Inc", "AMEX", "A1 Inc"}},
      {"a section of a title record only gives its heading alone",
       ListPage({Section("NYSE", 0), Section("AMEX", 1), Section("Nasdaq", 0)}), {"NYSE", "Nasdaq", "AMEX", "A1 Inc"}},
      {"a symbol without a link is all symbol, without address",
       ListPage({unlinked, Section("AMEX", 0), Section("Nasdaq", 0)}), {"NYSE", "N1 Inc", "Nasdaq", "AMEX"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putPage(cache::WinnersPage, c.page);
    showWinners();
    std::vector<std::string> column1;
    for (int r = 2; r < sheets().FG.Rows; ++r) column1.push_back(sheets().FG.TextMatrix(r, 1));
    EXPECT_EQ(column1, c.column1);
    expectFinished();
  }
  // The last case: the unlinked symbol.
  EXPECT_EQ(sheets().FG.TextMatrix(3, 0), "PLAIN");
  EXPECT_EQ(sheets().FG.TextMatrix(3, 5), "");
  // A click on a symbol without an address must open nothing, just like one on a heading row.
  sheets().FG.ClickCell(3, 0);
  EXPECT_TRUE(opened().empty());
}

TEST_F(WinLosView, Failures) {
  const std::string noInfo = "Pellandor do not have additional information for ABC";
  // The last field is taken from the headings and from every record alike, leaving a consistent
  // table of five fields.
  PageTable narrow = Section("NYSE", 1);
  for (auto& r : narrow.rows) r.pop_back();
  narrow.headings.pop_back();
  PageTable emptySymbol = Section("AMEX", 1);
  emptySymbol.rows[1][1] = std::nullopt;
  struct Case {
    const char* what;
    std::optional<std::string> page;
    // An empty text and none mean different things: with "" the grid is cleared and shows no
    // words, as for an empty symbol cell; with none, a box appears and the grid stays as it was.
    std::optional<std::string> message;  // the grid message; none: a warning box
  };
  std::vector<Case> cases = {
      {"no cached page", std::nullopt, noInfo},
      {"three tables: no third section", viewtest::Page(ListPage({Section("NYSE", 2)})), noInfo},
      {"a section of fewer than six fields", viewtest::Page(ListPage({narrow, Section("AMEX", 1)})), noInfo},
      {"a section without its title record", viewtest::Page(ListPage({PageTable{{"NYSE", "a", "b", "c", "d", "e"}, {}, ""},
                                                                      Section("AMEX", 1)})),
       noInfo},
      {"an empty symbol cell", viewtest::Page(ListPage({Section("NYSE", 1), emptySymbol})), ""},
      {"a file that is not a page", viewtest::NotAPage(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(cache::DataSheetFile(folder, cache::WinnersPage));
    if (c.page) putPage(cache::WinnersPage, *c.page);
    sheets().CleanFG("before");
    // Set to another view's name, so that finding "WINLOS" at the end proves this run set it, even
    // where no list could be shown.
    sheets().SheetName = "Current";
    ui->boxes.clear();
    showWinners();
    if (c.message) {
      EXPECT_TRUE(ui->boxes.empty());
      expectMessage(*c.message);
    } else {
      ASSERT_EQ(ui->boxes.size(), 1u);
      EXPECT_EQ(ui->boxes[0].prompt, BadData);
      EXPECT_EQ(ui->boxes[0].title, "Bad Downloaded Data");
      EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Exclamation);
      // An unreadable page must leave the text set before the run in place, with the box as the
      // only sign of failure.
      expectMessage("before");
    }
    EXPECT_EQ(sheets().SheetName, "WINLOS");
    expectFinished();
  }
}

class WinLosViewOnTheSampleSite : public SampleSiteViews {};

TEST_F(WinLosViewOnTheSampleSite, ShowsAllThreeListsOfTheSite) {
  fetch(Site::MarketLists, "/dljd/mwwinners.htm", cache::WinnersPage);
  sheets().mnu_Daily(2).Choose();
  const ui::Grid& g = sheets().FG;
  // Ten stocks a section: the headings in rows 2, 13 and 24, 35 rows in all.
  ASSERT_EQ(g.Rows, 35);
  EXPECT_EQ(g.TextMatrix(2, 1), "NYSE");
  EXPECT_EQ(g.TextMatrix(13, 1), "Nasdaq");
  EXPECT_EQ(g.TextMatrix(24, 1), "AMEX");
  EXPECT_EQ(g.TextMatrix(0, 0), "Symbol");
  // Opened separately from the view, to take the expected values from the stored page itself.
  auto page = platform::HtmlDatabase::open(cache::DataSheetFile(folder, cache::WinnersPage));
  const platform::HtmlTable& nyse = page->tableDef(2);
  // Starts at 1 because record 0 holds the titles. Record k stands in row 2 + k, so the first
  // stock is in row 3. The rank, field 0, is not shown, which moves the fields one column to the
  // left: page field 5 is grid column 4.
  for (int k = 1; k <= 10; ++k) {
    LinkParts link = SplitLinkCell(*nyse.cell(size_t(k), 1));
    EXPECT_EQ(g.TextMatrix(2 + k, 0), link.text);
    EXPECT_EQ(g.TextMatrix(2 + k, 5), link.address);
    EXPECT_EQ(g.TextMatrix(2 + k, 4), *nyse.cell(size_t(k), 5));
  }
  EXPECT_NE(g.TextMatrix(3, 3).find(','), std::string::npos);  // volumes grouped by thousands
  // Row 14 is the first stock under the Nasdaq heading in row 13, so this also tries a link
  // outside the first section.
  sheets().FG.ClickCell(14, 0);
  EXPECT_EQ(opened(), (std::vector<std::string>{g.TextMatrix(14, 5)}));

  fetch(Site::MarketLists, "/dljd/mwlosers.htm", cache::LosersPage);
  sheets().mnu_Daily(3).Choose();
  EXPECT_EQ(sheets().Caption(), "Percentage Losers ");
  // The reference g still names the window's grid, which the second menu choice has filled anew,
  // so these checks read the losers.
  EXPECT_EQ(g.Rows, 35);
  // Finding "-" at position 0 means that the first loser's percentage starts with a minus sign, so
  // the winners' figures are no longer shown.
  EXPECT_EQ(g.TextMatrix(3, 4).rfind('-', 0), 0u);
}
