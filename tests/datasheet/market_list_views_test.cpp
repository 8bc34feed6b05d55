// The market-wide lists of the "Daily" popup that are tables of one page each: the seven
// big-movers lists and the three rating-change lists. Over the sample site's pages, run from
// the popup, and over small pages that hold the cells that matter.
#include <regex>

#include "CachedPageViews.h"
#include "platform/sys/Files.h"
#include "settings/Globals.h"

using viewtest::PageCell;
using viewtest::PageRow;
using viewtest::PageTable;

namespace {

// A cell's text.
std::string At(const ui::Grid& g, int r, int c) { return g.TextMatrix(r, c); }

constexpr ui::Color Blue = ui::RGB(0, 0, 255);

// The big-movers lists are looked for at index 2 of their page and the rating changes at index 4,
// so the filler count has to match the view under test.
std::string TableAt(int position, PageTable t) {
  std::vector<PageTable> tables(size_t(position), viewtest::Filler());
  tables.push_back(std::move(t));
  return viewtest::Page(tables);
}

// A big-movers table as the report site has it: a caption of 23 characters of prefix and the
// list's name, nine fields.
PageTable Movers(std::vector<PageRow> rows, std::string name = "Test List") {
  // The caption shown is what follows the 23 characters of prefix, so "Test List" comes out alone.
  // The underscores in the headings are there to be turned into spaces.
  return {{"Rank", "Symbol", "Company", "Market", "Last", "Volume", "Pct_Change", "Prev_Close", "Avg_Volume"},
          std::move(rows),
          "Pellmarket Big Movers: " + name};
}
// Fields 4 and 5 are long and have no separators, so a test can tell from the result whether a
// list grouped them. 1234.5 and 9999 should come through unchanged in every list.
PageRow Mover(PageCell symbol) {
  return {"1", std::move(symbol), "Co", "NASDAQ", "1234567", "7654321", "1234.5", "x", "9999"};
}

// Five fields; the views put the company's address in a column of its own after those they show.
PageTable Ratings(std::vector<PageRow> rows) {
  return {{"Date", "Company", "Brokerage Firm", "From", "To"}, std::move(rows), ""};
}
// The table's first line is hidden: this one stands before the lines a test looks at.
PageRow DayLine() { return {"Mar 3", "Monday", std::nullopt, std::nullopt, std::nullopt}; }

// The whole text has to match: "123" and "-1,234" pass, while "1234", "1,23" and "1,234.5" do not.
bool Grouped(const std::string& s) { return std::regex_match(s, std::regex("-?[0-9]{1,3}(,[0-9]{3})*")); }

}  // namespace

class MarketListSite : public SampleSiteViews {};
class MarketListViews : public CachedPageViews {};

TEST_F(MarketListSite, TheSevenBigMoversLists) {
  // The stored page name and the list's code differ in the case of their first letter: "BrPG" is
  // the page and "brPG" the code.
  struct List {
    int entry;
    const char* path;
    const char* file;
    const char* code;
    const char* title;
    std::vector<int> grouped;  // fields shown with thousands separators
    std::vector<int> plain;    // number fields shown as the page has them
  };
  // Fields in neither vector are not checked; for the price lists that includes field 6. The
  // 52-week lists group nothing, and the most active stocks are the one list that groups field 4.
  const std::vector<List> lists = {
      {4, "price-gain", "BrPG", "brPG", "Largest % Gain In Price", {5}, {4}},
      {5, "price-loss", "BrPL", "brPL", "Largest % Loss In Price", {5}, {4}},
      {6, "volume-gain", "BrVG", "brVG", "Largest % Gain In Volume", {5}, {4, 6}},
      {7, "volume-loss", "BrVL", "brVL", "Largest % Loss In Volume", {5}, {4, 6}},
      {8, "52wk-high", "Br52-WPH", "br52-WPH", "52 Week Price Highs", {}, {4, 5}},
      {9, "52wk-low", "Br52-WPL", "br52-WPL", "52 Week Price Lows", {}, {4, 5}},
      {10, "most-active", "BrMAS", "brMAS", "Most Active Stocks", {4, 5}, {6}},
  };
  // The same sheets serve all seven lists in turn, so each list also has to replace what the one
  // before it left in the grid.
  Sheets& s = sheets();
  for (const auto& l : lists) {
    SCOPED_TRACE(l.path);
    fetch(Site::MarketReports, std::string("/reports/bigmovers/") + l.path + ".asp?exch=nasdaq&start=1", l.file);
    s.mnu_Daily(l.entry).Choose();
    EXPECT_EQ(s.SheetName, "BR");
    EXPECT_EQ(s.BRList, l.code);
    EXPECT_EQ(s.Caption(), std::string(l.title) + " (NASDAQ)");
    // Nine fields from the page and one more column for the address.
    ASSERT_EQ(s.FG.Cols, 10);
    ASSERT_EQ(s.FG.Rows, 2 + 20);
    EXPECT_EQ(At(s.FG, 0, 0), "Rank");
    EXPECT_EQ(At(s.FG, 0, 1), "Symbol");
    for (int c = 0; c < 9; ++c) EXPECT_EQ(At(s.FG, 0, c).find('_'), std::string::npos) << c;
    EXPECT_EQ(s.FG.RowHeight(1), 0);
    for (int r = 2; r < s.FG.Rows; ++r) {
      SCOPED_TRACE(r);
      EXPECT_TRUE(format(r, 1).underline);
      EXPECT_EQ(format(r, 1).foreColor, Blue);
      // The address must end in the symbol of its own row, so an address shifted by one row would
      // fail here.
      EXPECT_EQ(At(s.FG, r, 9), site->root() + "/newsquote/q?s=" + At(s.FG, r, 1));
      for (int f : l.grouped) EXPECT_TRUE(Grouped(At(s.FG, r, f))) << f << ": " << At(s.FG, r, f);
      for (int f : l.plain) EXPECT_EQ(At(s.FG, r, f).find(','), std::string::npos) << f;
    }
    int u = unit(15);
    EXPECT_EQ(s.FG.ColWidth(1), int(std::nearbyint(s.FG.Width + 150 - 4.8 * u)));
    // The market column is hidden as well as the address, since the caption already names the
    // market.
    EXPECT_EQ(s.FG.ColWidth(3), 0);
    EXPECT_EQ(s.FG.ColWidth(9), 0);
    expectFinished();
  }
  // The grid still shows the last list of the loop, the most active stocks.
  s.FG.ClickCell(2, 1);
  EXPECT_EQ(opened(), std::vector<std::string>{At(s.FG, 2, 9)});
}

TEST_F(MarketListSite, TheThreeRatingChangeLists) {
  // One page feeds all three lists, so it is fetched once, before the loop.
  fetch(Site::Estimates, "/c/u.html", "UpDown.Sh");
  struct List {
    int entry;
    const char* sheet;
    const char* caption;
    int address;  // the hidden column
    int percent;  // the fitter's unit
    int rest;     // the fitter's rest column
    double factor;
  };
  Sheets& s = sheets();
  // The coverage list shows one column fewer, so its address sits in column 4 instead of 5, and
  // its spare width goes to the company instead of the date.
  for (const List& l : {List{11, "Upgrade", "Latest Upgrades", 5, 18, 0, 4.3},
                        List{12, "Downgrade", "Latest Downgrades. ", 5, 18, 0, 4.3},
                        List{13, "Coverage", "Coverage Initiated. ", 4, 28, 1, 3.2}}) {
    SCOPED_TRACE(l.sheet);
    s.mnu_Daily(l.entry).Choose();
    EXPECT_EQ(s.SheetName, l.sheet);
    EXPECT_EQ(s.Caption(), l.caption);
    ASSERT_EQ(s.FG.Cols, l.address + 1);
    ASSERT_EQ(s.FG.Rows, 2 + 16);  // two days, each a line naming it and seven changes
    EXPECT_EQ(At(s.FG, 0, 1), "Company");
    EXPECT_EQ(s.FG.RowHeight(1), 0);
    EXPECT_EQ(s.FG.RowHeight(2), 0);  // the first day's line
    // Lines without an address are counted as days. The first day's line has no height but is
    // still in the grid, so it counts too: 2 days and 14 changes make the 16 lines.
    int days = 0;
    for (int r = 2; r < s.FG.Rows; ++r) {
      SCOPED_TRACE(r);
      const std::string address = At(s.FG, r, l.address);
      // A line naming a day has no address: plain text.
      EXPECT_EQ(format(r, 1).underline, !address.empty());
      // Blue is wrapped in an optional so that both branches have one type; an empty optional
      // means that no colour was set on the cell.
      EXPECT_EQ(format(r, 1).foreColor, address.empty() ? std::nullopt : std::optional(Blue));
      if (address.empty()) {
        ++days;
        EXPECT_EQ(At(s.FG, r, 3), "");
      } else {
        EXPECT_EQ(address.rfind(site->root() + "/newsquote/q?s=", 0), 0u) << address;
        EXPECT_EQ(At(s.FG, r, 1).find('#'), std::string::npos);
      }
    }
    EXPECT_EQ(days, 2);
    int u = unit(l.percent);
    EXPECT_EQ(s.FG.ColWidth(l.rest), int(std::nearbyint(s.FG.Width + 150 - l.factor * u)));
    EXPECT_EQ(s.FG.ColWidth(l.address), 0);
    expectFinished();
  }
  // Row 3 is the first line below the hidden day line. Column 4 holds the address because the
  // coverage list was shown last.
  s.FG.ClickCell(3, 1);
  EXPECT_EQ(opened(), std::vector<std::string>{At(s.FG, 3, 4)});
}

TEST_F(MarketListViews, EachBigMoversListGroupsItsOwnFields) {
  struct Case {
    std::string code, file, field4, field5;
  };
  // The same record goes through each list, so the differences in fields 4 and 5 come from the
  // list's code alone.
  const std::vector<Case> cases = {
      {"brPG", "BrPG", "1234567", "7,654,321"},      {"brPL", "BrPL", "1234567", "7,654,321"},
      {"brVG", "BrVG", "1234567", "7,654,321"},      {"brVL", "BrVL", "1234567", "7,654,321"},
      {"br52-WPH", "Br52-WPH", "1234567", "7654321"}, {"br52-WPL", "Br52-WPL", "1234567", "7654321"},
      {"brMAS", "BrMAS", "1,234,567", "7,654,321"},
  };
  Sheets& s = sheets();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    putPage(c.file, TableAt(2, Movers({Mover(PageCell::Link("AAA", "http://x.example/a"))})));
    std::string list = c.code;
    s.BR(list);
    EXPECT_EQ(row(2), (std::vector<std::string>{"1", "AAA", "Co", "NASDAQ", c.field4, c.field5, "1234.5", "x", "9999",
                                                "http://x.example/a"}));
  }
}

TEST_F(MarketListViews, BigMoversSymbolsTitlesAndLooks) {
  putPage("BrPG", TableAt(2, Movers({Mover(PageCell::Link("AAA", "http://x.example/a")),
                                     Mover("BBB"),                                  // no link
                                     Mover(PageCell::Link("", "http://x.example/c")),  // no text
                                     Mover("DDD#")},                                // "#" but no address
                                    "1234567")));
  Sheets& s = sheets();
  std::string list = "brPG";
  s.BR(list);
  // The prefix is cut and the rest is shown as it stands: a name made of digits is not grouped
  // like a number.
  EXPECT_EQ(s.Caption(), "1234567");
  std::vector<std::string> titles = row(0);
  titles.pop_back();  // the address column's title is not written
  EXPECT_EQ(titles, (std::vector<std::string>{"Rank", "Symbol", "Company", "Market", "Last", "Volume", "Pct Change",
                                              "Prev Close", "Avg Volume"}));
  struct Expect {
    int row;
    std::string shown, address;
  };
  // Text and address are independent: row 4 has no text but still looks like a link, while row 5
  // loses its "#" and stays plain because no address follows.
  for (const Expect& e : {Expect{2, "AAA", "http://x.example/a"}, Expect{3, "BBB", ""}, Expect{4, "", "http://x.example/c"},
                          Expect{5, "DDD", ""}}) {
    SCOPED_TRACE(e.row);
    EXPECT_EQ(At(s.FG, e.row, 1), e.shown);
    EXPECT_EQ(At(s.FG, e.row, 9), e.address);
    EXPECT_EQ(format(e.row, 1).underline, !e.address.empty());
    // A symbol without an address is set to black here, whereas the rating lists leave the colour
    // of such a cell unset.
    EXPECT_EQ(format(e.row, 1).foreColor, e.address.empty() ? ui::Black : Blue);
    for (int c = 0; c < 9; ++c)
      EXPECT_EQ(format(e.row, c).alignment, c <= 3 ? ui::flex::AlignLeftBottom : ui::flex::AlignRightBottom) << c;
  }
  // The columns as a whole stay centred; the left and right alignments checked above belong to the
  // single cells and override them.
  for (int c = 0; c < 9; ++c) EXPECT_EQ(s.FG.ColAlignment(c), ui::flex::AlignCenterBottom) << c;
  EXPECT_EQ(s.FG.BackColor, ui::White);
  int u = unit(15);
  // The rank column takes half a unit, the last price a full one.
  EXPECT_EQ(s.FG.ColWidth(0), int(std::nearbyint(u / 2.0)));
  EXPECT_EQ(s.FG.ColWidth(4), u);
  s.FG.ClickCell(3, 1);
  EXPECT_TRUE(opened().empty());
}

// A cell is drawn and acts as a link only where its address is one the program opens: in the
// grid (look, pointer, click) and in the report (an anchor, or plain text without one).
TEST_F(MarketListViews, OnlyAddressesThatOpenLookAndActAsLinks) {
  struct Case {
    const char* what;
    std::string href;
    bool link;
  };
  const std::vector<Case> cases = {
      {"http", "http://x.example/a", true},
      {"https with a query", "https://x.example/b?c=1&d=2", true},
      {"relative to the site's root", "/q?s=CCC", true},
      {"javascript", "javascript:alert(1)", false},
      {"a local file", "file:///etc/passwd", false},
      {"relative to the page", "quote?s=IBM", false},
      {"another host without a scheme", "//evil.example/x", false},
      {"a scheme without a host", "http:///x", false},
      {"an address of one character", "x", false},
  };
  std::vector<PageRow> rows;
  // The symbols S0 to S8 tie each case to its grid row, i + 2, and to its own text in the report.
  for (size_t i = 0; i < cases.size(); ++i)
    rows.push_back(Mover(PageCell::Link("S" + std::to_string(i), cases[i].href)));
  putPage("BrPG", TableAt(2, Movers(rows)));
  // The report chosen below is read back from this folder, so the folder is made first.
  std::filesystem::create_directories(folder + "/Cache/Reports");
  Sheets& s = sheets();
  s.mnu_Daily(4).Choose();
  ASSERT_EQ(s.FG.Rows, int(2 + cases.size()));
  s.mnuRpt(0).Choose();
  auto report = platform::files::ReadAll(folder + "/Cache/Reports/Largest Percentage Gain in Price.htm");
  // Stops the test if the report was not written, as the loop below dereferences it.
  ASSERT_TRUE(report);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const int r = int(i) + 2;
    ASSERT_EQ(At(s.FG, r, 1), "S" + std::to_string(i));
    EXPECT_EQ(format(r, 1).underline, c.link);
    EXPECT_EQ(format(r, 1).foreColor, c.link ? Blue : ui::Black);
    // The pointer depends on the cell under the mouse, so the mouse is moved onto the symbol
    // before the pointer is read.
    auto [x, y] = s.FG.CellPoint(r, 1);
    s.FG.MoveMouse(0, 0, x, y);
    EXPECT_EQ(s.FG.Pointer.get(), c.link ? ui::MousePointer::Custom : ui::MousePointer::Default);
    // Clears the calls recorded for earlier rows, so that opened() counts this click alone: one
    // for a link, none otherwise.
    shell.calls.clear();
    s.FG.ClickCell(r, 1);
    EXPECT_EQ(opened().size(), c.link ? 1u : 0u);
    // The plain form is matched as a whole cell. For a link only the end of the anchor is matched,
    // from the quote that closes its address.
    const std::string plain = "<TD ALIGN=LEFT bgcolor=WhiteSmoke>S" + std::to_string(i) + "</TD>";
    const std::string anchor = "\">S" + std::to_string(i) + "</a></TD>";
    EXPECT_NE(report->find(c.link ? anchor : plain), std::string::npos);
  }
  // A row without a link must not leave an anchor with an empty address behind.
  EXPECT_EQ(report->find("<A HREF=\"\""), std::string::npos);
}

TEST_F(MarketListViews, BigMoversTablesOfOtherShapes) {
  Sheets& s = sheets();
  std::string list = "brVG";

  // Fewer than nine fields: no record makes a row.
  PageTable eight = Movers({Mover("AAA")});
  // The last heading and the last cell of each row go together, which leaves a consistent table of
  // eight fields.
  eight.headings.pop_back();
  for (auto& r : eight.rows) r.pop_back();
  putPage("BrVG", TableAt(2, eight));
  s.BR(list);
  EXPECT_EQ(s.FG.Cols, 9);
  // Only the titles and the spacer remain. The titles and the caption are still taken from the
  // page, and no message box appears.
  EXPECT_EQ(s.FG.Rows, 2);
  EXPECT_EQ(At(s.FG, 0, 7), "Prev Close");
  EXPECT_EQ(s.Caption(), "Test List");
  EXPECT_TRUE(ui->boxes.empty());

  // More than nine: the address still in column 9, the columns after it empty.
  PageTable ten = Movers({Mover(PageCell::Link("AAA", "http://x.example/a"))});
  ten.headings.push_back("Note");
  ten.rows[0].push_back("n");
  putPage("BrVG", TableAt(2, ten));
  s.BR(list);
  EXPECT_EQ(s.FG.Cols, 11);
  // The title of column 9 stays the page's own, but the cell below holds the address in place of
  // "n".
  EXPECT_EQ(At(s.FG, 0, 9), "Note");
  EXPECT_EQ(At(s.FG, 2, 9), "http://x.example/a");
  EXPECT_EQ(At(s.FG, 2, 10), "");

  // No records: the titles and the spacer.
  putPage("BrVG", TableAt(2, Movers({})));
  // An empty big-movers table is not an error: the view finishes as usual with its two top rows.
  s.BR(list);
  EXPECT_EQ(s.FG.Rows, 2);
  EXPECT_EQ(At(s.FG, 0, 1), "Symbol");
  expectFinished();
}

TEST_F(MarketListViews, RatingChangeLinks) {
  putPage("UpDown.Sh", TableAt(4, Ratings({
                                      DayLine(),
                                      {"Mar 3", PageCell::Link("Acme (ACM)", "http://x.example/a"), "Firm", "Buy", "Hold"},
                                      // A link without text still has its address.
                                      {"Mar 3", PageCell::Link("", "http://x.example/b"), "Firm", "Buy", "Hold"},
                                      // Only the closing "#" goes.
                                      {"Mar 3", PageCell::Link("Co", "http://x.example/c#d"), "Firm", "Buy", "Hold"},
                                      // No rating: the company cell is shown whole, without an address.
                                      {"Mar 2", PageCell::Link("Co", "http://x.example/e"), "Firm", std::nullopt, "Hold"},
                                  })));
  Sheets& s = sheets();
  s.Upgrade();
  // Titles, spacer and five records. The day line comes first because the first record is hidden,
  // which would otherwise take away a line under test.
  ASSERT_EQ(s.FG.Rows, 7);
  EXPECT_EQ(s.FG.RowHeight(2), 0);
  EXPECT_EQ(row(3), (std::vector<std::string>{"Mar 3", "Acme (ACM)", "Firm", "Buy", "Hold", "http://x.example/a"}));
  EXPECT_EQ(row(4), (std::vector<std::string>{"Mar 3", "", "Firm", "Buy", "Hold", "http://x.example/b"}));
  EXPECT_EQ(row(5), (std::vector<std::string>{"Mar 3", "Co", "Firm", "Buy", "Hold", "http://x.example/c#d"}));
  // Without a "From" rating the company cell is not split, so it shows the page's raw form with
  // both "#" and the address column stays empty.
  EXPECT_EQ(row(6), (std::vector<std::string>{"Mar 2", "Co#http://x.example/e#", "Firm", "", "Hold", ""}));
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(s.FG.ColAlignment(c), ui::flex::AlignCenterCenter) << c;
    EXPECT_EQ(format(3, c).alignment, ui::flex::AlignLeftBottom) << c;
  }
  EXPECT_TRUE(format(3, 1).underline);
  EXPECT_FALSE(format(6, 1).underline);  // no address: plain text
  EXPECT_EQ(format(6, 1).foreColor, std::nullopt);
  EXPECT_EQ(s.FG.BackColor, ui::SystemWindow);
  EXPECT_EQ(s.FG.GridLines, ui::flex::GridFlat);
  s.FG.ClickCell(6, 1);
  EXPECT_TRUE(opened().empty());
  s.FG.ClickCell(3, 1);
  EXPECT_EQ(opened(), std::vector<std::string>{"http://x.example/a"});
}

TEST_F(MarketListViews, RatingChangeListsWithoutLinesToShow) {
  Sheets& s = sheets();
  // One line: it is the hidden first line; nothing is seen but the titles.
  putPage("UpDown.Sh", TableAt(4, Ratings({DayLine()})));
  s.Upgrade();
  EXPECT_EQ(s.Caption(), "Latest Upgrades");
  // The hidden line still counts as a row: titles, spacer and the day line make 3.
  EXPECT_EQ(s.FG.Rows, 3);
  EXPECT_EQ(s.FG.RowHeight(2), 0);
  // No lines at all: the list has no information.
  putPage("UpDown.Sh", TableAt(4, Ratings({})));
  s.Upgrade();
  // With no records at all the view gives a message, unlike the big-movers lists, which show their
  // titles. It is not a message box, as the next check confirms.
  expectMessage("Pellandor do not have additional information for Upgardes");
  EXPECT_TRUE(ui->boxes.empty());
  expectFinished();
}
