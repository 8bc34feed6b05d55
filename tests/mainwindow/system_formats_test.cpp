// Numbers, dates and times as the user's locale shows them, while the numbers of pages and of
// the settings are read in their own fixed form whatever the locale.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "ScopedLocale.h"
#include "mainwindow/NumberFormat.h"
#include "platform/sys/Locale.h"
#include "reports/ReportPage.h"

namespace {

const char* const kLocales[] = {"C.UTF-8", "de_DE.UTF-8"};

// 2023-11-14 22:13:20.
std::tm Moment() {
  std::tm t{};
  t.tm_year = 123;
  t.tm_mon = 10;
  t.tm_mday = 14;
  t.tm_hour = 22;
  t.tm_min = 13;
  t.tm_sec = 20;
  t.tm_wday = 2;
  t.tm_yday = 317;
  return t;
}

}  // namespace

TEST(SystemFormats, NumbersShowInTheUsersSignsAndAreReadInTheirOwn) {
  const struct Case {
    const char* what;
    std::string text;  // as a page or the settings hold it
    std::string_view pattern;
    const char* shown[2];  // in C.UTF-8, in de_DE.UTF-8
  } cases[] = {
      {"a page's grouped number", "1,006,366", "#,##0;", {"1,006,366", "1.006.366"}},
      {"a page's decimal number", "5.06", GroupedTwoDecimals, {"5.06", "5,06"}},
      {"grouped, two decimals", "1234567.891", GroupedTwoDecimals, {"1,234,567.89", "1.234.567,89"}},
      {"a negative whole number", "-1234.5", "#,##", {"-1,235", "-1.235"}},
      {"no grouping asked for", "1234.5", TwoDecimals, {"1234.50", "1234,50"}},
      {"zero in #,##", "0", "#,##", {"", ""}},
      {"a text that is no number", "n/a", GroupedTwoDecimals, {"n/a", "n/a"}},
      {"a German-looking text is no number", "5,06", GroupedTwoDecimals, {"506.00", "506,00"}},
  };
  for (int l = 0; l < 2; ++l) {
    ASSERT_TRUE(ScopedLocale::installed(kLocales[l])) << kLocales[l] << " is missing: run tools/install-deps.sh";
    ScopedLocale user(kLocales[l]);
    for (const auto& c : cases) EXPECT_EQ(FormatText(c.text, c.pattern), c.shown[l]) << kLocales[l] << ": " << c.what;

    // Reading is the same in every locale.
    EXPECT_EQ(ReadNumber("1,006,366"), 1006366.0) << kLocales[l];
    EXPECT_EQ(ReadNumber("5.06"), 5.06) << kLocales[l];
    EXPECT_EQ(FractionToDecimal("45 3/8"), "45.38") << kLocales[l];
    EXPECT_EQ(FractionToDecimal(".5"), "0.50") << kLocales[l];
    // A decimal of the program's own is shown with the user's decimal sign.
    EXPECT_EQ(ShownDecimal("-1.25"), l == 0 ? "-1.25" : "-1,25") << kLocales[l];
  }
}

TEST(SystemFormats, DatesAndTimesInTheUsersFormats) {
  const char* const dates[] = {"11/14/23", "14.11.2023"};
  for (int l = 0; l < 2; ++l) {
    ASSERT_TRUE(ScopedLocale::installed(kLocales[l])) << kLocales[l];
    ScopedLocale user(kLocales[l]);
    EXPECT_EQ(platform::SystemShortDate(Moment()), dates[l]) << kLocales[l];
    EXPECT_EQ(platform::SystemTime(Moment()), "22:13:20") << kLocales[l];
  }
  // A locale that is not installed shows as C.
  ScopedLocale missing("xx_YY.UTF-8");
  EXPECT_EQ(platform::SystemShortDate(Moment()), "11/14/23");
  EXPECT_EQ(platform::SystemNumberSigns().thousands, ",");
  EXPECT_EQ(platform::SystemNumberSigns().decimal, ".");
}

TEST(SystemFormats, TheReportFooterIsDatedInTheUsersFormats) {
  const char* tz = getenv("TZ");
  std::string tzBefore = tz ? tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  const std::time_t now = 1700000000;  // 2023-11-14 22:13:20 UTC
  const char* const stamps[] = {" on 11/14/23 - 22:13:20</TD>", " on 14.11.2023 - 22:13:20</TD>"};
  for (int l = 0; l < 2; ++l) {
    ScopedLocale user(kLocales[l]);
    EXPECT_NE(reports::FooterText(reports::Footer::Dated, " on ", now).find(stamps[l]), std::string::npos)
        << kLocales[l];
  }
  if (tz) setenv("TZ", tzBefore.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}
