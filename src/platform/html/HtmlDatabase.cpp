#include "platform/html/HtmlDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <functional>

#include "platform/html/PageText.h"
#include "platform/html/TableReader.h"

namespace platform {

namespace {

constexpr size_t kMaxPageBytes = size_t(256) << 20;

[[noreturn]] void fail(int number, const std::string& message) { throw DaoError(number, message); }

// Names already given to a table's fields, compared without case: their folded texts end to
// end, and a table of their positions found by hash.
class TakenNames {
 public:
  bool has(std::string_view folded) const {
    if (slots_.empty()) return false;
    for (size_t i = std::hash<std::string_view>()(folded) & mask();; i = (i + 1) & mask()) {
      if (slots_[i] == kFree) return false;
      if (names_.view(slots_[i]) == folded) return true;
    }
  }
  void add(std::string_view folded) {
    if ((names_.size() + 1) * 2 > slots_.size()) {
      slots_.assign(std::max<size_t>(16, slots_.size() * 2), kFree);
      for (size_t n = 0; n < names_.size(); ++n) place(uint32_t(n));
    }
    names_.add(folded);
    place(uint32_t(names_.size() - 1));
  }

 private:
  static constexpr uint32_t kFree = UINT32_MAX;
  size_t mask() const { return slots_.size() - 1; }
  void place(uint32_t n) {
    size_t i = std::hash<std::string_view>()(names_.view(n)) & mask();
    while (slots_[i] != kFree) i = (i + 1) & mask();
    slots_[i] = n;
  }
  TextList names_;
  std::vector<uint32_t> slots_;
};

// Field names: a heading the table already has (compared without case) gets one character
// appended, the first free of "1" to "9" and "A" to "Z"; an empty heading is "F" and the field's
// number from 1. Should all of those be taken too, the field's number (and, if need be, "_" and
// a count) makes it unique. A plain "F" name is left for FieldNames to make.
void nameFields(const TextList& headings, size_t fieldCount, TextList& names) {
  static constexpr char kSuffixes[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  TakenNames taken;
  // A plain "F" name of a field before c: "f" and that field's number, as folded.
  auto madeBefore = [&](std::string_view folded, size_t c) {
    if (folded.size() < 2 || folded.size() > 11 || folded[0] != 'f' || folded[1] == '0') return false;
    size_t m = 0;
    for (char d : folded.substr(1)) {
      if (d < '0' || d > '9') return false;
      m = m * 10 + size_t(d - '0');
    }
    return m - 1 < c && names.view(m - 1).empty();
  };
  auto isTaken = [&](const std::string& name, size_t c) {
    std::string folded = html::FoldCase(name);
    return taken.has(folded) || madeBefore(folded, c);
  };
  for (size_t c = 0; c < fieldCount; ++c) {
    std::string_view heading = c < headings.size() ? headings.view(c) : std::string_view();
    std::string base = heading.empty() ? "F" + std::to_string(c + 1) : std::string(heading);
    std::string name = base;
    if (isTaken(name, c)) {
      bool found = false;
      for (const char* s = kSuffixes; *s && !found; ++s) {
        name = base + *s;
        found = !isTaken(name, c);
      }
      for (int k = 0; !found; ++k) {
        name = base + std::to_string(c + 1) + (k ? "_" + std::to_string(k) : "");
        found = !isTaken(name, c);
      }
    } else if (heading.empty()) {
      names.add("");  // the plain "F" name
      continue;
    }
    taken.add(html::FoldCase(name));
    names.add(name);
  }
}

}  // namespace

std::shared_ptr<HtmlDatabase> HtmlDatabase::open(const std::string& path) {
  if (path.empty()) fail(DaoError::ObjectNotFound, "Could not find file ''.");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(DaoError::ObjectNotFound, "Could not find file '" + path + "'.");
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(DaoError::ObjectNotFound, "Could not find file '" + path + "'.");
  }
  if (size_t(st.st_size) > kMaxPageBytes) {
    ::close(fd);
    fail(DaoError::BadTableFormat, "'" + path + "' is too large to be read as a page.");
  }
  std::string bytes;
  bytes.resize(size_t(st.st_size) + 1);  // one more, so that the end shows at once
  size_t got = 0;
  bool failed = false;
  while (true) {
    if (got == bytes.size()) {
      if (bytes.size() > kMaxPageBytes) break;
      bytes.resize(bytes.size() + 64 * 1024);  // the file grew while it was read
    }
    ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) failed = true;
    if (r <= 0) break;
    got += size_t(r);
  }
  ::close(fd);
  if (failed) fail(DaoError::ObjectNotFound, "Could not read file '" + path + "'.");
  bytes.resize(got);
  return fromBytes(bytes);
}

std::shared_ptr<HtmlDatabase> HtmlDatabase::fromBytes(std::string_view bytes) {
  const std::string notPage = "The data is not a page that can be read as tables.";
  if (bytes.empty() || bytes.size() > kMaxPageBytes) fail(DaoError::BadTableFormat, notPage);
  html::DecodedPage page = html::DecodePage(bytes);
  std::string_view text = page.text;
  std::string withoutNul;
  if (std::memchr(text.data(), 0, text.size()) != nullptr) {
    // NUL characters are dropped, as browsers drop them.
    withoutNul.reserve(text.size());
    for (char c : text)
      if (c != 0) withoutNul += c;
    std::string().swap(page.owned);
    text = withoutNul;
  }
  if (text.empty() || !html::HasTag(text)) fail(DaoError::BadTableFormat, notPage);

  html::RawPage raw = html::ReadTables(text);

  std::shared_ptr<HtmlDatabase> db(new HtmlDatabase());
  db->encoding_ = page.encoding;
  db->tables_.reserve(raw.tables.size());
  for (size_t i = 0; i < raw.tables.size(); ++i) {
    const html::RawTable& r = raw.tables[i];
    auto t = std::make_shared<HtmlTable>();
    TextList headings;
    for (uint32_t h = 0; h < r.headingCount; ++h) headings.add(raw.headings.view(r.firstHeading + h));
    nameFields(headings, r.fieldCount, t->headings.names_);
    t->headings.names_.shrink();
    uint32_t from = r.firstCell;
    for (uint32_t row = 0; row < r.rowCount; ++row) {
      uint32_t to = raw.rowEnds[r.firstRow + row];
      for (uint32_t c = from; c < to; ++c) t->cells_.add(raw.cells.view(c));
      t->rowEnds_.push_back(uint32_t(t->cells_.size()));
      from = to;
    }
    t->cells_.shrink();

    // The table's name: its caption, else the page's title, else "Table" and its position
    // from 1. A name already taken gets the position appended.
    std::string caption = r.caption == UINT32_MAX ? std::string() : std::string(raw.captions.view(r.caption));
    std::string base = !caption.empty() ? caption
                       : !raw.title.empty() ? raw.title
                                            : "Table" + std::to_string(i + 1);
    std::string name = base;
    for (int k = 0; db->byName_.count(html::FoldCase(name)); ++k)
      name = base + std::to_string(i + 1) + (k ? "_" + std::to_string(k) : "");
    db->byName_.emplace(html::FoldCase(name), int(i));
    t->name = std::move(name);
    db->tables_.push_back(std::move(t));
  }
  return db;
}

const HtmlTable& HtmlDatabase::tableDef(int position) const {
  if (position < 0 || position >= tableCount())
    fail(DaoError::ItemNotFound, "Item not found in this collection (table " + std::to_string(position) + ").");
  return *tables_[size_t(position)];
}

RecordSet HtmlDatabase::openRecordset(const std::string& name) const {
  auto it = byName_.find(html::FoldCase(name));
  if (it == byName_.end()) fail(DaoError::ObjectNotFound, "Could not find object '" + name + "'.");
  return RecordSet(tables_[size_t(it->second)]);
}

const HtmlTable& RecordSet::table() const {
  if (!table_) fail(DaoError::ObjectClosed, "Object invalid or no longer set.");
  return *table_;
}

int RecordSet::RecordCount() const { return int(table().rowCount()); }

int RecordSet::FieldCount() const { return int(table().headings.size()); }

std::string RecordSet::SourceField(int c) const {
  const HtmlTable& t = table();
  if (c < 0 || c >= int(t.headings.size()))
    fail(DaoError::ItemNotFound, "Item not found in this collection (field " + std::to_string(c) + ").");
  return t.headings[size_t(c)];
}

Cell RecordSet::Value(int c) const {
  const HtmlTable& t = table();
  if (c < 0 || c >= int(t.headings.size()))
    fail(DaoError::ItemNotFound, "Item not found in this collection (field " + std::to_string(c) + ").");
  if (position_ >= int(t.rowCount())) fail(DaoError::NoCurrentRecord, "No current record.");
  return t.cell(size_t(position_), size_t(c));
}

void RecordSet::MoveFirst() {
  table();
  position_ = 0;
}

void RecordSet::MoveNext() {
  if (position_ >= int(table().rowCount())) fail(DaoError::NoCurrentRecord, "No current record.");
  ++position_;
}

bool RecordSet::Eof() const { return position_ >= int(table().rowCount()); }

Rows RecordSet::GetRows(int n) {
  const HtmlTable& t = table();
  int left = int(t.rowCount()) - position_;
  int count = n <= 0 ? 0 : std::min(n, left);
  Rows rows(table_, position_, count);
  position_ += count;
  return rows;
}

void RecordSet::Close() {
  table_.reset();
  position_ = 0;
}

Cell Rows::at(int col, int row) const {
  if (col < 0 || col >= columns_ || row < 0 || row >= count_)
    fail(DaoError::SubscriptOutOfRange, "Subscript out of range (" + std::to_string(col) + ", " + std::to_string(row) + ").");
  return table_->cell(size_t(first_ + row), size_t(col));
}

}  // namespace platform
