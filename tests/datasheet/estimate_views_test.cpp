// The earnings-estimate views of the current stock: recommendations, earnings growth and
// earnings history from its cached estimates page, and what a missing, short or broken page
// shows.
#include <cmath>

#include "CachedPageViews.h"
#include "platform/html/HtmlDatabase.h"
#include "settings/Globals.h"

using viewtest::PageCell;
using viewtest::PageRow;
using viewtest::PageTable;
namespace flex = ui::flex;

namespace {

// Runs the three estimate views through their menu entries against small pages written into the
// cache, and reads the result from the grid, caption and SheetName. A test builds the three
// tables, EstimatesPage puts them at the positions where the views look, and show picks the entry.
// Grid row 0 holds the titles and row 1 is a spacer of height 0, so record n of a table appears in
// row n + 2. The page must be in the cache before the entry is chosen, because the view reads it
// then. The last test does the same with pages served by the sample site.
const std::string RecommendationsBad = "The Recommendations data is bad, connect to Internet, and update again .";
const std::string GrowthBad = "The Earnings Growth data is bad, connect to Internet, and update again .";
const std::string HistoryBad = "The Earnings History data is bad, connect to Internet, and update again .";
const std::string NoInfo = "Pellandor do not have additional information for ABC";

// Each cell names its place, so "r1f3" is record 1, field 3. With fewer than five fields the last
// headings are cut off; with more, the added ones read "More".
PageTable Recommendations(int records, int fields = 5) {
  PageTable t{{"Recommendation", "This Week", "Last Week", "Change", "Month Ago"}, {}, "Analyst Recommendations"};
  t.headings.resize(size_t(fields), "More");
  for (int r = 0; r < records; ++r) {
    PageRow row;
    for (int f = 0; f < fields; ++f) row.push_back("r" + std::to_string(r) + "f" + std::to_string(f));
    t.rows.push_back(row);
  }
  return t;
}

// The cells read "v", record, field: "v21" is record 2, field 1. There are as many cells in a
// record as headings.
PageTable Table(PageRow headings, int records) {
  PageTable t{headings, {}, ""};
  for (int r = 0; r < records; ++r) {
    PageRow row;
    for (size_t f = 0; f < headings.size(); ++f) row.push_back("v" + std::to_string(r) + std::to_string(f));
    t.rows.push_back(row);
  }
  return t;
}
// Cuts the list to n headings, so 6 drops the last two and 8 keeps the extra one. The ampersand is
// written as an HTML entity because Html() inserts texts unescaped; the view shows "S&P 500", with
// the underscores turned into blanks.
PageRow GrowthHeads(int n = 7) {
  PageRow h = {"Growth_Est", "ABC", "Industry", "Sector", "S&amp;P_500", "Peer_Avg", "Rel_to_Industry", "Extra_One"};
  h.resize(size_t(n), "");
  return h;
}
PageRow HistoryHeads() { return {"Earnings_History", "Q1", "Q2", "Q3", "Q4", "Year"}; }

// An estimates page with these tables at positions 3, 7 and 8.
std::vector<PageTable> EstimatesPage(PageTable rec, PageTable growth, PageTable history) {
  // Positions count from 0. The fillers hold places 0 to 2 and 4 to 6, since the views find their
  // tables by position and not by caption.
  return {viewtest::Filler(), viewtest::Filler(), viewtest::Filler(), rec, viewtest::Filler(),
          viewtest::Filler(), viewtest::Filler(), growth, history};
}

}  // namespace

class EstimateViews : public CachedPageViews {
 protected:
  // The symbol is set before a test body first touches the sheet, and matches the name under which
  // putEstimates stores the page.
  void SetUp() override {
    CachedPageViews::SetUp();
    CurrentSymbol = "ABC";
  }
  void putEstimates(PageTable rec, PageTable growth, PageTable history) {
    putPage(cache::EstimatesPage("ABC"), EstimatesPage(std::move(rec), std::move(growth), std::move(history)));
  }
  // Goes through the menu entry, so the test covers the way from the user's choice to the filled
  // grid.
  void show(int entry) { sheets().mnuSEC(entry).Choose(); }
  // The menu order is not the page order: entry 2 reads table 7, entry 3 table 8 and entry 4 table
  // 3.
  static constexpr int GrowthEntry = 2, HistoryEntry = 3, RecommendationsEntry = 4;
};

// A break is put in after the 13th character of fields 1 and up: "Strong Buy 3," is exactly 13
// long, so " Buy 4" goes below it. A text of exactly 13 characters still gets the break at its
// end, and an empty cell holds nothing but the break.
TEST_F(EstimateViews, RecommendationsShowTheFirstTwoRecordsBrokenAfterThirteenCharacters) {
  PageTable rec = Recommendations(3);
  rec.rows[0][1] = "Strong Buy 3, Buy 4";      // 19 characters
  rec.rows[0][2] = "Thirteen char";            // exactly 13
  rec.rows[1][3] = std::nullopt;               // empty
  rec.rows[1][0] = "Number of Brokers and more";  // field 0 is never broken
  putEstimates(rec, Table(GrowthHeads(), 1), Table(HistoryHeads(), 1));
  show(RecommendationsEntry);
  Sheets& s = sheets();
  const ui::Grid& g = s.FG;

  EXPECT_EQ(s.Caption(), "ABC Recommendations");
  EXPECT_EQ(s.SheetName, "ER");
  ASSERT_EQ(g.Cols, 5);
  ASSERT_EQ(g.Rows, 4);  // records from the third on are not shown
  // The first title is left empty although the page has "Recommendation" there.
  EXPECT_EQ(row(0), (std::vector<std::string>{"", "This Week", "Last Week", "Change", "Month Ago"}));
  EXPECT_EQ(g.TextMatrix(2, 1), "Strong Buy 3,\r\n\r\n Buy 4");
  EXPECT_EQ(g.TextMatrix(2, 2), "Thirteen char\r\n\r\n");
  EXPECT_EQ(g.TextMatrix(2, 0), "r0f0");
  EXPECT_EQ(g.TextMatrix(3, 0), "Number of Brokers and more");
  EXPECT_EQ(g.TextMatrix(3, 3), "\r\n\r\n");
  EXPECT_EQ(g.RowHeight(1), 0);
  EXPECT_EQ(g.RowHeight(2), 500);
  EXPECT_EQ(g.RowHeight(3), 1500);
  for (int c = 0; c < 5; ++c) EXPECT_TRUE(format(2, c).bold) << c;
  // The cells of the first record have an alignment of their own, which differs from that of their
  // columns checked below.
  for (int c = 1; c < 5; ++c) EXPECT_EQ(format(2, c).alignment, flex::AlignCenterBottom) << c;
  EXPECT_FALSE(format(3, 1).bold);
  EXPECT_EQ(g.ColAlignment(0), flex::AlignLeftBottom);
  for (int c = 1; c < 5; ++c) EXPECT_EQ(g.ColAlignment(c), flex::AlignCenterCenter);
  EXPECT_EQ(g.BackColor, ui::White);
  int u = unit(15);
  EXPECT_EQ(g.ColWidth(1), u);
  // Column 0 takes what is left after four units, plus 150. On a grid 10,000 wide the unit is 1500
  // and column 0 gets 10150 - 6000 = 4150.
  EXPECT_EQ(g.ColWidth(0), int(g.Width) + 150 - 4 * u);
  expectFinished();
}

// One loop serves both views because they differ only in titles, sizes and fitter. The growth
// titles lose their underscores while "Earnings_History" keeps its own.
TEST_F(EstimateViews, GrowthAndHistoryShowEveryRecord) {
  putEstimates(Recommendations(2), Table(GrowthHeads(8), 3), Table(HistoryHeads(), 2));
  struct Case {
    int entry;
    std::string caption, sheet;
    std::vector<std::string> titles;
    int cols, rows, height, percent, factor;
  };
  std::vector<Case> cases = {
      {GrowthEntry, "ABC Earnings Growth", "EG",
       {"Growth Est", "ABC", "Industry", "Sector", "S&P 500", "Peer Avg", "Rel to Industry", "Extra One"}, 8, 5, 700,
       16, 4},
      {HistoryEntry, "ABC Earnings History", "EH", {"Earnings_History", "Q1", "Q2", "Q3", "Q4", "Year"}, 6, 4, 1000,
       15, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    show(c.entry);
    const ui::Grid& g = sheets().FG;
    EXPECT_EQ(sheets().Caption(), c.caption);
    EXPECT_EQ(sheets().SheetName, c.sheet);
    ASSERT_EQ(g.Cols, c.cols);
    ASSERT_EQ(g.Rows, c.rows);
    EXPECT_EQ(row(0), c.titles);
    EXPECT_EQ(g.TextMatrix(2, 0), "v00");
    // The last row holds record rows - 3: with 5 rows that is record 2 and the cell "v21", with 4
    // rows record 1 and "v11".
    EXPECT_EQ(g.TextMatrix(c.rows - 1, 1), "v" + std::to_string(c.rows - 3) + "1");
    if (c.cols == 8) {
      EXPECT_EQ(g.TextMatrix(2, 7), "");  // the extra field has its column, no cells
    }
    EXPECT_EQ(g.RowHeight(1), 0);
    EXPECT_EQ(g.RowHeight(2), c.height);
    EXPECT_TRUE(format(2, 0).bold);
    EXPECT_EQ(format(2, 0).alignment, flex::AlignLeftBottom);
    EXPECT_EQ(format(2, 1).alignment, flex::AlignRightBottom);
    EXPECT_FALSE(format(3, 0).bold);
    for (int col = 0; col < c.cols; ++col) EXPECT_EQ(g.ColAlignment(col), flex::AlignCenterBottom) << col;
    EXPECT_EQ(g.BackColor, ui::White);
    int u = unit(c.percent);
    EXPECT_EQ(g.ColWidth(1), u);
    EXPECT_EQ(g.ColWidth(0), int(g.Width) + 150 - c.factor * u);
    expectFinished();
  }
}

// Two different settings are tried, because a view that always set one of them itself would still
// pass a single check.
TEST_F(EstimateViews, GridLinesStayAsTheViewBeforeLeftThem) {
  putEstimates(Recommendations(2), Table(GrowthHeads(), 1), Table(HistoryHeads(), 1));
  show(HistoryEntry);  // after the current prices of the load: none
  EXPECT_EQ(sheets().FG.GridLines, flex::GridNone);
  sheets().FG.GridLines = flex::GridFlat;  // as a view with flat lines leaves them
  show(GrowthEntry);
  EXPECT_EQ(sheets().FG.GridLines, flex::GridFlat);
}

// XYZ has no cached page, so its message can only appear if the choice in the box ran the view
// again for the new symbol.
TEST_F(EstimateViews, RunAgainForTheSymbolChosenInTheBox) {
  AllSymbols = {"ABC", "XYZ"};
  putEstimates(Recommendations(2), Table(GrowthHeads(), 1), Table(HistoryHeads(), 1));
  show(GrowthEntry);
  sheets().Cob_Stock.ListIndex = 1;
  expectMessage("Pellandor do not have additional information for XYZ");
}

// Separates three outcomes. A missing file or table position gives the "additional information"
// message; a table with too few fields, too few recommendation records, or an unreadable file
// gives the "data is bad" message; a growth or history table with enough fields but no records
// empties grid and caption.
TEST_F(EstimateViews, Failures) {
  struct Case {
    const char* what;
    std::optional<std::string> page;  // none: no file
    // The message of each view (recommendations, growth, history); none: the view shows its table.
    std::optional<std::string> messages[3];
  };
  auto page = [](PageTable rec, PageTable growth, PageTable history) {
    return viewtest::Page(EstimatesPage(rec, growth, history));
  };
  // The short tables lie just below what the views accept: recommendations need two records and
  // five fields, growth seven fields, history six. In the four-table page position 3 exists but 7
  // and 8 do not, so only the recommendations appear.
  std::vector<Case> cases = {
      {"no cached page", std::nullopt, {NoInfo, NoInfo, NoInfo}},
      {"only four tables", viewtest::Page({viewtest::Filler(), viewtest::Filler(), viewtest::Filler(), Recommendations(2)}),
       {std::nullopt, NoInfo, NoInfo}},
      {"one recommendation; six growth fields; five history fields",
       page(Recommendations(1), Table(GrowthHeads(6), 1), Table({"E", "Q1", "Q2", "Q3", "Q4"}, 1)),
       {RecommendationsBad, GrowthBad, HistoryBad}},
      {"four recommendation fields; tables without records",
       page(Recommendations(2, 4), Table(GrowthHeads(), 0), Table(HistoryHeads(), 0)), {RecommendationsBad, "", ""}},
      {"a file that is not a page", viewtest::NotAPage(), {RecommendationsBad, GrowthBad, HistoryBad}},
  };
  // In the order of Case::messages, so that v picks the entry and its expected message together.
  const int entries[3] = {RecommendationsEntry, GrowthEntry, HistoryEntry};
  for (const auto& c : cases) {
    // Takes away the page of the case before; removing a file that does not exist is no error
    // here.
    std::filesystem::remove(cache::DataSheetFile(folder, cache::EstimatesPage("ABC")));
    if (c.page) putPage(cache::EstimatesPage("ABC"), *c.page);
    for (int v = 0; v < 3; ++v) {
      SCOPED_TRACE(std::string(c.what) + ", entry " + std::to_string(entries[v]));
      // Puts a different message in first. Otherwise a view that did nothing could pass on the
      // same text left by the view before it.
      sheets().CleanFG("before");
      show(entries[v]);
      if (c.messages[v]) expectMessage(*c.messages[v]);
      else EXPECT_EQ(sheets().FG.Rows, 4);
      EXPECT_TRUE(ui->boxes.empty());
      expectFinished();
    }
  }
}

class EstimateViewsOnTheSampleSite : public SampleSiteViews {};

// The expected values come from reading the cached page a second time, so the test does not depend
// on the figures the site serves.
TEST_F(EstimateViewsOnTheSampleSite, ShowTheSitesTables) {
  CurrentSymbol = "IBM";
  fetch(Site::Estimates, "/z/a/i/IBM.html", cache::EstimatesPage("IBM"));
  auto page = platform::HtmlDatabase::open(cache::DataSheetFile(folder, cache::EstimatesPage("IBM")));
  const ui::Grid& g = sheets().FG;

  sheets().mnuSEC(4).Choose();
  EXPECT_EQ(sheets().Caption(), "IBM Recommendations");
  ASSERT_EQ(g.Rows, 4);
  EXPECT_EQ(g.TextMatrix(2, 0), *page->tableDef(3).cell(0, 0));

  sheets().mnuSEC(2).Choose();
  const platform::HtmlTable& growth = page->tableDef(7);
  EXPECT_EQ(sheets().Caption(), "IBM Earnings Growth");
  ASSERT_EQ(g.Rows, int(growth.rowCount()) + 2);
  EXPECT_EQ(g.TextMatrix(0, 0), "Growth Est");
  EXPECT_EQ(g.TextMatrix(0, 4), "S&P 500");
  EXPECT_EQ(g.TextMatrix(3, 1), *growth.cell(1, 1));

  sheets().mnuSEC(3).Choose();
  const platform::HtmlTable& history = page->tableDef(8);
  EXPECT_EQ(sheets().Caption(), "IBM Earnings History");
  ASSERT_EQ(g.Rows, int(history.rowCount()) + 2);
  EXPECT_EQ(g.TextMatrix(0, 0), "Earnings_History");
  // The last record has index rowCount() - 1 and stands two rows further down, in row rowCount() +
  // 1.
  EXPECT_EQ(g.TextMatrix(int(history.rowCount()) + 1, 5), *history.cell(history.rowCount() - 1, 5));
  expectFinished();
}
