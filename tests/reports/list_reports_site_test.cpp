// The reports of the market-wide lists over grids filled from the sample site's pages: every
// row the grid shows is a row of the report, with the texts of the report's columns, row by
// row.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "datasheet/CachedPageViews.h"
#include "platform/sys/Files.h"
#include "update/CacheFiles.h"

namespace {

// The texts of the cells of one report row line: tags, "&nbsp;" and the character references
// of the markup characters taken off.
std::vector<std::string> CellTexts(const std::string& line) {
  static const std::regex cell("<(TD|th)[^>]*>(.*?)</(TD|th)>", std::regex::icase);
  static const std::regex tag("<[^>]*>");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), cell); it != std::sregex_iterator(); ++it) {
    std::string t = std::regex_replace((*it)[2].str(), tag, "");
    for (auto [ref, c] : std::vector<std::pair<std::string, std::string>>{
             {"&nbsp;", ""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
      for (auto at = t.find(ref); at != std::string::npos; at = t.find(ref, at)) t.replace(at, ref.size(), c);
    out.push_back(t);
  }
  return out;
}

// The row lines of a report page: every line after the head but "</TR>" and the footer.
std::vector<std::string> RowLines(const std::string& page) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < page.size();) {
    size_t end = page.find("\r\n", at);
    if (end == std::string::npos) end = page.size();
    lines.push_back(page.substr(at, end - at));
    at = end + 2;
  }
  std::vector<std::string> rows;
  for (size_t i = 1; i + 1 < lines.size(); ++i)
    if (lines[i] != "</TR>") rows.push_back(lines[i]);
  return rows;
}

}  // namespace

class ListReportsOnTheSampleSite : public SampleSiteViews {
 protected:
  void SetUp() override {
    SampleSiteViews::SetUp();
    std::filesystem::create_directories(folder + "/Cache/Reports");
  }
};

TEST_F(ListReportsOnTheSampleSite, EveryRowTheGridShowsIsInTheReport) {
  struct List {
    std::string name;
    Site site;
    std::string path;      // of the page on the site
    std::string cacheName;
    int entry;             // of the "Daily" popup
    std::string report;    // under Cache/Reports
    std::vector<int> columns;        // the grid columns of a report row, in order
    std::map<int, std::vector<int>> special;  // rows with columns of their own
    int rows;              // the grid's rows
  };
  const std::vector<int> gainLoss = {0, 1, 2, 4, 5, 6, 7};
  const std::vector<int> highsLows = {0, 1, 2, 4, 5, 6, 7, 8};
  const std::string movers = "/reports/bigmovers/";
  const std::string nasdaq = ".asp?exch=nasdaq&start=1";
  const std::map<int, std::vector<int>> sections = {{2, {1}}, {13, {1}}, {24, {1}}};
  const std::vector<List> lists = {
      {"price gains", Site::MarketReports, movers + "price-gain" + nasdaq, "BrPG", 4,
       "Largest Percentage Gain in Price.htm", gainLoss, {}, 22},
      {"price losses", Site::MarketReports, movers + "price-loss" + nasdaq, "BrPL", 5,
       "Largest Percentage Loss in Price.htm", gainLoss, {}, 22},
      {"volume gains", Site::MarketReports, movers + "volume-gain" + nasdaq, "BrVG", 6,
       "Largest Percentage Gain in Volume.htm", gainLoss, {}, 22},
      {"volume losses", Site::MarketReports, movers + "volume-loss" + nasdaq, "BrVL", 7,
       "Largest Percentage Loss in Volume.htm", gainLoss, {}, 22},
      {"52-week highs", Site::MarketReports, movers + "52wk-high" + nasdaq, "Br52-WPH", 8, "52 Week Price Highs.htm",
       highsLows, {}, 22},
      {"52-week lows", Site::MarketReports, movers + "52wk-low" + nasdaq, "Br52-WPL", 9, "52 Week Price Lows.htm",
       highsLows, {}, 22},
      {"most active", Site::MarketReports, movers + "most-active" + nasdaq, "BrMAS", 10, "Most Active Stocks.htm",
       highsLows, {}, 22},
      {"surprises", Site::CompanyReport, "/cgi-bin/25_surp", cache::SurprisesPage, 0,
       "Top 25 Earnings Surprises.htm", {0, 1, 2, 3, 4}, {}, 27},
      {"winners", Site::MarketLists, "/dljd/mwwinners.htm", cache::WinnersPage, 2, "Percentage Winners .htm",
       {0, 1, 2, 3, 4}, sections, 35},
      {"losers", Site::MarketLists, "/dljd/mwlosers.htm", cache::LosersPage, 3, "Percentage Losers .htm",
       {0, 1, 2, 3, 4}, sections, 35},
      {"upgrades", Site::Estimates, "/c/u.html", "UpDown.Sh", 11, "Upgrades.htm", {0, 1, 2, 3, 4}, {}, 18},
      {"downgrades", Site::Estimates, "/c/u.html", "UpDown.Sh", 12, "Downgrades.htm", {0, 1, 2, 3, 4}, {}, 18},
      {"coverage", Site::Estimates, "/c/u.html", "UpDown.Sh", 13, "Coverage Initiated.htm", {0, 1, 2, 3}, {}, 18},
  };
  Sheets& s = sheets();
  for (const List& l : lists) {
    SCOPED_TRACE(l.name);
    fetch(l.site, l.path, l.cacheName);
    s.mnu_Daily(l.entry).Choose();
    const ui::Grid& g = s.FG;
    ASSERT_EQ(g.Rows, l.rows);
    s.mnuRpt(0).Choose();
    auto page = platform::files::ReadAll(folder + "/Cache/Reports/" + l.report);
    ASSERT_TRUE(page);
    std::vector<std::string> rows = RowLines(*page);
    ASSERT_EQ(int(rows.size()), g.Rows);
    for (int r = 0; r < g.Rows; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      auto special = l.special.find(r);
      std::vector<std::string> expected;
      for (int c : special != l.special.end() ? special->second : l.columns) expected.push_back(g.TextMatrix(r, c));
      EXPECT_EQ(CellTexts(rows[size_t(r)]), expected);
    }
  }
}
