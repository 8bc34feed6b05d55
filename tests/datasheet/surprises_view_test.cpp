// The earnings-surprises view: the day's top 25 surprises with their links, the number
// formats of its columns, and what a missing, short or broken page shows.
#include <cmath>

#include "CachedPageViews.h"
#include "platform/html/HtmlDatabase.h"
#include "update/HtmlTableImport.h"
#include "platform/sys/Shell.h"
#include "settings/Globals.h"

using viewtest::PageCell;
using viewtest::PageRow;
using viewtest::PageTable;
namespace flex = ui::flex;

namespace {

constexpr ui::Color Blue = ui::RGB(0, 0, 255);
constexpr ui::Color ListBack = ui::RGB(209, 237, 239);
const std::string BadData = "The 25 Top Earning data is bad, connect to Internet, and update again .";

PageRow Heads() { return {"Company", "Symbol", "Actual", "Estimate", "Surprise"}; }
PageRow Surprise(const std::string& name, const std::string& href, const std::string& actual = "1.5",
                 const std::string& estimate = "1.25", const std::string& pct = "20") {
  return {PageCell::Link(name, href), "SYM", actual, estimate, pct};
}

}  // namespace

class SurprisesView : public CachedPageViews {
 protected:
  void show() { sheets().mnu_Daily(0).Choose(); }
};

// Five page fields become six columns: the company's link cell is split, its text going to column
// 0 and its address to column 5. Titles and the hidden spacer take rows 0 and 1, so record n
// stands in row n + 2 and two records make four rows.
TEST_F(SurprisesView, ListsEachCompanyAsALinkWithItsAddressHidden) {
  putPage(cache::SurprisesPage, {{Heads(),
                                  {Surprise("Alpha Inc", "http://example.com/a?x=1&y=2"),
                                   Surprise("Beta Corp", "/q?s=BETA", "-0.05", "0.1", "-150")},
                                  "Top 25 Earnings Surprises"}});
  show();
  Sheets& s = sheets();
  ui::Grid& g = s.FG;

  EXPECT_EQ(s.Caption(), "Top 25 Earnings Surprises");
  EXPECT_EQ(s.SheetName, "SUP");
  EXPECT_EQ(s.FldCount, 5);
  ASSERT_EQ(g.Cols, 6);
  ASSERT_EQ(g.Rows, 4);
  // The hidden address column gets no title.
  std::vector<std::string> titles = row(0);
  // Cuts off the sixth entry before comparing, so this check does not depend on what row 0 holds
  // above the addresses.
  titles.resize(5);
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Company", "Symbol", "Actual", "Estimate", "Surprise"}));
  EXPECT_EQ(g.RowHeight(1), 0);
  EXPECT_EQ(row(2), (std::vector<std::string>{"Alpha Inc", "SYM", "1.50", "1.25", "20%", "http://example.com/a?x=1&y=2"}));
  EXPECT_EQ(row(3), (std::vector<std::string>{"Beta Corp", "SYM", "-0.05", "0.10", "-150%", "/q?s=BETA"}));
  for (int r : {2, 3}) {
    EXPECT_TRUE(format(r, 0).underline);
    EXPECT_EQ(format(r, 0).foreColor, Blue);
    EXPECT_FALSE(format(r, 1).underline);
  }
  EXPECT_EQ(g.ColAlignment(0), flex::AlignLeftTop);
  EXPECT_EQ(g.ColAlignment(1), flex::AlignLeftTop);
  for (int c = 2; c < 5; ++c) EXPECT_EQ(g.ColAlignment(c), flex::AlignRightCenter);
  EXPECT_EQ(g.BackColor, ListBack);
  EXPECT_EQ(g.GridLines, flex::GridFlat);
  // Fitted: 15% a column, column 1 the rest, the addresses hidden.
  int u = unit(15);
  EXPECT_EQ(g.ColWidth(0), u);
  // Columns 0, 2, 3 and 4 take 4u and a further 0.3u is held back. With u at 15 percent of the
  // width, 4.3u is 64.5 percent, which leaves column 1 about 35.5 percent plus 150.
  EXPECT_EQ(g.ColWidth(1), int(std::lround(g.Width + 150 - 4.3 * u)));
  EXPECT_EQ(g.ColWidth(5), 0);
  expectFinished();

  // A click on the company opens its address; on another column nothing.
  g.ClickCell(2, 1);
  EXPECT_TRUE(opened().empty());
  // Comes after the click on column 1, since opened() keeps what was opened: the empty check above
  // would fail once a link had been followed.
  g.ClickCell(2, 0);
  EXPECT_EQ(opened(), (std::vector<std::string>{"http://example.com/a?x=1&y=2"}));
}

TEST_F(SurprisesView, NumberColumnsAndThePercentColumn) {
  struct Case {
    PageCell value;
    std::string shown;
  };
  std::vector<Case> numbers = {{"1234.5", "1,234.50"}, {"7", "7.00"},   {"-3.456", "-3.46"}, {"12345678", "12,345,678.00"},
                               {"n/a", "n/a"},        {std::nullopt, ""}, {"0.005", "0.01"}};
  std::vector<PageRow> rows;
  for (const auto& n : numbers) rows.push_back({PageCell::Link("X", "http://x/"), "S", n.value, n.value, n.value});
  putPage(cache::SurprisesPage, {{Heads(), rows, "Surprises"}});
  show();
  for (size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(numbers[i].shown);
    EXPECT_EQ(sheets().FG.TextMatrix(int(i) + 2, 2), numbers[i].shown);
    EXPECT_EQ(sheets().FG.TextMatrix(int(i) + 2, 3), numbers[i].shown);
    // The surprise is shown as it comes, with "%"; an empty one as "%" alone.
    EXPECT_EQ(sheets().FG.TextMatrix(int(i) + 2, 4), (numbers[i].value.empty ? "" : numbers[i].value.text) + "%");
  }
}

TEST_F(SurprisesView, FirstColumnCells) {
  // A link cell that ends at its first "#" has an empty address; a cell without "#" (no link)
  // or an empty one ends the fill at that line, the lines before it staying.
  struct Case {
    const char* what;
    PageCell first;
    // 4 when the second record is shown, 3 when the fill stops at it; either way the first record
    // stays in row 2.
    int rows;
    std::string shown, address;
  };
  std::vector<Case> cases = {
      {"a link without text", PageCell::Link("", "http://a/"), 4, "", "http://a/"},
      {"a cell without a link", "Plain", 3, "", ""},
      {"an empty cell", std::nullopt, 3, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putPage(cache::SurprisesPage, {{Heads(), {Surprise("First", "http://f/"), {c.first, "S", "1", "2", "3"}}, "S"}});
    show();
    ASSERT_EQ(sheets().FG.Rows, c.rows);
    EXPECT_EQ(sheets().FG.TextMatrix(2, 5), "http://f/");
    if (c.rows == 4) {
      EXPECT_EQ(sheets().FG.TextMatrix(3, 0), c.shown);
      EXPECT_EQ(sheets().FG.TextMatrix(3, 5), c.address);
    }
    expectFinished();
  }
}

// The text before the "#" is the company and what follows is the address, here nothing. The line
// is still shown, and a click on it must open nothing.
TEST_F(SurprisesView, ACellEndingAtItsFirstHashHasAnEmptyAddress) {
  putPage(cache::SurprisesPage, {{Heads(), {{"Hash#", "S", "1", "2", "3"}}, "S"}});
  show();
  EXPECT_EQ(sheets().FG.TextMatrix(2, 0), "Hash");
  EXPECT_EQ(sheets().FG.TextMatrix(2, 5), "");
  sheets().FG.ClickCell(2, 0);
  EXPECT_TRUE(opened().empty());
}

TEST_F(SurprisesView, Failures) {
  struct Case {
    const char* what;
    std::optional<std::string> page;
    bool message;  // the bad-data text; else the grid and caption as before
    // 20 stands for the grid as CleanFG left it, untouched by the view; 2 means titles and spacer
    // without a line. For the two message cases the number is not compared.
    int rows;
  };
  std::vector<Case> cases = {
      {"no cached page", std::nullopt, true, 20},
      {"a file that is not a page", viewtest::NotAPage(), true, 20},
      {"a page without a table", "<html><body><p>none</p></body></html>", false, 20},
      {"fewer than five fields: the fill ends at the first line",
       viewtest::Page({{{"Company", "Symbol", "Actual"}, {{PageCell::Link("A", "http://a/"), "S", "1"}}, "Short"}}),
       false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(cache::DataSheetFile(folder, cache::SurprisesPage));
    if (c.page) putPage(cache::SurprisesPage, *c.page);
    // A page without a table leaves this text standing and tells nothing, while a missing or
    // unreadable page puts the bad-data text in its place. Neither opens a box.
    sheets().CleanFG("before");
    ui->boxes.clear();
    show();
    EXPECT_TRUE(ui->boxes.empty());
    if (c.message) {
      expectMessage(BadData);
    } else {
      EXPECT_EQ(sheets().FG.Rows, c.rows);
      if (c.rows == 20) expectMessage("before");
    }
    EXPECT_EQ(sheets().SheetName, "SUP");
    expectFinished();
  }
}

class SurprisesViewOnTheSampleSite : public SampleSiteViews {};

TEST_F(SurprisesViewOnTheSampleSite, ShowsTheSitesList) {
  fetch(Site::CompanyReport, "/cgi-bin/25_surp", cache::SurprisesPage);
  sheets().mnu_Daily(0).Choose();
  auto page = platform::HtmlDatabase::open(cache::DataSheetFile(folder, cache::SurprisesPage));
  const platform::HtmlTable& t = page->tableDef(0);
  ui::Grid& g = sheets().FG;

  EXPECT_EQ(sheets().Caption(), t.name);
  // 25 records, the title row and the hidden spacer make 27 rows; the loop below reads rows 2 to
  // 26.
  ASSERT_EQ(g.Rows, 27);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(g.TextMatrix(0, c), t.headings[c]);
  for (int i = 0; i < 25; ++i) {
    SCOPED_TRACE(i);
    // The page's cell still holds text and address together, so it is split here before the two
    // are compared with columns 0 and 5.
    LinkParts link = SplitLinkCell(*t.cell(size_t(i), 0));
    EXPECT_EQ(g.TextMatrix(i + 2, 0), link.text);
    EXPECT_EQ(g.TextMatrix(i + 2, 5), link.address);
    EXPECT_EQ(g.TextMatrix(i + 2, 4), *t.cell(size_t(i), 4) + "%");
    EXPECT_TRUE(platform::IsWebAddress(link.address));
  }
  // Row 5 is record 3. The expected address is read from the hidden column of that same row, so
  // the click must use its own row and not the first.
  g.ClickCell(5, 0);
  EXPECT_EQ(opened(), (std::vector<std::string>{std::string(g.TextMatrix(5, 5))}));
}
