// The insider trades and the quarterly reports of a stock: over the sample site's pages, run
// from the "Stock Data" popup, and over small pages that hold the cells that matter.
#include "CachedPageViews.h"
#include "settings/Globals.h"

using viewtest::PageCell;
using viewtest::PageRow;
using viewtest::PageTable;

namespace {

// A cell's text.
std::string At(const ui::Grid& g, int r, int c) { return g.TextMatrix(r, c); }

constexpr ui::Color Blue = ui::RGB(0, 0, 255);

// Places the table at zero-based index `position` by putting that many filler tables before it:
// with 2, the table is the third on the page. The trades are looked for at 2 and the filings at 3.
std::string TableAt(int position, PageTable t) {
  std::vector<PageTable> tables(size_t(position), viewtest::Filler());
  tables.push_back(std::move(t));
  return viewtest::Page(tables);
}

// Headings and rows are taken as given and not matched up, so a test that adds a cell to a row has
// to add a heading too.
PageTable Trades(std::vector<PageRow> rows) {
  return {{"Date", "Insider", "Relationship", "Shares Traded", "Transaction", "Price", "Value"}, std::move(rows), ""};
}

PageTable Filings(std::vector<PageRow> rows) { return {{"Filed", "Company", "Form", "Period"}, std::move(rows), ""}; }

}  // namespace

class StockFilingSite : public SampleSiteViews {};
class StockFilingViews : public CachedPageViews {
 protected:
  // The small pages here are stored under names ending in IBM, so tests that call IT() or QR()
  // directly need the symbol set first.
  void SetUp() override {
    CachedPageViews::SetUp();
    CurrentSymbol = "IBM";
  }
};

TEST_F(StockFilingSite, InsiderTradesOfTheSamplePage) {
  // The last argument is the page's stored name: the sheet's code followed by the symbol. The
  // small-page tests hand the same name to putPage.
  fetch(Site::Estimates, "/t/i/IBM.html", "ITIBM");
  CurrentSymbol = "IBM";
  Sheets& s = sheets();
  s.mnuSEC(5).Choose();

  EXPECT_EQ(s.SheetName, "IT");
  EXPECT_EQ(s.Caption(), "IBM Insider Trades.");
  ASSERT_EQ(s.FG.Cols, 8);
  // Row 0 holds the titles and row 1 is an empty line of no height, so the 12 trades start at row
  // 2.
  ASSERT_EQ(s.FG.Rows, 2 + 12);
  // The address column's title is not written: it is never seen.
  std::vector<std::string> titles = row(0);
  titles.pop_back();
  EXPECT_EQ(titles, (std::vector<std::string>{"Date", "Insider", "Relationship", "Shares Traded", "Transaction",
                                              "Price", "Value"}));
  EXPECT_EQ(s.FG.RowHeight(1), 0);
  EXPECT_EQ(row(1), std::vector<std::string>(8, ""));
  for (int r = 2; r < s.FG.Rows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(format(r, 1).underline);
    EXPECT_EQ(format(r, 1).foreColor, Blue);
    // A link cell comes from the page as text, "#", address, "#". The grid must show the text
    // alone, with the address moved to column 7.
    EXPECT_EQ(At(s.FG, r, 1).find('#'), std::string::npos);
    // rfind with position 0 matches only at the start, so this is a prefix test. It gives 0 on a
    // match and npos otherwise.
    EXPECT_EQ(At(s.FG, r, 7).rfind(site->root() + "/estimates/t/insider/IBM/", 0), 0u) << At(s.FG, r, 7);
    std::string shares = At(s.FG, r, 3);
    // Four or more characters must have a comma fourth from the end: "12,500" has 6 characters and
    // its comma at index 2. Shorter counts need no separator.
    if (shares.size() > 3) {
      EXPECT_EQ(shares[shares.size() - 4], ',') << shares;
    }
  }
  // The fitter: units of 12%, the insider's column the rest, the address column hidden.
  int u = unit(12);
  EXPECT_EQ(s.FG.ColWidth(0), u);
  EXPECT_EQ(s.FG.ColWidth(1), s.FG.Width + 150 - 5 * u);
  EXPECT_EQ(s.FG.ColWidth(6), u);
  EXPECT_EQ(s.FG.ColWidth(7), 0);
  expectFinished();

  // The click lands on the insider's name, but what opens is the hidden address of the same row.
  s.FG.ClickCell(2, 1);
  EXPECT_EQ(opened(), std::vector<std::string>{At(s.FG, 2, 7)});
}

TEST_F(StockFilingSite, QuarterlyReportsOfTheSamplePage) {
  fetch(Site::Filings, "/brand/yahoo/search/?sym=IBM", "QRIBM");
  CurrentSymbol = "IBM";
  Sheets& s = sheets();
  s.mnuSEC(6).Choose();

  EXPECT_EQ(s.SheetName, "QR");
  EXPECT_EQ(s.Caption(), "Latest IBM Quarterly Reports.");
  // Unlike the trades, the filings get no extra column: the address takes the place of the period
  // in column 3, which is then hidden.
  ASSERT_EQ(s.FG.Cols, 4);
  ASSERT_EQ(s.FG.Rows, 2 + 8);
  EXPECT_EQ(row(0), (std::vector<std::string>{"Filed", "Company", "Form", "Period"}));
  EXPECT_EQ(s.FG.RowHeight(1), 0);
  for (int r = 2; r < s.FG.Rows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(At(s.FG, r, 1).find('#'), std::string::npos);
    EXPECT_TRUE(At(s.FG, r, 2) == "10-Q" || At(s.FG, r, 2) == "10-K") << At(s.FG, r, 2);
    EXPECT_TRUE(format(r, 2).underline);
    EXPECT_EQ(format(r, 2).foreColor, Blue);
    EXPECT_FALSE(format(r, 1).underline);
    EXPECT_EQ(At(s.FG, r, 3).rfind(site->root() + "/filings/doc/IBM/", 0), 0u) << At(s.FG, r, 3);
  }
  int u = unit(16);
  EXPECT_EQ(s.FG.ColWidth(0), u);
  EXPECT_EQ(s.FG.ColWidth(1), u);
  // 2.2 units are seldom a whole number, so the expected width is rounded to the nearest integer
  // before comparing.
  EXPECT_EQ(s.FG.ColWidth(2), int(std::nearbyint(s.FG.Width + 150 - 2.2 * u)));
  EXPECT_EQ(s.FG.ColWidth(3), 0);
  expectFinished();

  s.FG.ClickCell(3, 2);
  EXPECT_EQ(opened(), std::vector<std::string>{At(s.FG, 3, 3)});
}

TEST_F(StockFilingViews, TradeNumbersAndLinks) {
  // Each text is put in both the shares and the value field, since the two are formatted alike.
  struct Number {
    PageCell page;
    std::string shown;
  };
  // Zero and a missing cell show blank. Halves round away from zero, so -2500.5 gives -2,501, and
  // 999.5 gains a separator as 1,000. Text that is no plain number, or is already grouped, stays
  // as it is.
  const std::vector<Number> numbers = {
      {"1234567", "1,234,567"}, {"0", ""},          {"-", "-"},           {std::nullopt, ""},
      {"999.5", "1,000"},       {"-2500.5", "-2,501"}, {"12,345", "12,345"}, {"n/a", "n/a"},
  };
  std::vector<PageRow> rows;
  for (const auto& n : numbers)
    rows.push_back({"05/06/2025", PageCell::Link("Anna Ashdown", "http://x.example/a#1"), "Director", n.page, "Sale",
                    std::nullopt, n.page});
  // A link without text: the cell starts with "#".
  rows.push_back({"05/07/2025", PageCell::Link("", "http://x.example/b"), "Director", "1", "Sale", "2", "3"});
  putPage("ITIBM", TableAt(2, Trades(rows)));

  Sheets& s = sheets();
  s.IT();
  // Eight number rows and the row without link text follow the two top rows, which makes 11.
  ASSERT_EQ(s.FG.Rows, 2 + int(numbers.size()) + 1);
  for (size_t i = 0; i < numbers.size(); ++i) {
    int r = 2 + int(i);
    SCOPED_TRACE(numbers[i].shown);
    EXPECT_EQ(At(s.FG, r, 3), numbers[i].shown);
    EXPECT_EQ(At(s.FG, r, 6), numbers[i].shown);
    EXPECT_EQ(At(s.FG, r, 5), "");
    EXPECT_EQ(At(s.FG, r, 1), "Anna Ashdown");
    // Only the closing "#" goes; one inside the address stays.
    EXPECT_EQ(At(s.FG, r, 7), "http://x.example/a#1");
  }
  int last = s.FG.Rows - 1;
  // The insider's name is empty, yet the address must still be found, since the "#" is then the
  // first character of the cell.
  EXPECT_EQ(At(s.FG, last, 1), "");
  EXPECT_EQ(At(s.FG, last, 7), "http://x.example/b");

  // Alignments: the titles centred; a trade's counts and values at the right, its insider at
  // the left, the rest centred.
  const int align[7] = {4, 2, 4, 7, 4, 4, 7};
  // Column 7 is left out because it is hidden. Checking both row 2 and the last row shows that the
  // formatting spans all the trades.
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(format(0, c).alignment, ui::flex::AlignCenterCenter) << c;
    EXPECT_EQ(format(2, c).alignment, align[c]) << c;
    EXPECT_EQ(format(last, c).alignment, align[c]) << c;
  }
  EXPECT_EQ(s.FG.BackColor, ui::SystemWindow);
  EXPECT_EQ(s.FG.GridLines, ui::flex::GridFlat);
}

TEST_F(StockFilingViews, InsiderTradesOfEightFieldsKeepTheAddressInColumnSeven) {
  // The eighth field falls on column 7, where the address goes. The grid has one column more than
  // the page has fields, so 9.
  PageTable t = Trades({{"d", PageCell::Link("Anna", "http://x.example/a"), "r", "1", "t", "2", "3", "extra"}});
  t.headings.push_back("Remark");
  putPage("ITIBM", TableAt(2, t));
  Sheets& s = sheets();
  s.IT();
  ASSERT_EQ(s.FG.Cols, 9);
  EXPECT_EQ(At(s.FG, 0, 7), "Remark");
  // The address replaces "extra". That field is not moved on to column 8, which stays blank.
  EXPECT_EQ(At(s.FG, 2, 7), "http://x.example/a");
  EXPECT_EQ(At(s.FG, 2, 8), "");
  EXPECT_EQ(s.FG.ColWidth(7), 0);
}

TEST_F(StockFilingViews, FilingLinks) {
  // Both the company and the form carry a link here. Only the form's address is kept; the
  // company's is dropped with its "#".
  putPage("QRIBM", TableAt(3, Filings({
                                  {"11/06/2024", PageCell::Link("IBM Corp", "http://x.example/c"),
                                   PageCell::Link("10-Q", "http://x.example/doc/1"), "Sep 30, 2024"},
                                  // A form without a link: shown whole, and nothing to open.
                                  {"08/07/2024", PageCell::Link("IBM Corp", "http://x.example/c"), "10-Q",
                                   "Jun 30, 2024"},
                              })));
  Sheets& s = sheets();
  s.QR();
  ASSERT_EQ(s.FG.Rows, 4);
  EXPECT_EQ(row(2), (std::vector<std::string>{"11/06/2024", "IBM Corp", "10-Q", "http://x.example/doc/1"}));
  // The period gives way even when the form has no link, so column 3 is empty and does not show
  // "Jun 30, 2024".
  EXPECT_EQ(row(3), (std::vector<std::string>{"08/07/2024", "IBM Corp", "10-Q", ""}));
  EXPECT_TRUE(format(2, 2).underline);
  EXPECT_EQ(format(2, 2).foreColor, Blue);
  EXPECT_FALSE(format(3, 2).underline);  // plain text, as nothing opens
  EXPECT_EQ(format(3, 2).foreColor, std::nullopt);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(s.FG.ColAlignment(c), ui::flex::AlignLeftBottom) << c;
  s.FG.ClickCell(3, 2);
  EXPECT_TRUE(opened().empty());
}

TEST_F(StockFilingViews, QuarterlyReportsOfFiveFields) {
  PageTable t = Filings({{"f", PageCell::Link("c", "http://x.example/c"), PageCell::Link("10-K", "http://x.example/d"),
                          "p", "more"}});
  t.headings.push_back("Size");
  putPage("QRIBM", TableAt(3, t));
  Sheets& s = sheets();
  s.QR();
  EXPECT_EQ(row(0), (std::vector<std::string>{"Filed", "Company", "Form", "Period", "Size"}));
  // The fourth field is replaced by the address, and the fifth, "more", is not shown although its
  // title is.
  EXPECT_EQ(row(2), (std::vector<std::string>{"f", "c", "10-K", "http://x.example/d", ""}));
  EXPECT_EQ(s.FG.ColWidth(3), 0);
}

TEST_F(StockFilingViews, ThePickedSymbolShowsItsOwnTrades) {
  // The order matters: index 1 of the symbol list, picked below, has to be MSFT.
  AllSymbols = {"IBM", "MSFT"};
  putPage("ITIBM", TableAt(2, Trades({{"d", PageCell::Link("Anna", "http://x.example/a"), "r", "1", "t", "2", "3"}})));
  putPage("ITMSFT", TableAt(2, Trades({{"d", PageCell::Link("Bert", "http://x.example/b"), "r", "1", "t", "2", "3"}})));
  Sheets& s = sheets();
  s.mnuSEC(5).Choose();
  EXPECT_EQ(At(s.FG, 2, 1), "Anna");
  // Setting the index is enough to reload the sheet on show for the new symbol; no menu entry is
  // chosen again.
  s.Cob_Stock.ListIndex = 1;
  EXPECT_EQ(s.Caption(), "MSFT Insider Trades.");
  EXPECT_EQ(At(s.FG, 2, 1), "Bert");
}
