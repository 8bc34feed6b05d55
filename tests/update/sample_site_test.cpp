// The sample site against the program's side of the contract: the site's addresses as Sites
// gives them, and its pages as the page table reader reads them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "SampleSiteProcess.h"
#include "platform/html/HtmlDatabase.h"
#include "platform/html/TablesTesting.h"
#include "update/Sites.h"

// Fetches pages over HTTP from a running sample site and checks the tables, headings, links and
// texts they hold. The fixture starts one site process for its whole group of tests and points the
// PELLANDOR_SITE_ROOT variable at it, so the address helpers, which build on SiteBase and
// OptionsSite, lead to that process. A test then passes an address to Fetch and the body to Read,
// or searches the body as text. The fixture must have set the variable and called LoadSites before
// an address is built. The plain tests at the end start processes of their own, with other
// arguments.
extern char** environ;

namespace fs = std::filesystem;
using platform::HtmlDatabase;
using platform::HtmlTable;

namespace {

using SampleSite = SampleSiteProcess;

struct Page {
  int status = 0;  // 0: no complete response
  std::string body;
};

// GET of a full address on this machine.
Page Fetch(const std::string& url) {
  auto slash = url.find('/', url.find("://") + 3);
  httplib::Client client(url.substr(0, slash));
  // One read may wait up to 60 seconds, so a slow answer is not mistaken for a broken one.
  client.set_read_timeout(60, 0);
  auto res = client.Get(slash == std::string::npos ? "/" : url.substr(slash).c_str());
  // A failed connection and a body that breaks off both end here, and the default status 0 tells
  // them from any HTTP answer.
  if (!res) return {};
  return {res->status, res->body};
}

std::shared_ptr<HtmlDatabase> Read(const Page& page) { return HtmlDatabase::fromBytes(page.body); }

std::string Joined(std::string text) {  // the page's lines joined, as the text searches see it
  std::string out;
  // Line ends are dropped, not replaced by a space, so a tag or number split over two lines
  // becomes whole again.
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// The site process is shared by the tests of this fixture, while each test gets a temporary folder
// for its own sites.ini. Nothing resets the site between tests, so no test may count on a price
// seen earlier.
class SampleSitePages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site = new SampleSite(); }
  static void TearDownTestSuite() {
    delete site;
    site = nullptr;
  }
  void SetUp() override {
    // Port 0 means that the process did not come up. A fatal failure in SetUp keeps the test body
    // from running against no site.
    ASSERT_NE(site->port(), 0) << "sample-site did not start from " PELLANDOR_BIN_DIR;
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char t[] = "/tmp/pellandor-sites-XXXXXX";
    folder = mkdtemp(t);
    setenv("PELLANDOR_SITE_ROOT", site->root().c_str(), 1);
    // The new folder holds no sites.ini, so the addresses come from the variable set above.
    LoadSites(folder);
  }
  void TearDown() override {
    unsetenv("PELLANDOR_SITE_ROOT");
    fs::remove_all(folder);
    // The folder is gone by now, so this load drops the entries a test may have put in its
    // sites.ini. Without it they would reach the next test.
    LoadSites(folder);
  }
  static SampleSite* site;
  std::string folder;
};
SampleSite* SampleSitePages::site = nullptr;

std::string Quote(const std::string& s) { return SiteBase(Site::Quote) + "/fq/quotecom/quote?symbols=" + UrlEncodeQueryValue(s); }
std::string News(const std::string& s) { return SiteBase(Site::NewsQuote) + "/q?s=" + UrlEncodeQueryValue(s); }
// The symbol is the whole query here, with no parameter name before it.
std::string Analysts(const std::string& s) {
  return SiteBase(Site::AnalystsReport) + "/cgi-bin/ShowFreeCompRep?" + UrlEncodeQueryValue(s);
}
std::string Statement(const std::string& s, int hist) {
  return SiteBase(Site::CompanyReport) + "/cgi-bin/JMFR/FreeReport?ref=DEF&ticker=" + UrlEncodeQueryValue(s) +
         "&hist=" + std::to_string(hist);
}
// The directory is the symbol's first letter in lower case, so "IBM" gives "i" and Estimates asks
// for "/z/a/i/IBM.html". The symbol must not be empty.
std::string Letter(const std::string& s) { return UrlEncodePathSegment(std::string(1, char(std::tolower(s[0])))); }
std::string Estimates(const std::string& s) {
  return SiteBase(Site::Estimates) + "/z/a/" + Letter(s) + "/" + UrlEncodePathSegment(s) + ".html";
}
std::string Insiders(const std::string& s) {
  return SiteBase(Site::Estimates) + "/t/" + Letter(s) + "/" + UrlEncodePathSegment(s) + ".html";
}
std::string Filings(const std::string& s) {
  return SiteBase(Site::Filings) + "/brand/yahoo/search/?sym=" + UrlEncodeQueryValue(s);
}
// OptionsSite ends in a slash, unlike the other bases, so the path starts without one.
std::string Options(const std::string& s) {
  return OptionsSite() + "cgi-bin/cboeopt.exe?ticker=" + UrlEncodeQueryValue(s) + "&ALL=1";
}
// The list name goes into the path unencoded, so it must hold only characters that may stand in an
// address.
std::string BigMovers(const std::string& list) {
  return SiteBase(Site::MarketReports) + "/reports/bigmovers/" + list + ".asp?exch=nasdaq&start=1";
}

}  // namespace

TEST_F(SampleSitePages, QuotePageHoldsTheQuoteRecord) {
  // The symbols cover a dot, an ampersand that would end the query value if sent bare, a space,
  // and a letter of two UTF-8 bytes.
  for (std::string symbol : {"IBM", "BRK.B", "A&B", "X Y", "\xC3\x9C"}) {
    SCOPED_TRACE(symbol);
    Page page = Fetch(Quote(symbol));
    ASSERT_EQ(page.status, 200);
    auto db = Read(page);
    // Tables count from 0 and the test reads 5 and 6, so at least seven must be there.
    ASSERT_GE(db->tableCount(), 7);
    const HtmlTable& head = db->tableDef(5);
    ASSERT_GE(head.headings.size(), 2u);
    EXPECT_FALSE(head.headings[0].empty());  // the company name
    EXPECT_NE(head.headings[1].find(':'), std::string::npos);  // the quote's time
    const HtmlTable& values = db->tableDef(6);
    ASSERT_EQ(values.rowCount(), 9u);
    ASSERT_GE(values.headings.size(), 5u);
    for (const auto& row : tables_testing::Records(values)) {
      for (int c : {1, 4}) {
        ASSERT_TRUE(row[c].has_value());
        // HTML character references end in a semicolon, so one left undecoded in a value would
        // show up here.
        EXPECT_EQ(row[c]->find(';'), std::string::npos) << *row[c];
      }
    }
    // Third record, second field: the change in percent. It needs a sign unless it is exactly
    // zero, so "+1.25%" and "0.00%" pass and "1.25%" fails.
    std::string percent = *values.cell(2, 1);
    EXPECT_TRUE(percent[0] == '+' || percent[0] == '-' || percent == "0.00%") << percent;
  }
}

TEST_F(SampleSitePages, NewsPageHasOneRecentNewsSectionWithItsTable) {
  Page page = Fetch(News("IBM"));
  ASSERT_EQ(page.status, 200);
  std::string text = Joined(page.body);
  ASSERT_LT(text.size(), 32768u);
  auto start = text.find("Recent News");
  ASSERT_NE(start, std::string::npos);
  // A second heading would make it unclear where the section starts, so the search goes on from
  // one character after the first.
  EXPECT_EQ(text.find("Recent News", start + 1), std::string::npos);
  auto end = text.find("<hr>", start);
  ASSERT_NE(end, std::string::npos);
  std::string section = text.substr(start, end - start);
  // Every " - " stands inside a cell, which a later "</td>" closes.
  for (auto at = section.find(" - "); at != std::string::npos; at = section.find(" - ", at + 1)) {
    auto close = section.find("</td>", at);
    ASSERT_NE(close, std::string::npos);
    // If a "<td" came between the dash and the next "</td>", that closing tag would belong to a
    // later cell and the dash would stand outside any.
    EXPECT_EQ(section.substr(at, close - at).find("<td"), std::string::npos);
  }
  // The section is only a fragment, so it is wrapped as a page of its own. Its news table is then
  // table 0, whatever tables come before it on the full page.
  auto db = HtmlDatabase::fromBytes("<HTML><BODY>" + section + "</BODY></HTML>");
  ASSERT_GE(db->tableCount(), 1);
  const HtmlTable& news = db->tableDef(0);
  ASSERT_GE(news.headings.size(), 5u);
  ASSERT_GT(news.rowCount(), 0u);
  for (const auto& row : tables_testing::Records(news)) {
    ASSERT_TRUE(row[2].has_value());
    const std::string& link = *row[2];
    // A link cell reads text#address#, so two signs mean exactly one link.
    EXPECT_EQ(std::count(link.begin(), link.end(), '#'), 2) << link;  // one story link a line
    for (const auto& cell : row) EXPECT_EQ(cell.value_or("").find(';'), std::string::npos);
  }
}

TEST_F(SampleSitePages, AnalystsReportNamesTheAverageRecommendation) {
  for (std::string symbol : {"IBM", "A&B"}) {
    SCOPED_TRACE(symbol);
    Page page = Fetch(Analysts(symbol));
    ASSERT_EQ(page.status, 200);
    std::string text = Joined(page.body);
    auto p1 = text.find("Current Average Recommendation");
    ASSERT_NE(p1, std::string::npos);
    auto p2 = text.find("#0000ee", p1);
    ASSERT_NE(p2, std::string::npos);
    ASSERT_LT(p2, 32767u);
    auto p3 = text.find('<', p2);
    ASSERT_NE(p3, std::string::npos);
    // At least one character must lie between the two places. This also keeps the unsigned
    // subtraction below from wrapping around.
    ASSERT_GT(p3, p2 + 8);
    // The colour takes 7 characters and the tag's ">" one more, so the value starts at p2 + 8. In
    // "#0000ee>2.1</" that is the "2", and the text up to "<" is "2.1".
    std::string value = text.substr(p2 + 8, p3 - (p2 + 8));
    char* end = nullptr;
    double rec = std::strtod(value.c_str(), &end);
    // strtod stops at the first character that is no part of a number, so reaching the terminator
    // proves that the whole text is one.
    EXPECT_EQ(*end, '\0') << value;
    EXPECT_GE(rec, 1.0);
    EXPECT_LE(rec, 5.0);
  }
}

TEST_F(SampleSitePages, CachedPagesHoldTheirTablesWhereTheViewsReadThem) {
  // One table of one page, with the least it must hold. Table, field and record numbers count from
  // 0; fields and rows are lower limits, so a larger table passes too.
  struct Case {
    std::string url;
    int table;
    size_t fields;
    size_t rows;
    std::vector<int> links;  // fields that hold a link cell...
    size_t linkedFrom;       // ...in every record from this one on
    int onlyWhenFilled;      // ...or only in the records whose this field is filled (-1: all)
  };
  // The option chain, for instance, has at least 14 fields and 3 records in table 4, with links in
  // fields 0 and 7. Its linkedFrom of 2 exempts records 0 and 1, so at least record 2 is checked.
  std::vector<Case> cases = {
      {Statement("IBM", 2), 0, 6, 30, {}, 0, -1},
      {Statement("IBM", 1), 0, 6, 23, {}, 0, -1},
      {SiteBase(Site::CompanyReport) + "/cgi-bin/25_surp", 0, 5, 25, {0}, 0, -1},
      {Estimates("IBM"), 3, 5, 2, {}, 0, -1},
      {Estimates("IBM"), 7, 7, 1, {}, 0, -1},
      {Estimates("IBM"), 8, 6, 1, {}, 0, -1},
      {Insiders("IBM"), 2, 7, 1, {1}, 0, -1},
      {Filings("IBM"), 3, 4, 1, {1, 2}, 0, -1},
      {Options("IBM"), 4, 14, 3, {0, 7}, 2, -1},
      {SiteBase(Site::MarketLists) + "/dljd/mwwinners.htm", 2, 6, 2, {1}, 1, -1},
      {SiteBase(Site::MarketLists) + "/dljd/mwwinners.htm", 3, 6, 2, {1}, 1, -1},
      {SiteBase(Site::MarketLists) + "/dljd/mwlosers.htm", 4, 6, 2, {1}, 1, -1},
      {SiteBase(Site::Estimates) + "/c/u.html", 4, 5, 2, {1}, 0, 3},
      {SiteBase(Site::Estimates) + "/c/u.html", 6, 5, 2, {1}, 0, 3},
      {SiteBase(Site::Estimates) + "/c/u.html", 8, 4, 2, {1}, 0, 3},
      {SiteBase(Site::Screening) + "/basicscreen.asp?noofrecs=25&industry=0&name=Select", 2, 10, 25, {0, 1}, 0, -1},
      {SiteBase(Site::Screening) + "/basicscreen.asp?basicscreen.html", 2, 10, 1, {0, 1}, 0, -1},
  };
  for (const char* list : {"price-gain", "price-loss", "volume-gain", "volume-loss", "52wk-high", "52wk-low",
                           "most-active", "money-movers"})
    cases.push_back({BigMovers(list), 2, 9, 1, {1}, 0, -1});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " table " + std::to_string(c.table));
    Page page = Fetch(c.url);
    ASSERT_EQ(page.status, 200);
    // A full page has at least 1000 bytes; the "short" fault is tested to stay below that.
    EXPECT_GE(page.body.size(), 1000u);
    auto db = Read(page);
    ASSERT_GT(db->tableCount(), c.table);
    const HtmlTable& t = db->tableDef(c.table);
    EXPECT_GE(t.headings.size(), c.fields);
    // This is fatal because the loop below would check nothing in an empty table and pass.
    ASSERT_GE(t.rowCount(), c.rows);
    for (size_t r = c.linkedFrom; r < t.rowCount(); ++r) {
      // A cell without a value marks a record that needs no link, so the record is skipped.
      if (c.onlyWhenFilled >= 0 && !t.cell(r, size_t(c.onlyWhenFilled))) continue;
      for (int f : c.links) {
        const std::string cell = t.cell(r, f).value_or("");
        EXPECT_NE(cell.find('#'), std::string::npos) << "record " << r << ": " << cell;
        // The first sign must not be the last character: "IBM#" would have a text but no address.
        EXPECT_NE(cell.find('#'), cell.size() - 1) << "record " << r << ": " << cell;
      }
    }
  }
}

TEST_F(SampleSitePages, StatementsHaveEveryCellAndPlaceholdersForSections) {
  for (int hist : {1, 2}) {
    auto db = Read(Fetch(Statement("IBM", hist)));
    const HtmlTable& t = db->tableDef(0);
    int sections = 0;
    for (const auto& row : tables_testing::Records(t)) {
      for (size_t f = 0; f < 6; ++f) EXPECT_TRUE(row[f].has_value());
      // A section's record holds the text "i" in its second field. As the loop above demands a
      // value in all six fields, section records may not leave any empty either.
      if (row[1] == std::optional<std::string>("i")) ++sections;
    }
    EXPECT_GE(sections, 2) << "hist=" << hist;
  }
}

TEST_F(SampleSitePages, OptionChainRepeatsTheCallHeadingsForThePuts) {
  auto db = Read(Fetch(Options("IBM")));
  const HtmlTable& t = db->tableDef(4);
  ASSERT_EQ(t.headings.size(), 14u);
  for (int c = 0; c < 7; ++c) {
    // Fields 0 to 6 are the calls and 7 to 13 the puts. A put heading is its call heading with one
    // more character at the end, which is cut off before the two are compared.
    const std::string& put = t.headings[7 + c];
    EXPECT_EQ(put.substr(0, put.size() - 1), t.headings[c]);
  }
  // The option links are relative to the option site, which the views put before them.
  std::string link = *t.cell(2, 0);
  // This takes what stands between the first sign and the closing one. In "Call#x?y=1#", 11
  // characters long with the sign at 4, it copies 5 characters from position 5: "x?y=1".
  std::string address = link.substr(link.find('#') + 1, link.size() - link.find('#') - 2);
  EXPECT_EQ(Fetch(OptionsSite() + address).status, 200) << address;
}

TEST_F(SampleSitePages, BigMoversCaptionNamesTheListAfterItsPrefix) {
  auto db = Read(Fetch(BigMovers("most-active")));
  std::string name = db->tableDef(2).name;
  // The prefix takes 23 characters, so a longer name leaves something to search after the cut.
  ASSERT_GT(name.size(), 23u);
  EXPECT_NE(name.substr(23).find("Most Active"), std::string::npos) << name;
}

// An unknown symbol is no HTTP error: the site answers 200 with a page of full size, which differs
// from a real one only in having no tables and none of the texts searched for. An eleven-letter
// symbol gets the same answer.
TEST_F(SampleSitePages, UnknownSymbolsGetAPageWithoutInformation) {
  for (const std::string& url : {Quote("NOSUCH"), News("NOSUCH"), Analysts("NOSUCH"), Statement("NOSUCH", 2),
                                 Estimates("NOSUCH"), Insiders("NOSUCH"), Filings("NOSUCH"), Options("NOSUCH"),
                                 Quote("ELEVENCHARS")}) {
    SCOPED_TRACE(url);
    Page page = Fetch(url);
    ASSERT_EQ(page.status, 200);
    EXPECT_GE(page.body.size(), 1000u);
    EXPECT_EQ(Read(page)->tableCount(), 0);
    EXPECT_EQ(page.body.find("Recent News"), std::string::npos);
    EXPECT_EQ(page.body.find("Current Average Recommendation"), std::string::npos);
  }
}

TEST_F(SampleSitePages, PricesMoveWhileAnnualFiguresStay) {
  std::set<std::string> prices;
  // The set keeps distinct prices only, so two equal answers in a row do no harm as long as the
  // five are not all equal. Each cell is copied before the temporary database goes away at the end
  // of the statement.
  for (int i = 0; i < 5; ++i) prices.insert(*Read(Fetch(Quote("MOVE")))->tableDef(6).cell(0, 1));
  EXPECT_GT(prices.size(), 1u);
  EXPECT_EQ(Fetch(Statement("MOVE", 2)).body, Fetch(Statement("MOVE", 2)).body);
  EXPECT_NE(Read(Fetch(Quote("MOVE")))->tableDef(5).headings[0], Read(Fetch(Quote("STAY")))->tableDef(5).headings[0]);
}

TEST_F(SampleSitePages, FaultsOnRequest) {
  std::string plain = Fetch(Statement("IBM", 2)).body;  // a page that does not move
  ASSERT_GT(plain.size(), 1000u);
  // The fault goes between the root and the site's path. With a base of root + "/p", the kind
  // "short" gives root + "/_fault/short/p/cgi-bin/JMFR/FreeReport?...". This needs a base that
  // begins with the root, as it does while no sites.ini entry replaces it.
  auto faulty = [&](const std::string& kind) {
    std::string base = SiteBase(Site::CompanyReport);
    std::string root = site->root();
    return Fetch(root + "/_fault/" + kind + base.substr(root.size()) +
                 Statement("IBM", 2).substr(base.size()));
  };
  Page p = faulty("short");
  EXPECT_EQ(p.status, 200);
  EXPECT_LT(p.body.size(), 1000u);
  EXPECT_EQ(faulty("http500").status, 500);
  EXPECT_EQ(faulty("http404").status, 404);
  // With 0 after the colon these two faults must leave the content as it is, which can be compared
  // only because this page does not move.
  EXPECT_EQ(faulty("stall:0").body, plain);
  EXPECT_EQ(faulty("trickle:0").body, plain);
  EXPECT_EQ(faulty("reset").status, 0);  // the body breaks off before its declared length
  p = faulty("huge");
  EXPECT_EQ(p.status, 200);
  EXPECT_EQ(p.body.size(), 40u * 1024 * 1024);
  p = faulty("garbage");
  EXPECT_EQ(p.status, 200);
  // Bytes that are no page give no table to read, whether or not they hold a tag.
  try {
    // Two outcomes are accepted: a database without tables, or a DaoError with the number
    // BadTableFormat. Any other exception fails the test.
    auto db = HtmlDatabase::fromBytes(p.body);
    EXPECT_EQ(db->tableCount(), 0) << "garbage read as a page of tables";
  } catch (const platform::DaoError& e) {
    EXPECT_EQ(e.number, platform::DaoError::BadTableFormat);
  }
  // An unknown kind is refused, so a misspelt fault cannot pass for a plain page.
  EXPECT_EQ(faulty("nonsense").status, 400);
}

TEST_F(SampleSitePages, AFaultyBaseAddressInSitesIni) {
  // The stream is a temporary, so the file is closed at the end of this statement and complete
  // when LoadSites reads it.
  std::ofstream(folder + "/sites.ini") << "quote = " << site->root() << "/_fault/http404/quote\n";
  LoadSites(folder);
  // Quote adds its path to the faulty base from the file. News has no entry there and still goes
  // to the plain site.
  EXPECT_EQ(Fetch(Quote("IBM")).status, 404);
  EXPECT_EQ(Fetch(News("IBM")).status, 200);
}

TEST(SampleSiteProcess, GlobalFaultAndCleanStop) {
  SampleSite failing({"--fault", "http500"});
  ASSERT_NE(failing.port(), 0);
  EXPECT_EQ(Fetch(failing.root() + "/quote/fq/quotecom/quote?symbols=IBM").status, 500);
  EXPECT_EQ(Fetch(failing.root() + "/").status, 500);
  // A request's own fault wins over the global one.
  Page p = Fetch(failing.root() + "/_fault/short/quote/fq/quotecom/quote?symbols=IBM");
  EXPECT_EQ(p.status, 200);
  EXPECT_LT(p.body.size(), 1000u);
  // stop gives a wait status, not an exit code, so WIFEXITED has to hold before WEXITSTATUS means
  // anything.
  int status = failing.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A bad argument ends the process with exit code 2 before it has a port to report.
TEST(SampleSiteProcess, RefusesUnknownArguments) {
  SampleSite bad({"--fault", "sometimes"});
  EXPECT_EQ(bad.port(), 0);
  int status = bad.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
}

TEST(SampleSiteProcess, CompressesPagesOnlyWhenStartedToDoSo) {
  const struct {
    std::vector<std::string> args;
    bool compressed;
  } cases[] = {{{}, false}, {{"--compress"}, true}};
  for (const auto& c : cases) {
    SampleSite site(c.args);
    ASSERT_NE(site.port(), 0);
    httplib::Client client(site.root());
    // The client must leave the body as it was sent, since the test is about what the site puts on
    // the wire.
    client.set_decompress(false);
    auto res = client.Get("/quote/fq/quotecom/quote?symbols=IBM", {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Comparing with the flag checks both ways: no encoding header without the argument, even
    // though the client offers to take one, and a header with it.
    EXPECT_EQ(res->has_header("Content-Encoding"), c.compressed) << res->get_header_value("Content-Encoding");
    if (!c.compressed) {
      EXPECT_NE(res->body.find("Last Sale"), std::string::npos);
    }
  }
}
