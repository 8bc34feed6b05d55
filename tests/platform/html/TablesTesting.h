// Helpers of the page reader's tests: a table written out as one short text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/html/HtmlDatabase.h"

namespace tables_testing {

// "H1|H2; a|~; b|c": the headings, then each record; "~" is a null cell.
inline std::string Dump(const platform::HtmlTable& t) {
  std::string out;
  for (size_t c = 0; c < t.headings.size(); ++c) out += (c ? "|" : "") + t.headings[c];
  for (size_t r = 0; r < t.rowCount(); ++r) {
    out += "; ";
    for (size_t c = 0; c < t.headings.size(); ++c) {
      platform::Cell cell = t.cell(r, c);
      out += (c ? "|" : "") + (cell ? *cell : std::string("~"));
    }
  }
  return out;
}

// Every record of the table, each with one cell for every field.
inline std::vector<std::vector<platform::Cell>> Records(const platform::HtmlTable& t) {
  std::vector<std::vector<platform::Cell>> out(t.rowCount());
  for (size_t r = 0; r < out.size(); ++r)
    for (size_t c = 0; c < t.headings.size(); ++c) out[r].push_back(t.cell(r, c));
  return out;
}

inline std::vector<std::string> DumpAll(std::string_view page) {
  auto db = platform::HtmlDatabase::fromBytes(page);
  std::vector<std::string> out;
  for (int i = 0; i < db->tableCount(); ++i) out.push_back(Dump(db->tableDef(i)));
  return out;
}

// The failure number of f(), 0 when it does not fail.
template <class F>
int FailureOf(F&& f) {
  try {
    f();
  } catch (const platform::DaoError& e) {
    return e.number;
  }
  return 0;
}

}  // namespace tables_testing
