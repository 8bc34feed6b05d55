/*
 * Checks which address each site gets and how symbols are encoded for addresses. An address can
 * come from an entry in sites.ini, from the PELLANDOR_SITE_ROOT variable or from the built-in
 * default, in that order of precedence. The entries are state shared by the whole process and
 * change only with LoadSites, while the variable counts as soon as it is set. The fixture
 * therefore clears both before a test and puts them back after it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "update/Sites.h"

namespace fs = std::filesystem;

namespace {

// Counts up from 0 until SiteBase gives an empty address, which marks the first value past the
// last site. An empty address in the middle would cut the list short, which the check for 20 sites
// would show.
std::vector<Site> AllSites() {
  std::vector<Site> all;
  for (int i = 0; !SiteBase(static_cast<Site>(i)).empty(); ++i) all.push_back(static_cast<Site>(i));
  return all;
}

class Sites : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/pellandor-sites-XXXXXX";
    folder = mkdtemp(t);
    // The value is kept before the variable is cleared. The optional tells a variable that was not
    // set from one that was set to an empty text, so TearDown can restore either state.
    if (const char* old = getenv("PELLANDOR_SITE_ROOT")) savedRoot = old;
    unsetenv("PELLANDOR_SITE_ROOT");
    LoadSites(folder);
  }
  void TearDown() override {
    if (savedRoot)
      setenv("PELLANDOR_SITE_ROOT", savedRoot->c_str(), 1);
    else
      unsetenv("PELLANDOR_SITE_ROOT");
    fs::remove_all(folder);
    LoadSites(folder);  // forget the test's entries
  }
  void writeIni(const std::string& text) {
    // Binary mode writes the bytes as given, so a test decides itself between "\r\n" and "\n". The
    // temporary stream closes the file before the load below.
    std::ofstream(folder + "/sites.ini", std::ios::binary) << text;
    LoadSites(folder);
  }
  std::string folder;
  std::optional<std::string> savedRoot;
};

}  // namespace

TEST_F(Sites, DefaultsAreDistinctPathsOfTheSampleSite) {
  auto all = AllSites();
  ASSERT_EQ(all.size(), 20u);
  std::set<std::string> bases, names;
  for (Site s : all) {
    std::string base = SiteBase(s);
    SCOPED_TRACE(base);
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(base.rfind("http://127.0.0.1:47311/", 0), 0u);
    // The options base alone ends in a slash, because the links on its pages are appended to it
    // directly.
    EXPECT_EQ(base.back() == '/', s == Site::Options);
    bases.insert(base);
    names.insert(std::string(SiteName(s)));
  }
  EXPECT_EQ(names.size(), all.size());
  // Company news and the profile are pages of the estimates site, the symbol lookup one of
  // the news-quote site; every other site has a path of its own.
  EXPECT_EQ(bases.size(), all.size() - 3);
  EXPECT_EQ(SiteBase(Site::NewsService1), SiteBase(Site::Estimates));
  EXPECT_EQ(SiteBase(Site::Profile), SiteBase(Site::Estimates));
  EXPECT_EQ(SiteBase(Site::SymbolLookup), SiteBase(Site::NewsQuote));
  EXPECT_EQ(OptionsSite(), SiteBase(Site::Options));
}

TEST_F(Sites, EnvironmentRootReplacesTheDefaultHost) {
  struct Case {
    const char* root;
    std::string quote, options;
  } cases[] = {
      {"http://127.0.0.1:53211", "http://127.0.0.1:53211/quote", "http://127.0.0.1:53211/options/"},
      {"https://sites.example.com/", "https://sites.example.com/quote", "https://sites.example.com/options/"},
      // Not a web address: the defaults stay.
      {"ftp://127.0.0.1:21", "http://127.0.0.1:47311/quote", "http://127.0.0.1:47311/options/"},
      {"", "http://127.0.0.1:47311/quote", "http://127.0.0.1:47311/options/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    setenv("PELLANDOR_SITE_ROOT", c.root, 1);
    EXPECT_EQ(SiteBase(Site::Quote), c.quote);
    EXPECT_EQ(OptionsSite(), c.options);
  }
}

TEST_F(Sites, IniEntriesBeatTheEnvironmentAndTheDefaults) {
  setenv("PELLANDOR_SITE_ROOT", "http://127.0.0.1:53211", 1);
  // The text mixes good and bad lines: a byte order mark, both kinds of line end, an indented
  // comment, a key in capitals with blanks around the entry, an unknown site and five entries
  // without a usable address. A bad line must not stop the ones after it from being read.
  writeIni(
      "\xEF\xBB\xBF# the sites of this copy\r\n"
      "\r\n"
      "quote = https://quotes.example.com/\r\n"
      "  ESTIMATES=http://est.example.com:8080/base   \n"
      "options = http://opt.example.com\n"
      "   # quote = http://commented.example.com\n"
      "no-such-site = http://x.example.com\n"
      "news-quote = ftp://news.example.com\n"
      "filings = http://\n"
      "market-lists = http://lists.example.com/a b\n"
      "market-reports\n"
      "charts = not an address\n"
      "screening = HTTPS://Screen.Example.com\n");
  // The slash at the end of the entry is dropped, since paths are added with their own. For the
  // options site one is added instead.
  EXPECT_EQ(SiteBase(Site::Quote), "https://quotes.example.com");
  EXPECT_EQ(SiteBase(Site::Estimates), "http://est.example.com:8080/base");
  EXPECT_EQ(OptionsSite(), "http://opt.example.com/");
  // The scheme is recognised in capitals too, and the address keeps its spelling.
  EXPECT_EQ(SiteBase(Site::Screening), "HTTPS://Screen.Example.com");
  // Sites that follow the estimates site follow its entry too.
  EXPECT_EQ(SiteBase(Site::Profile), "http://est.example.com:8080/base");
  EXPECT_EQ(SiteBase(Site::NewsService1), "http://est.example.com:8080/base");
  // Bad and missing entries leave the environment's root in place.
  for (Site s : {Site::NewsQuote, Site::Filings, Site::MarketLists, Site::MarketReports, Site::Charts,
                 Site::SymbolLookup}) {
    SCOPED_TRACE(std::string(SiteName(s)));
    // The symbol lookup has no entry and follows the news-quote site, whose ftp entry is rejected,
    // so it too stays on the environment's root.
    EXPECT_EQ(SiteBase(s).rfind("http://127.0.0.1:53211/", 0), 0u);
  }
}

// Following is only a fallback: a follower's own entry wins, while the other follower still takes
// the estimates address.
TEST_F(Sites, AFollowerNamedOutrightKeepsItsOwnAddress) {
  writeIni("estimates = http://est.example.com\nprofile = http://profiles.example.com\n");
  EXPECT_EQ(SiteBase(Site::Profile), "http://profiles.example.com");
  EXPECT_EQ(SiteBase(Site::NewsService1), "http://est.example.com");
}

TEST_F(Sites, LoadingAgainForgetsEarlierEntries) {
  writeIni("quote = http://quotes.example.com\n");
  ASSERT_EQ(SiteBase(Site::Quote), "http://quotes.example.com");
  // A missing file must count as one without entries, not as a reason to keep the old ones.
  fs::remove(folder + "/sites.ini");
  LoadSites(folder);
  EXPECT_EQ(SiteBase(Site::Quote), "http://127.0.0.1:47311/quote");
}

// The two encodings differ where a character has a meaning in one place only. "&", "+" and "="
// would break up a query, so "A&B" becomes "A%26B" there but stays as it is in a path. A path
// segment of just "." or ".." would be taken as a step between directories, so its dots are
// encoded, while those in "BRK.B" stay.
TEST(SiteEncoding, StrangeSymbols) {
  struct Case {
    std::string symbol, query, path;
  } cases[] = {
      {"IBM", "IBM", "IBM"},
      {"BRK.B", "BRK.B", "BRK.B"},
      {"A&B", "A%26B", "A&B"},
      {"X Y", "X%20Y", "X%20Y"},
      {"\xC3\x9C", "%C3%9C", "%C3%9C"},  // Ü
      {"/", "%2F", "%2F"},
      {"%", "%25", "%25"},
      {"A+B=C", "A%2BB%3DC", "A+B=C"},
      {"#?", "%23%3F", "%23%3F"},
      {"..", "..", "%2E%2E"},
      {".", ".", "%2E"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(UrlEncodeQueryValue(c.symbol), c.query);
    EXPECT_EQ(UrlEncodePathSegment(c.symbol), c.path);
  }
}
