// Any bytes as a page: the reader either refuses them as no page (3274) or gives tables that
// hold together, and reading them every way a caller can never fails but where it should.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/html/HtmlDatabase.h"
#include "platform/html/PageText.h"

using platform::DaoError;

namespace {

// The trap ends the process at once in every build, where assert would vanish under NDEBUG, so the
// fuzzer keeps the input as a crash.
void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Gives the number of the DaoError that f throws, or 0 if f returns normally. Other exceptions
// pass through and end the run as a crash.
template <class F>
int failureOf(F&& f) {
  try {
    f();
  } catch (const DaoError& e) {
    return e.number;
  }
  return 0;
}

void readTable(const platform::HtmlDatabase& db, int position, std::unordered_set<std::string>& names) {
  const platform::HtmlTable& t = db.tableDef(position);
  // One set of names serves all tables of an input, so two tables called Prices and PRICES trip
  // this check.
  check(!t.name.empty() && names.insert(platform::html::FoldCase(t.name)).second);
  check(platform::html::IsValidUtf8(t.name));
  std::unordered_set<std::string> headings;
  for (size_t c = 0; c < t.headings.size(); ++c) {
    std::string h = t.headings[c];
    check(!h.empty() && headings.insert(platform::html::FoldCase(h)).second);
  }

  platform::RecordSet rs = db.openRecordset(t.name);
  check(rs.RecordCount() == int(t.rowCount()) && rs.FieldCount() == int(t.headings.size()));
  const int fields = rs.FieldCount();
  // Fields count from 0, so the count itself is the first index out of range.
  check(failureOf([&] { rs.SourceField(fields); }) == DaoError::ItemNotFound);
  int seen = 0;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    for (int c = 0; c < fields; ++c) {
      platform::Cell v = rs.Value(c);
      check(!v || (!v->empty() && platform::html::IsValidUtf8(*v)));
      check(v == t.cell(size_t(seen), size_t(c)));
    }
    ++seen;
  }
  check(seen == rs.RecordCount());
  // The loop has left the cursor past the last row. In a table without fields, the bad field index
  // is reported before the missing record.
  check(failureOf([&] { rs.Value(0); }) == (fields ? DaoError::NoCurrentRecord : DaoError::ItemNotFound));

  // Back to the first row, since the loop ended at Eof; asking for one row too many must give just
  // the rows there are.
  rs.MoveFirst();
  platform::Rows rows = rs.GetRows(rs.RecordCount() + 1);
  check(rows.rows() == rs.RecordCount() && rows.columns() == fields);
  for (int r = 0; r < rows.rows(); ++r)
    for (int c = 0; c < fields; ++c) check(rows.at(c, r) == t.cell(size_t(r), size_t(c)));
  // The column comes first, then the row.
  check(failureOf([&] { rows.at(fields, 0); }) == DaoError::SubscriptOutOfRange);
  check(failureOf([&] { rows.at(0, rows.rows()); }) == DaoError::SubscriptOutOfRange);
  rs.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<platform::HtmlDatabase> db;
  try {
    db = platform::HtmlDatabase::fromBytes(bytes);
  } catch (const DaoError& e) {
    check(e.number == DaoError::BadTableFormat);
    return 0;
  }
  std::unordered_set<std::string> names;
  for (int i = 0; i < db->tableCount(); ++i) readTable(*db, i, names);
  check(failureOf([&] { db->tableDef(db->tableCount()); }) == DaoError::ItemNotFound);
  return 0;
}
