// The company statement views: the balance sheet and the income statement of the current
// stock in the grid, with placeholders blanked and section and total rows marked, and what a
// missing, short or broken page shows.
#include <cmath>
#include <set>

#include "CachedPageViews.h"
#include "platform/html/HtmlDatabase.h"
#include "settings/Globals.h"

using viewtest::PageCell;
using viewtest::PageRow;
using viewtest::PageTable;
namespace flex = ui::flex;

namespace {

// Both statements use this background for their bold rows, so one constant serves the balance
// sheet and income statement tests alike. The background of a heading row differs between the two
// and is passed to HeadingLook instead.
constexpr ui::Color SectionBack = ui::RGB(209, 237, 239);
constexpr ui::Color Blue = ui::RGB(0, 0, 255);

// A statement line: its name and five values.
PageRow Line(const std::string& name, const std::string& v = "1") { return {name, v, v, v, v, v}; }
// A section line: its name, the values placeholders.
PageRow Section(const std::string& name) { return {name, "i", "i", "i", "i", "i"}; }
// The first entry begins with a small "i", which the views treat as a placeholder, so the title
// row is expected to start with an empty cell and then show the five years.
const std::vector<std::string> Years = {"in Millions", "2024", "2023", "2022", "2021", "2020"};
PageRow Headings() { return PageRow(Years.begin(), Years.end()); }

// True only if every cell of the row is bold and also has the section background. One cell without
// either makes the whole row count as unmarked, so a half-marked row fails a test that expects the
// mark.
bool Bold(const ui::Grid& g, int r) {
  for (int c = 0; c < g.Cols; ++c)
    if (!g.cellFormat(r, c).bold || g.cellFormat(r, c).backColor != SectionBack) return false;
  return true;
}
// Looks at column 0 only, unlike Bold, because the heading look is tested on the line's name. All
// five properties must match at once, and a row marked with the other statement's background
// counts as no heading.
bool HeadingLook(const ui::Grid& g, int r, ui::Color back) {
  const auto& f = g.cellFormat(r, 0);
  return f.alignment == flex::AlignCenterCenter && f.foreColor == Blue && f.fontWidth == 6 &&
         f.textStyle == flex::TextInsetLight && f.backColor == back;
}

}  // namespace

class StatementViews : public CachedPageViews {
 protected:
  void SetUp() override {
    CachedPageViews::SetUp();
    CurrentSymbol = "ABC";
  }
  void showBalance() { sheets().mnuSEC(0).Choose(); }
  void showIncome() { sheets().mnuSEC(1).Choose(); }
};

// The marks go by a record's position in the page, taken as a grid row number, while the text goes
// by the lines kept. Section record 1 makes row 1 bold and gives row 2 the heading look, and
// section record 4 does so for rows 4 and 5. The section texts themselves stand in rows 3 and 5,
// since the kept lines begin at row 2 and record 3 adds none.
TEST_F(StatementViews, BalanceSheetMarksTheRowAtEachSectionsPositionAndHeadsTheNext) {
  // Records 1 and 4 are sections; record 3 is a placeholder line and is dropped, but still
  // counts in the positions.
  putPage(cache::BalanceSheetPage("ABC"),
          {{Headings(),
            {Line("Period"), Section("ASSETS"), Line("Cash", "1234"), Line("iDropped"), Section("DEBTS"),
             {"Loans", "5", "i", "i", "i", "i"}},
            "Annual Balance Sheet: ABC Corp"}});
  showBalance();
  Sheets& s = sheets();
  ui::Grid& g = s.FG;

  EXPECT_EQ(s.Caption(), "Annual Balance Sheet: ABC Corp");
  EXPECT_EQ(s.TableName, "Annual Balance Sheet: ABC Corp");
  EXPECT_EQ(s.RecCount, 6);
  EXPECT_EQ(s.FldCount, 6);
  ASSERT_EQ(g.Rows, 7);  // titles, spacer, five kept lines
  EXPECT_EQ(row(0), (std::vector<std::string>{"", "2024", "2023", "2022", "2021", "2020"}));
  // Row 1 is the spacer between the titles and the lines. It stays in the grid with height 0, so
  // the first record is in row 2.
  EXPECT_EQ(g.RowHeight(1), 0);
  EXPECT_EQ(row(2), (std::vector<std::string>{"Period", "1", "1", "1", "1", "1"}));
  EXPECT_EQ(row(3), (std::vector<std::string>{"ASSETS", "", "", "", "", ""}));
  EXPECT_EQ(row(5), (std::vector<std::string>{"DEBTS", "", "", "", "", ""}));
  // Placeholders are blanked cell by cell: Loans keeps its real 5 and loses only the four "i"
  // values after it.
  EXPECT_EQ(row(6), (std::vector<std::string>{"Loans", "5", "", "", "", ""}));

  // Comparing the result with the expected condition for every row checks both directions: the
  // wanted rows are marked and no other row is. The loop over HeadingLook works the same way.
  for (int r = 0; r < g.Rows; ++r) EXPECT_EQ(Bold(g, r), r == 1 || r == 4) << "row " << r;
  for (int r = 0; r < g.Rows; ++r)
    EXPECT_EQ(HeadingLook(g, r, ui::RGB(224, 224, 224)), r == 2 || r == 5) << "row " << r;
  // Only the heading rows are doubled in height. Row 3 holds a section's text but is no marked
  // heading row, so it keeps the default height.
  EXPECT_EQ(g.RowHeight(2), 2 * ui::Grid::DefaultRowHeight);
  EXPECT_EQ(g.RowHeight(5), 2 * ui::Grid::DefaultRowHeight);
  EXPECT_EQ(g.RowHeight(3), ui::Grid::DefaultRowHeight);

  EXPECT_EQ(g.ColAlignment(0), flex::AlignLeftTop);
  for (int c = 1; c < 6; ++c) EXPECT_EQ(g.ColAlignment(c), flex::AlignRightCenter);
  EXPECT_EQ(g.GridLines, flex::GridFlat);
  EXPECT_EQ(g.BackColor, ui::SystemWindow);
  // The columns are fitted: a tenth of the width each, column 0 the rest.
  int u = unit(10);
  for (int c = 1; c < 6; ++c) EXPECT_EQ(g.ColWidth(c), u);
  // Column 0 gets what is left after five value columns of one unit each and a further half unit,
  // which gives the factor 5.5. The rounding must match the fitter's to the unit.
  EXPECT_EQ(g.ColWidth(0), int(std::lround(g.Width + 150 - 5.5 * u)));
  expectFinished();
}

// Here the marked rows are fixed numbers that do not depend on the page's content, so thirty plain
// lines are enough to reach all of them. The highest is row 24, and the grid has 32 rows: titles,
// spacer and thirty lines.
TEST_F(StatementViews, IncomeStatementMarksItsFixedRows) {
  std::vector<PageRow> lines;
  for (int i = 0; i < 30; ++i) lines.push_back(Line("Line " + std::to_string(i)));
  // Record 3 lands in row 5, which is in neither set below, so the loop also proves that a
  // placeholder line draws no mark in this statement.
  lines[3] = Section("Section");  // only shown empty: nothing marked for it
  putPage(cache::IncomeStatementPage("ABC"), {{Headings(), lines, "Annual Income Statement: ABC"}});
  showIncome();
  ui::Grid& g = sheets().FG;

  EXPECT_EQ(sheets().Caption(), "Annual Income Statement: ABC");
  ASSERT_EQ(g.Rows, 32);
  EXPECT_EQ(row(5), (std::vector<std::string>{"Section", "", "", "", "", ""}));
  // Grid row numbers, not record positions: row 4 holds record 2. The two sets share no row, so a
  // row is either bold or a heading.
  const std::set<int> totals = {4, 6, 9, 14, 16, 20, 22, 24}, headings = {17, 21};
  for (int r = 0; r < g.Rows; ++r) {
    EXPECT_EQ(Bold(g, r), totals.count(r) == 1) << "row " << r;
    if (totals.count(r)) {
      EXPECT_EQ(g.RowHeight(r), 300) << "row " << r;
    }
    EXPECT_EQ(HeadingLook(g, r, ui::RGB(255, 255, 192)), headings.count(r) == 1) << "row " << r;
  }
  EXPECT_EQ(g.RowHeight(17), 2 * ui::Grid::DefaultRowHeight);
  EXPECT_EQ(g.GridLines, flex::GridNone);
  int u = unit(10);
  EXPECT_EQ(g.ColWidth(3), u);
  EXPECT_EQ(g.ColWidth(0), int(std::lround(g.Width + 150 - 5.5 * u)));
  expectFinished();
}

// Ten lines give twelve rows, 0 to 11. Of the fixed rows only 4, 6 and 9 exist; the next, row 14,
// is past the end and must be passed over without adding rows or failing.
TEST_F(StatementViews, IncomeStatementOfFewRecordsLeavesTheLaterFixedRowsUnmarked) {
  std::vector<PageRow> lines;
  for (int i = 0; i < 10; ++i) lines.push_back(Line("Line " + std::to_string(i)));
  putPage(cache::IncomeStatementPage("ABC"), {{Headings(), lines, "Income"}});
  showIncome();
  ui::Grid& g = sheets().FG;
  ASSERT_EQ(g.Rows, 12);
  for (int r = 0; r < g.Rows; ++r) EXPECT_EQ(Bold(g, r), r == 4 || r == 6 || r == 9) << "row " << r;
}

// All cases run in the same window, each writing its page over the last one and choosing the view
// again, so each case also shows that nothing of the grid before it remains.
TEST_F(StatementViews, HeadingsAndWideTables) {
  struct Case {
    const char* what;
    PageRow headings;
    std::vector<PageRow> rows;
    std::vector<std::string> titles;
    int gridRows;
  };
  std::vector<Case> cases;
  // The placeholder test looks at the first letter and its case: "items" is blanked, "Income" is
  // kept.
  cases.push_back({"a heading starting with i is empty, with I unchanged",
                   PageRow{"items", "Income", "2023", "2022", "2021", "2020"}, std::vector<PageRow>{Line("Cash")},
                   {"", "Income", "2023", "2022", "2021", "2020"}, 3});
  cases.push_back({"more than six fields: every title, data in columns 0 to 5 only",
                   PageRow{"A", "B", "C", "D", "E", "F", "G", "H"},
                   std::vector<PageRow>{PageRow{"Cash", "1", "2", "3", "4", "5", "6", "7"}},
                   {"A", "B", "C", "D", "E", "F", "G", "H"}, 3});
  cases.push_back({"a table without records shows the titles alone", Headings(), std::vector<PageRow>{},
                   {"", "2024", "2023", "2022", "2021", "2020"}, 2});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putPage(cache::BalanceSheetPage("ABC"), {{c.headings, c.rows, "Balance"}});
    showBalance();
    ASSERT_EQ(sheets().FG.Rows, c.gridRows);
    EXPECT_EQ(row(0), c.titles);
    // Only the wide case has eight headings. Its record has eight values too, yet columns 6 and 7
    // stay empty under their titles G and H.
    if (c.headings.size() == 8) {
      EXPECT_EQ(row(2), (std::vector<std::string>{"Cash", "1", "2", "3", "4", "5", "", ""}));
      EXPECT_EQ(sheets().FG.ColWidth(7), unit(10));  // the fitter sizes every field's column
    }
  }
}

// A section at position 0 puts the bold mark on row 0 and the heading look on row 1, the spacer.
// Twice a height of 0 is still 0, so the spacer does not appear.
TEST_F(StatementViews, SectionInTheFirstRecordMakesTheTitleRowBold) {
  putPage(cache::BalanceSheetPage("ABC"), {{Headings(), {Section("ASSETS"), Line("Cash")}, "Balance"}});
  showBalance();
  ui::Grid& g = sheets().FG;
  EXPECT_TRUE(Bold(g, 0));
  EXPECT_TRUE(HeadingLook(g, 1, ui::RGB(224, 224, 224)));
  EXPECT_EQ(g.RowHeight(1), 0);  // doubled, still hidden
}

TEST_F(StatementViews, RunsAgainForTheSymbolChosenInTheBox) {
  AllSymbols = {"ABC", "XYZ"};
  putPage(cache::BalanceSheetPage("ABC"), {{Headings(), {Line("Cash")}, "Balance ABC"}});
  putPage(cache::BalanceSheetPage("XYZ"), {{Headings(), {Line("Cash"), Line("Debt")}, "Balance XYZ"}});
  showBalance();
  EXPECT_EQ(sheets().Caption(), "Balance ABC");
  // Setting ListIndex is the only action here; no menu is chosen again. The new caption and the
  // four rows, titles, spacer and two lines, show that the choice alone runs the statement for
  // XYZ.
  sheets().Cob_Stock.ListIndex = 1;
  EXPECT_EQ(sheets().Caption(), "Balance XYZ");
  EXPECT_EQ(sheets().FG.Rows, 4);
}

// Opened again after a statement was shown, the window shows the prices only: the statement
// left named from its last use is not read again, so its spoilt page shows no warning.
TEST_F(StatementViews, OpenedAgainItShowsThePricesAndReadsNoStatement) {
  AllSymbols = {"ABC"};
  putPage(cache::IncomeStatementPage("ABC"), {{Headings(), {Line("Sales")}, "Income ABC"}});
  showIncome();
  ASSERT_EQ(sheets().Caption(), "Income ABC");
  // The good page is replaced by one that cannot be read, so that any reading of it would raise a
  // warning box. Without this, an unwanted read would pass unseen.
  putPage(cache::IncomeStatementPage("ABC"), viewtest::NotAPage());
  sheets().MnuClose(0).Choose();  // "Close DataSheet"
  ui::forms::collect();
  // Emptied just before the window opens, so the next check counts only boxes raised by the
  // opening.
  ui->boxes.clear();
  ui::Instance<Sheets>().Show();  // as the main window's button opens it
  EXPECT_TRUE(ui->boxes.empty());
  EXPECT_EQ(sheets().SheetName, "Current");
  EXPECT_NE(sheets().Caption(), "Income ABC");
  EXPECT_TRUE(sheets().mnu_Daily(1).Checked);
  expectFinished();
  // Chosen, the statement is read and its page found spoilt.
  showIncome();
  // Proves that the page really does raise a box when read, which gives the empty list above its
  // meaning.
  EXPECT_EQ(ui->boxes.size(), 1u);
}

TEST_F(StatementViews, Failures) {
  const std::string balanceBad = "The annual balance sheet data is bad, connect to Internet, and update again .";
  const std::string incomeBad = "The annual income statement data is bad, connect to Internet, and update again .";
  const std::string noInfo = "Pellandor do not have additional information for ABC";
  struct Case {
    const char* what;
    std::optional<std::string> page;  // none: no file
    std::string box;                  // the warning box's text, or none
    std::string message;              // the grid message, or none
    // Compared only when both box and message are empty. The 0 and -1 in the other cases are never
    // looked at.
    int rowsLeft;                     // with neither: the rows of the grid as the fill left it
  };
  const std::string noTable = "<html><body><p>No such symbol</p></body></html>";
  const std::string shortTable = viewtest::Page({{{"A", "B", "C", "D"}, {{"Cash", "1", "2", "3"}}, "Short"}});
  // The second record has a null name, not an empty string. The fill keeps Cash and stops there,
  // leaving titles, spacer and one line: three rows.
  const std::string nullName = viewtest::Page({{Headings(), {Line("Cash"), {std::nullopt, "1", "1", "1", "1", "1"}}, "Null"}});
  // Both statements must fail in the same way, so they share one list of cases; only the text for
  // an unreadable page differs.
  for (bool balance : {true, false}) {
    std::vector<Case> cases = {
        {"no cached page", std::nullopt, "", noInfo, 0},
        {"a page without a table", noTable, "", noInfo, 0},
        {"a file that is not a page", viewtest::NotAPage(), balance ? balanceBad : incomeBad, "", -1},
        {"fewer than six fields: the fill ends at the first line", shortTable, "", "", 2},
        {"an empty line name ends the fill there", nullName, "", "", 3},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(balance ? "balance sheet: " : "income statement: ") + c.what);
      std::string file = balance ? cache::BalanceSheetPage("ABC") : cache::IncomeStatementPage("ABC");
      // Removed first because the case before may have left a page under this name. Then "no
      // cached page" holds whatever the order of the cases.
      std::filesystem::remove(cache::DataSheetFile(folder, file));
      if (c.page) putPage(file, *c.page);
      // Puts a known text in the grid and caption. The box case expects to find it untouched, and
      // the others must have replaced it.
      sheets().CleanFG("before");
      ui->boxes.clear();
      if (balance) showBalance();
      else showIncome();
      if (!c.box.empty()) {
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].prompt, c.box);
        EXPECT_EQ(ui->boxes[0].title, "Bad Downloaded Data");
        EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Exclamation);
        EXPECT_EQ(ui->boxes[0].buttons(), ui::mb::OKOnly);
        expectMessage("before");  // the grid and caption as they stood
      } else {
        EXPECT_TRUE(ui->boxes.empty());
        if (!c.message.empty()) expectMessage(c.message);
        else EXPECT_EQ(sheets().FG.Rows, c.rowsLeft);
      }
      // The sheet's name is set even when the page cannot be shown, so this is checked after each
      // outcome.
      EXPECT_EQ(sheets().SheetName, balance ? "ABS" : "AIS");
      expectFinished();
    }
  }
}

// A good page for plain ABC is cached, so the message shows that the view does not fall back on
// it. The message repeats the symbol just as it was set.
TEST_F(StatementViews, NoPageForASymbolThatCannotBeAFileName) {
  CurrentSymbol = "../ABC";
  putPage(cache::BalanceSheetPage("ABC"), {{Headings(), {Line("Cash")}, "Balance"}});
  showBalance();
  expectMessage("Pellandor do not have additional information for ../ABC");
}

class StatementViewsOnTheSampleSite : public SampleSiteViews {};

// The expected values come from the same cached page, read directly through HtmlDatabase, so the
// test compares the grid with the page and not with fixed figures. In the address, hist 2 is the
// balance sheet and hist 1 the income statement.
TEST_F(StatementViewsOnTheSampleSite, ShowTheStatementsAsTheSiteGivesThem) {
  CurrentSymbol = "IBM";
  for (int hist : {2, 1}) {
    SCOPED_TRACE(hist == 2 ? "balance sheet" : "income statement");
    std::string file = hist == 2 ? cache::BalanceSheetPage("IBM") : cache::IncomeStatementPage("IBM");
    fetch(Site::CompanyReport, "/cgi-bin/JMFR/FreeReport?ref=DEF&ticker=IBM&hist=" + std::to_string(hist), file);
    sheets().mnuSEC(hist == 2 ? 0 : 1).Choose();
    auto page = platform::HtmlDatabase::open(cache::DataSheetFile(folder, file));
    const platform::HtmlTable& t = page->tableDef(0);
    ui::Grid& g = sheets().FG;

    EXPECT_EQ(sheets().Caption(), t.name);
    ASSERT_EQ(g.Cols, int(t.headings.size()));
    for (int c = 0; c < g.Cols; ++c)
      EXPECT_EQ(g.TextMatrix(0, c), t.headings[c].rfind('i', 0) == 0 ? "" : t.headings[c]);
    // Two counters are needed: p is the record's position in the page, r the grid row it should
    // fill. They drift apart at each skipped line.
    int r = 2, sections = 0;  // a line whose name is a placeholder adds no row
    for (size_t p = 0; p < t.rowCount(); ++p) {
      if (t.cell(p, 0)->rfind('i', 0) == 0) continue;
      ASSERT_LT(r, int(g.Rows));
      EXPECT_EQ(g.TextMatrix(r, 0), *t.cell(p, 0));
      if (*t.cell(p, 1) == "i") {
        ++sections;
        EXPECT_EQ(g.TextMatrix(r, 1), "");
        if (hist == 2) {
          // Takes p and not r, because the balance sheet places its bold rows by record position.
          EXPECT_TRUE(Bold(g, int(p))) << "row " << p;
        }
      } else {
        EXPECT_EQ(g.TextMatrix(r, 1), *t.cell(p, 1));
      }
      ++r;
    }
    // Together with the limit checked in the loop, this shows that the grid has no row beyond the
    // page's kept lines.
    EXPECT_EQ(r, int(g.Rows));
    // Keeps the section checks from passing merely because the page held no section.
    EXPECT_GE(sections, 2);
    if (hist == 1) {
      EXPECT_TRUE(Bold(g, 4));
      EXPECT_TRUE(HeadingLook(g, 17, ui::RGB(255, 255, 192)));
    }
    expectFinished();
  }
}
