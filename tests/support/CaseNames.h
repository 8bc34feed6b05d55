// Readable names for the cases of parameterized tests: a case's description becomes a test
// name ("nested table: outer first" gives "NestedTableOuterFirst"), so that a listed or
// failing case reads as what it checks, not as its index or its bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

// The letters and digits of `what`, each word begun in upper case; "Case" when none is left.
inline std::string CaseName(std::string_view what) {
  std::string name;
  bool wordStart = true;
  for (unsigned char c : what) {
    if (c < 0x80 && std::isalnum(c)) {
      name += wordStart ? char(std::toupper(c)) : char(c);
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return name.empty() ? "Case" : name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases that describe themselves in `what`.
struct NamedByWhat {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.what);
  }
};
