// The data sheet on the test bench with pages in its cache: small pages written by a test,
// or the sample site's pages fetched into the cache as the update run would store them.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "SampleSiteProcess.h"
#include "datasheet/Sheets.h"
#include "update/CacheFiles.h"
#include "update/Sites.h"

namespace viewtest {

// A cell of a small page: text, a link (text and address), or empty.
struct PageCell {
  PageCell(const char* t) : text(t) {}
  PageCell(std::string t) : text(std::move(t)) {}
  PageCell(std::nullopt_t) : empty(true) {}
  static PageCell Link(std::string text, std::string href) {
    PageCell c(std::move(text));
    c.href = std::move(href);
    return c;
  }
  std::string text;
  std::optional<std::string> href;
  bool empty = false;
};
using PageRow = std::vector<PageCell>;

struct PageTable {
  PageRow headings;
  std::vector<PageRow> rows;
  std::string caption;
};

inline std::string Html(const PageCell& c, const char* tag) {
  std::string inner = c.empty ? std::string() : c.href ? "<a href=\"" + *c.href + "\">" + c.text + "</a>" : c.text;
  return std::string("<") + tag + ">" + inner + "</" + tag + ">";
}

// A page of these tables, in this order.
inline std::string Page(const std::vector<PageTable>& tables) {
  std::string page = "<html><head><title>Test page</title></head><body>\n";
  for (const auto& t : tables) {
    page += "<table>";
    if (!t.caption.empty()) page += "<caption>" + t.caption + "</caption>";
    page += "<tr>";
    for (const auto& h : t.headings) page += Html(h, "th");
    page += "</tr>\n";
    for (const auto& r : t.rows) {
      page += "<tr>";
      for (const auto& c : r) page += Html(c, "td");
      page += "</tr>\n";
    }
    page += "</table>\n";
  }
  return page + "</body></html>\n";
}

// A table that only fills a position of the page.
inline PageTable Filler() { return {{"Filler"}, {{"x"}}, ""}; }

// A file that the page reader cannot read as tables.
inline std::string NotAPage() { return std::string("\x01\x02 no page\0 at all", 18); }

}  // namespace viewtest

class CachedPageViews : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::filesystem::create_directories(cache::DataSheetFolder(folder));
  }
  Sheets& sheets() { return ui::Instance<Sheets>(); }

  void putPage(const std::string& name, const std::string& bytes) {
    std::ofstream(cache::DataSheetFile(folder, name), std::ios::binary) << bytes;
  }
  void putPage(const std::string& name, const std::vector<viewtest::PageTable>& tables) {
    putPage(name, viewtest::Page(tables));
  }

  // The texts of a grid row, all its columns.
  std::vector<std::string> row(int r) {
    std::vector<std::string> v;
    for (int c = 0; c < sheets().FG.Cols; ++c) v.push_back(sheets().FG.TextMatrix(r, c));
    return v;
  }
  const ui::CellFormat& format(int r, int c) { return sheets().FG.cellFormat(r, c); }
  // The grid as CleanFG leaves it for msg: the text in the caption and alone in cell (0, 0).
  void expectMessage(const std::string& msg) {
    Sheets& s = sheets();
    EXPECT_EQ(s.Caption(), msg);
    EXPECT_EQ(s.FG.TextMatrix(0, 0), msg);
    EXPECT_EQ(s.FG.Rows, 20);
    EXPECT_EQ(s.FG.GridLines, ui::flex::GridNone);
    EXPECT_EQ(int(s.FG.ColWidth(0)), int(s.FG.Width));
    for (int r = 1; r < s.FG.Rows; ++r) EXPECT_EQ(s.FG.TextMatrix(r, 0), "") << "row " << r;
  }
  // The pointer is back to normal and the grid draws.
  void expectFinished() {
    ASSERT_FALSE(ui->pointers.empty());
    EXPECT_EQ(ui->pointers.back(), ui::MousePointer::Default);
    EXPECT_TRUE(sheets().FG.Redraw);
  }
  // What was handed to the user's browser.
  std::vector<std::string> opened() const {
    std::vector<std::string> v;
    for (const auto& c : shell.calls)
      if (c.program == "xdg-open" && c.args.size() == 1) v.push_back(c.args[0]);
    return v;
  }
  // The unit width of a fitter on the grid as it is now.
  int unit(int percent) {
    double u = double(sheets().FG.Width) * percent / 100.0;
    long long n = (long long)std::floor(u);
    double rest = u - double(n);
    if (rest > 0.5 || (rest == 0.5 && n % 2 != 0)) ++n;
    return int(n);
  }
};

// The same with the sample site running, its pages fetched into the cache.
class SampleSiteViews : public CachedPageViews {
 protected:
  static void SetUpTestSuite() { site = new SampleSiteProcess({"--steady"}); }
  static void TearDownTestSuite() {
    delete site;
    site = nullptr;
  }
  void SetUp() override {
    CachedPageViews::SetUp();
    ASSERT_NE(site->port(), 0) << "sample-site did not start from " PELLANDOR_BIN_DIR;
    setenv("PELLANDOR_SITE_ROOT", site->root().c_str(), 1);
    LoadSites(folder);
  }
  void TearDown() override {
    unsetenv("PELLANDOR_SITE_ROOT");
    LoadSites(folder);
    CachedPageViews::TearDown();
  }
  // Fetches a page of the sample site (a path under a site's base) into the cache as name.
  void fetch(Site s, const std::string& pathAndQuery, const std::string& name) {
    std::string url = SiteBase(s) + pathAndQuery;
    auto slash = url.find('/', url.find("://") + 3);
    httplib::Client client(url.substr(0, slash));
    auto res = client.Get(url.substr(slash));
    ASSERT_TRUE(res) << url;
    ASSERT_EQ(res->status, 200) << url;
    putPage(name, res->body);
  }
  static SampleSiteProcess* site;
};
inline SampleSiteProcess* SampleSiteViews::site = nullptr;
