// The industry groups of the screening site, as the screener's industry list offers them:
// "All Industries" (code 0) and the site's 206 groups, each with the site's numeric code.
//
// The rows stand in list order; the codes are the site's own and do not follow that order
// (two codes, 76 and 164, belong to two rows each).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct IndustryRow {
  const char* caption;
  int16_t code;
};

inline constexpr int IndustryRowCount = 207;
extern const IndustryRow IndustryTable[IndustryRowCount];

// The codes of the industry list's rows, numbered from 1: item r + 1 is the code of list row r.
class IndustryCodeList {
 public:
  void Add(int16_t code) { items_.push_back(code); }
  int Count() const { return int(items_.size()); }
  // Item i, 1 <= i <= Count(); nothing for any other i.
  std::optional<int16_t> Item(int i) const {
    if (i < 1 || i > Count()) return std::nullopt;
    return items_[size_t(i - 1)];
  }

 private:
  std::vector<int16_t> items_;
};
