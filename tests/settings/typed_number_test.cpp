// Numbers the user types: read with "." or the user's own decimal sign, and kept in the
// settings' one fixed form, whatever the locale.
#include <gtest/gtest.h>

#include "ScopedLocale.h"
#include "settings/NumberText.h"

namespace {
const char* const kLocales[] = {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
}  // namespace

TEST(TypedNumbers, TheUsersDecimalSignIsTakenAsWellAsThePoint) {
  constexpr double No = -999;  // no number
  const struct Case {
    const char* what;
    const char* typed;
    double read[3];            // in C, German, French
    const char* stored[3];
  } cases[] = {
      {"a point", "70.5", {70.5, 70.5, 70.5}, {"70.5", "70.5", "70.5"}},
      {"a decimal comma", "70,5", {No, 70.5, 70.5}, {"70,5", "70.5", "70.5"}},
      {"a whole number", "70", {70, 70, 70}, {"70", "70", "70"}},
      {"a comma first", ",5", {No, 0.5, 0.5}, {",5", ".5", ".5"}},
      {"a negative comma number, blanks around", " -3,25 ", {No, -3.25, -3.25}, {" -3,25 ", " -3.25 ", " -3.25 "}},
      {"two commas", "1,000,5", {No, No, No}, {"1,000,5", "1,000,5", "1,000,5"}},
      {"a point and a comma", "1.000,5", {No, No, No}, {"1.000,5", "1.000,5", "1.000,5"}},
      {"a comma alone", ",", {No, No, No}, {",", ",", ","}},
      {"a word", "abc", {No, No, No}, {"abc", "abc", "abc"}},
      {"empty", "", {No, No, No}, {"", "", ""}},
  };
  for (int l = 0; l < 3; ++l) {
    ASSERT_TRUE(ScopedLocale::installed(kLocales[l])) << kLocales[l] << " is missing: run tools/install-deps.sh";
    ScopedLocale user(kLocales[l]);
    for (const auto& c : cases) {
      auto v = TypedNumberText(c.typed);
      if (c.read[l] == No) EXPECT_FALSE(v) << kLocales[l] << ": " << c.what;
      else EXPECT_EQ(v.value_or(No), c.read[l]) << kLocales[l] << ": " << c.what;
      EXPECT_EQ(FixedNumberText(c.typed), c.stored[l]) << kLocales[l] << ": " << c.what;
      // What the settings hold is read the same in every locale.
      EXPECT_EQ(NumberText(FixedNumberText(c.typed)).has_value(), c.read[l] != No) << kLocales[l] << ": " << c.what;
    }
  }
}
