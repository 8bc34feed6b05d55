// The current-prices view: the stored quote of every slot of the five sets, in slot order,
// under its twenty titles.
#include <map>

#include "CachedPageViews.h"

namespace flex = ui::flex;

namespace {

constexpr ui::Color Red = ui::RGB(255, 0, 0);
constexpr ui::Color Blue = ui::RGB(0, 0, 255);

const std::vector<std::string> Titles = {
    "Companey", "Last Sale",     "Change",      "% Change", "Volume",    "Today's High",        "Today's Low",
    "Bid",      "Ask",           "Last Trade Size", "Open", "Previous Close", "52 Week High",  "52 Week Low",
    "EPS",      "P/E Ratio",     "Dividend Per Sharev", "Exchange", "Industry", "Last Update"};

// A stored quote: twenty fields, each followed by ";".
std::string Record(const std::string& name, const std::string& pct) {
  std::string r = name + ";";
  for (int f = 1; f < 19; ++f) r += (f == 3 ? pct : "v" + std::to_string(f)) + ";";
  return r + "10:30;";
}

}  // namespace

class PricesView : public CachedPageViews {};

TEST_F(PricesView, ShowsEveryStoredQuoteInSlotOrder) {
  putSlot(5, 10, "Data", Record("Last Co", "+1.2%"));
  putSlot(1, 0, "Data", Record("First Co", "-0.5%"));
  putSlot(1, 1, "Data", "x");   // one character: no row
  putSlot(1, 2, "Data", "ab");  // two: a row
  putSlot(2, 3, "Data", Record("First Co", "0%"));  // the same stock in a second slot shows twice
  putSlot(3, 0, "Data", "Short;1;");               // fewer fields: the rest empty
  putSlot(3, 1, "Data", "Co;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;");  // 22 fields: 20 shown
  putSlot(3, 2, "Data", "Tail;1;after");           // after the last ";": not part of the row
  putSlot(4, 4, "Data", "no separator at all");    // one row of empty cells
  putSlot(4, 5, "Data", "");                       // empty: no row
  Sheets& s = sheets();  // the load shows the current prices
  ui::Grid& g = s.FG;

  EXPECT_EQ(s.Caption(), "Current Prices");
  EXPECT_EQ(s.SheetName, "Current");
  ASSERT_EQ(g.Cols, 20);
  EXPECT_EQ(row(0), Titles);
  EXPECT_EQ(g.RowHeight(1), 0);
  ASSERT_EQ(g.Rows, 2 + 8);
  EXPECT_EQ(g.TextMatrix(2, 0), "First Co");
  EXPECT_EQ(g.TextMatrix(2, 19), "10:30");
  EXPECT_EQ(row(3)[0], "");  // "ab" has no ";": its cells are empty
  EXPECT_EQ(g.TextMatrix(4, 0), "First Co");
  EXPECT_EQ(g.TextMatrix(4, 3), "0%");
  EXPECT_EQ(row(5), (std::vector<std::string>{"Short", "1", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                              "", "", ""}));
  EXPECT_EQ(g.TextMatrix(6, 19), "19");
  EXPECT_EQ(row(7)[0], "Tail");
  EXPECT_EQ(row(7)[2], "");
  EXPECT_EQ(row(8), std::vector<std::string>(20, ""));
  EXPECT_EQ(g.TextMatrix(9, 0), "Last Co");

  // Widths: 3200, 1200 and a twip per title character, 1800 for the last two.
  EXPECT_EQ(g.ColWidth(0), 3200);
  EXPECT_EQ(g.ColWidth(1), 1209);
  EXPECT_EQ(g.ColWidth(16), 1219);
  EXPECT_EQ(g.ColWidth(18), 1800);
  EXPECT_EQ(g.ColWidth(19), 1800);
  for (int c = 0; c < 20; ++c) EXPECT_EQ(format(0, c).alignment, flex::AlignCenterCenter) << c;
  const std::map<int, int> alignment = {{0, flex::AlignLeftTop},      {1, flex::AlignRightCenter},
                                        {9, flex::AlignCenterCenter}, {12, flex::AlignCenterCenter},
                                        {17, flex::AlignLeftTop},     {19, flex::AlignCenterCenter}};
  for (auto [c, a] : alignment) EXPECT_EQ(format(2, c).alignment, a) << c;
  // "% Change": red when it begins with "-", else blue (an empty text too); narrow.
  EXPECT_EQ(format(2, 3).foreColor, Red);
  EXPECT_EQ(format(4, 3).foreColor, Blue);
  EXPECT_EQ(format(3, 3).foreColor, Blue);
  EXPECT_EQ(format(9, 3).foreColor, Blue);
  EXPECT_EQ(format(9, 3).fontWidth, 4);
  EXPECT_EQ(g.GridLines, flex::GridNone);
  EXPECT_EQ(g.BackColor, ui::SystemWindow);
  expectFinished();
}

TEST_F(PricesView, NoQuoteShowsTheTitlesAlone) {
  sheets().CleanFG("before");
  sheets().mnu_Daily(1).Choose();
  EXPECT_EQ(sheets().Caption(), "Current Prices");
  EXPECT_EQ(sheets().FG.Rows, 2);
  EXPECT_EQ(row(0), Titles);
  EXPECT_EQ(sheets().FG.TextMatrix(1, 0), "");  // what the message left is cleared
  expectFinished();
}

TEST_F(PricesView, ChoosingItAgainReadsTheQuotesAnew) {
  putSlot(1, 0, "Data", Record("Old", "+1"));
  sheets();
  putSlot(1, 0, "Data", Record("New", "-1"));
  putSlot(2, 0, "Data", Record("Other", "+2"));
  sheets().mnu_Daily(1).Choose();
  ASSERT_EQ(sheets().FG.Rows, 4);
  EXPECT_EQ(sheets().FG.TextMatrix(2, 0), "New");
  EXPECT_EQ(sheets().FG.TextMatrix(3, 0), "Other");
  EXPECT_EQ(format(2, 3).foreColor, Red);
  EXPECT_EQ(sheets().RegText.Text.get(), "");  // the last slot read was empty
}
