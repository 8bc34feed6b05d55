// The links of a page, its site's base looked up once: every address gives what SiteLink
// gives for it, whatever the site's base address looks like.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "datasheet/PageLinks.h"
#include "update/Sites.h"

namespace {

// Fixture giving each test its own temporary folder, from which LoadSites takes an optional
// sites.ini. The loaded sites and the environment variable outlive a test, so TearDown has to put
// both back.
class PageLinksTest : public ::testing::Test {
 protected:
  std::string folder;
  void SetUp() override {
    char t[] = "/tmp/pellandor-page-links-XXXXXX";
    // mkdtemp writes the final name over the X's in place, hence the writable array instead of a
    // literal.
    folder = mkdtemp(t);
  }
  void TearDown() override {
    // Variable and file go before the reload, so that neither setting reaches the next test.
    unsetenv("PELLANDOR_SITE_ROOT");
    std::filesystem::remove(folder + "/sites.ini");
    LoadSites(folder);
    std::filesystem::remove_all(folder);
  }
};

TEST_F(PageLinksTest, EveryAddressAsSiteLinkMakesIt) {
  struct Setup {
    const char* what;
    const char* sitesIni;  // nullptr: none
    const char* root;      // PELLANDOR_SITE_ROOT, nullptr: unset
  } setups[] = {
      {"the default root", nullptr, nullptr},
      {"a root of the environment with closing slashes", nullptr, "https://root.example//"},
      {"a site of its own with a path", "options = https://options.example/chains/\n", nullptr},
      {"a site of its own, upper case", "options = HTTPS://OPTIONS.EXAMPLE\n", nullptr},
  };
  const char* addresses[] = {
      "/q?o=C5",      "/cgi-bin/opquote.exe?option=IBMA50C", "http://other.example/x", "HTTPS://Other.example/x#frag",
      "//host/x",     "/\\host",                             "/",                      "x",
      "",             "/with blank",                         "/tab\there",             "/del\x7f",
      "relative/x",   "mailto:a@b.example",                  "http://",                "https:///x",
      "/é/ü",         "ftp://files.example/x",
  };
  for (const Setup& s : setups) {
    // Drops the previous setup's file, so a row with nullptr really runs without one; removing an
    // absent file is no error.
    std::filesystem::remove(folder + "/sites.ini");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadSites runs.
    if (s.sitesIni) std::ofstream(folder + "/sites.ini") << s.sitesIni;
    if (s.root) setenv("PELLANDOR_SITE_ROOT", s.root, 1);
    else unsetenv("PELLANDOR_SITE_ROOT");
    LoadSites(folder);
    // The rows with a sites.ini name only options, so Estimates runs there without an entry.
    for (Site site : {Site::Options, Site::Estimates}) {
      const PageLinks links(site);
      for (const char* a : addresses) {
        const std::string expected = SiteLink(site, a);
        // The prefix proves that Append adds to the text: for a refused address, expected is empty
        // and out must stay "before|".
        std::string out = "before|";
        bool made = links.Append(a, out);
        EXPECT_EQ(out, "before|" + expected) << s.what << ": " << a;
        EXPECT_EQ(made, !expected.empty()) << s.what << ": " << a;
        EXPECT_EQ(links.IsLink(a), !expected.empty()) << s.what << ": " << a;
      }
    }
  }
}

}  // namespace
