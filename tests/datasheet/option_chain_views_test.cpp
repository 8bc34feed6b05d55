// The call and put halves of a stock's option chain: over the sample site's page, run from
// the "Options" popup, and over small chains that hold the link cells that matter.
#include "CachedPageViews.h"
#include "settings/Globals.h"

using viewtest::PageCell;
using viewtest::PageRow;
using viewtest::PageTable;

namespace {

// A cell's text.
std::string At(const ui::Grid& g, int r, int c) { return g.TextMatrix(r, c); }

constexpr ui::Color Blue = ui::RGB(0, 0, 255);
constexpr ui::Color LightYellow = ui::RGB(255, 255, 192);

// A page whose table 4 is a chain of these records (14 fields, the halves under the same
// headings, as the option site has them).
std::string Chain(std::vector<PageRow> rows) {
  PageTable t;
  for (int half = 0; half < 2; ++half)
    for (const char* h : {"Symbol", "Last Sale", "Net", "Bid", "Ask", "Vol", "Open Int"}) t.headings.push_back(h);
  t.rows = std::move(rows);
  std::vector<PageTable> tables(4, viewtest::Filler());
  tables.push_back(t);
  return viewtest::Page(tables);
}

// A record: the call's and the put's symbol cells, the other fields numbered.
PageRow Option(PageCell call, PageCell put) {
  PageRow r{std::move(call)};
  for (int f = 1; f < 7; ++f) r.push_back(std::to_string(f));
  r.push_back(std::move(put));
  for (int f = 8; f < 14; ++f) r.push_back(std::to_string(f));
  return r;
}
PageRow Heading() { return Option("IBM (IBM Corp)", "Quote time"); }

}  // namespace

class OptionChainSite : public SampleSiteViews {};
class OptionChainViews : public CachedPageViews {
 protected:
  void SetUp() override {
    CachedPageViews::SetUp();
    CurrentSymbol = "IBM";
    LoadSites(folder);
  }
};

TEST_F(OptionChainSite, BothHalvesOfTheSamplePage) {
  fetch(Site::Options, "cgi-bin/cboeopt.exe?ticker=IBM&ALL=1", "OpIBM");
  CurrentSymbol = "IBM";
  Sheets& s = sheets();
  struct Half {
    int entry;
    const char* sheet;
    const char* caption;
    char kind;  // the last letter of an option's symbol
    ui::Color back;
  };
  for (const Half& h : {Half{0, "Call", "IBM Option", 'C', ui::SystemWindow}, Half{1, "Put", "IBM - Puts", 'P', LightYellow}}) {
    SCOPED_TRACE(h.sheet);
    s.mnuOpt(h.entry).Choose();
    EXPECT_EQ(s.SheetName, h.sheet);
    EXPECT_EQ(s.Caption(), h.caption);
    ASSERT_EQ(s.FG.Cols, 8);
    ASSERT_EQ(s.FG.Rows, 2 + 2 + 21);  // two lines before the options, three months of seven strikes
    // The put half's headings arrive one character longer; both halves show the page's own.
    std::vector<std::string> titles = row(0);
    titles.pop_back();  // the address column's title is not written
    EXPECT_EQ(titles, (std::vector<std::string>{"Symbol", "Last Sale", "Net", "Bid", "Ask", "Vol", "Open Int"}));
    for (int r : {1, 2, 3}) EXPECT_EQ(s.FG.RowHeight(r), 0) << r;
    EXPECT_EQ(s.FG.BackColor, h.back);
    for (int r = 4; r < s.FG.Rows; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(At(s.FG, r, 0).back(), h.kind);
      EXPECT_TRUE(format(r, 0).underline);
      EXPECT_EQ(format(r, 0).foreColor, Blue);
      EXPECT_EQ(format(r, 0).alignment, ui::flex::AlignLeftTop);
      EXPECT_EQ(format(r, 3).alignment, ui::flex::AlignRightCenter);
      EXPECT_EQ(At(s.FG, r, 7).rfind(OptionsSite() + "cgi-bin/opquote.exe?option=IBM-", 0), 0u)
          << At(s.FG, r, 7);
    }
    int u = unit(10);
    EXPECT_EQ(s.FG.ColWidth(0), int(std::nearbyint(s.FG.Width + 150 - 6.5 * u)));
    EXPECT_EQ(s.FG.ColWidth(6), u);
    EXPECT_EQ(s.FG.ColWidth(7), 0);
    expectFinished();
  }
  s.FG.ClickCell(4, 0);
  EXPECT_EQ(opened(), std::vector<std::string>{At(s.FG, 4, 7)});
}

TEST_F(OptionChainViews, OptionLinks) {
  putPage("OpIBM", Chain({Heading(), Heading(),
                          Option(PageCell::Link("IBM C1", "cgi-bin/opquote.exe?option=C1"),
                                 PageCell::Link("IBM P1", "cgi-bin/opquote.exe?option=P1")),
                          // One character of address is no site-relative address.
                          Option(PageCell::Link("IBM C2", "x"), PageCell::Link("IBM P2", "y")),
                          // A cell that starts with "#" is shown whole; its address still counts.
                          Option(PageCell::Link("", "c3"), PageCell::Link("", "p3")),
                          // Without a link: shown whole, nothing to open.
                          Option("IBM C4", "IBM P4"),
                          // Relative to the site's root: after the base address, with one "/".
                          Option(PageCell::Link("IBM C5", "/q?o=C5"), PageCell::Link("IBM P5", "/q?o=P5"))}));
  Sheets& s = sheets();
  const std::string site = OptionsSite();
  const std::string base = site.substr(0, site.size() - 1);
  struct Expect {
    int row;
    std::string call, callAddress, put, putAddress;
  };
  const std::vector<Expect> expected = {
      {4, "IBM C1", site + "cgi-bin/opquote.exe?option=C1", "IBM P1", site + "cgi-bin/opquote.exe?option=P1"},
      {5, "IBM C2", "x", "IBM P2", "y"},
      {6, "#c3#", site + "c3", "#p3#", site + "p3"},
      {7, "IBM C4", "", "IBM P4", ""},
      {8, "IBM C5", base + "/q?o=C5", "IBM P5", base + "/q?o=P5"},
  };
  s.Calls();
  for (const auto& e : expected) {
    EXPECT_EQ(At(s.FG, e.row, 0), e.call) << e.row;
    EXPECT_EQ(At(s.FG, e.row, 7), e.callAddress) << e.row;
    EXPECT_EQ(At(s.FG, e.row, 6), "6") << e.row;
  }
  s.Puts();
  for (const auto& e : expected) {
    EXPECT_EQ(At(s.FG, e.row, 0), e.put) << e.row;
    EXPECT_EQ(At(s.FG, e.row, 7), e.putAddress) << e.row;
    EXPECT_EQ(At(s.FG, e.row, 6), "13") << e.row;
  }
}

TEST_F(OptionChainViews, AShortChainHidesWhatItHas) {
  struct Case {
    size_t records;
    int rows;
  };
  for (const Case& c : {Case{0, 2}, Case{1, 3}, Case{2, 4}}) {
    SCOPED_TRACE(c.records);
    putPage("OpIBM", Chain(std::vector<PageRow>(c.records, Heading())));
    Sheets& s = sheets();
    s.Calls();
    EXPECT_EQ(s.Caption(), "IBM Option");
    EXPECT_EQ(s.FG.Rows, c.rows);
    for (int r = 1; r < c.rows; ++r) EXPECT_EQ(s.FG.RowHeight(r), 0) << r;
    EXPECT_TRUE(ui->boxes.empty());
    expectFinished();
  }
}

TEST_F(OptionChainViews, OnlyTheCallViewTakesTheFieldCount) {
  putPage("OpIBM", Chain({Heading(), Heading()}));
  Sheets& s = sheets();
  s.FldCount = 3;
  s.Puts();
  EXPECT_EQ(s.FldCount, 3);
  s.Calls();
  EXPECT_EQ(s.FldCount, 14);
}

TEST_F(OptionChainViews, AnEmptySymbolEndsTheFillAfterTheRowsBeforeIt) {
  putPage("OpIBM", Chain({Heading(), Heading(), Option(PageCell::Link("IBM C1", "a1"), "p"),
                          Option(std::nullopt, "p"), Option(PageCell::Link("IBM C3", "a3"), "p")}));
  Sheets& s = sheets();
  s.Calls();
  EXPECT_EQ(s.FG.Rows, 5);
  EXPECT_EQ(At(s.FG, 4, 0), "IBM C1");
  // The first two lines keep their height: the fill ended before they were hidden.
  EXPECT_NE(s.FG.RowHeight(2), 0);
  EXPECT_TRUE(ui->boxes.empty());
  expectFinished();
}
