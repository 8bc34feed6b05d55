// The ratio-chart links of the data sheet: the chart page each link opens for the current
// stock, and what no connection, no symbol and a press beside the links do.
#include "CachedPageViews.h"
#include "settings/Globals.h"

class RatioChartLinks : public CachedPageViews {
 protected:
  void SetUp() override {
    CachedPageViews::SetUp();
    AllSymbols = {"IBM", "MSFT"};
    CurrentSymbol = "IBM";
  }
  // Shows the frame from its status-bar label, then clicks link i.
  void clickLink(int i) {
    sheets().Panel1_Click(5);
    EXPECT_TRUE(sheets().frmQC.Visible);
    ui::HeadlessBackend::click(sheets().lbl_QC(i));
  }
  static std::string Chart(const std::string& query) {
    return SiteBase(Site::RatioCharts) + "/home/wchart/chart.html?id=73846215&" + query;
  }
};

TEST_F(RatioChartLinks, EachLinkOpensTheChartOfItsQuantityForTheCurrentStock) {
  struct Case {
    int link;
    std::string field;
  };
  for (const Case& c : std::vector<Case>{{13, "peratio"}, {0, "bookvalue"}, {4, "deratio"}, {12, "netincome"},
                                         {19, "revenues"}, {20, "sharesout"}}) {
    SCOPED_TRACE(c.field);
    shell.calls.clear();
    clickLink(c.link);
    EXPECT_EQ(opened(), (std::vector<std::string>{Chart("symbol=IBM&field=" + c.field)}));
    EXPECT_FALSE(sheets().frmQC.Visible);
    expectFinished();
  }
  EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(RatioChartLinks, TheCurrentSymbolDecidesThePageTheBoxOnlyWhetherOneIsChosen) {
  sheets();
  CurrentSymbol = "x y&z";  // changed in the main window; the box still shows IBM
  clickLink(9);
  // The symbol is put into the query as a value of its own.
  EXPECT_EQ(opened(), (std::vector<std::string>{Chart("symbol=x%20y%26z&field=eps")}));
}

TEST_F(RatioChartLinks, NoSymbolInTheBox) {
  AllSymbols.clear();
  clickLink(13);
  EXPECT_TRUE(opened().empty());
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].prompt, "Select Some Stock Symbol");
  EXPECT_EQ(ui->boxes[0].title, "No stock symbol selected");
  EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Information);
  EXPECT_EQ(ui->boxes[0].buttons(), ui::mb::OKOnly);
  EXPECT_TRUE(sheets().Cob_Stock.HasFocus());
  // Its list of symbols drops open.
  EXPECT_EQ(ui->droppedDown, (std::vector<ui::ComboBox*>{&sheets().Cob_Stock}));
  EXPECT_FALSE(sheets().frmQC.Visible);
  expectFinished();
}

TEST_F(RatioChartLinks, NoConnection) {
  putProduct("Prompt", "1");  // ask before going on line; no connection is active
  ui->msgBoxAnswers.push_back(ui::mb::No);
  clickLink(13);
  EXPECT_TRUE(opened().empty());
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].title, "Not Connected");
  EXPECT_FALSE(sheets().frmQC.Visible);
  EXPECT_EQ(ui::ScreenPointer(), ui::MousePointer::Default);
}

TEST_F(RatioChartLinks, APressOnTheFrameHidesIt) {
  sheets().Panel1_Click(5);
  sheets().frmQC_MouseDown(ui::LeftButton, 0, 100, 100);
  EXPECT_FALSE(sheets().frmQC.Visible);
  EXPECT_TRUE(opened().empty());
}
