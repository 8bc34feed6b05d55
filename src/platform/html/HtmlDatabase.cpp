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

// 268,435,456 bytes; a page of exactly this size is still accepted, since the tests are for more
// than that.
constexpr size_t kMaxPageBytes = size_t(256) << 20;

[[noreturn]] void fail(int number, const std::string& message) { throw DaoError(number, message); }

// How a name was made unique: nothing added, one of the characters below, the field's (or the
// table's) number from 1, or that number, "_" and a count.
constexpr char kSuffixes[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr uint8_t kAsIs = 0, kNumber = 36, kNumberAndCount = 37;

std::string withSuffix(std::string base, uint8_t code, size_t number, uint32_t count) {
  if (code == kAsIs) return base;
  if (code < kNumber) return base + kSuffixes[code - 1];
  base += std::to_string(number);
  if (code == kNumberAndCount) base += "_" + std::to_string(count);
  return base;
}

size_t hashOf(std::string_view folded) { return std::hash<std::string_view>()(folded); }

// A set of names kept as numbers, four bytes each: the name behind a number is made again
// whenever the set needs it.
class NameSet {
 public:
  // Room for n names without growing.
  void reserve(size_t n) {
    slots_.assign(n + n / 2 + 16, 0);
    count_ = 0;
  }
  template <class NameOf>
  bool find(std::string_view folded, size_t h, NameOf&& nameOf, int& number) const {
    number = -1;
    if (slots_.empty()) return false;
    for (size_t i = h % slots_.size();; i = (i + 1) % slots_.size()) {
      if (slots_[i] == 0) return false;
      if (html::FoldCase(nameOf(slots_[i] - 1)) == folded) {
        number = int(slots_[i] - 1);
        return true;
      }
    }
  }
  template <class NameOf>
  bool has(std::string_view folded, size_t h, NameOf&& nameOf) const {
    int number;
    return find(folded, h, nameOf, number);
  }
  template <class NameOf>
  void add(size_t h, uint32_t number, NameOf&& nameOf) {
    if ((count_ + 1) * 3 > slots_.size() * 2) {
      std::vector<uint32_t> old(std::max<size_t>(16, slots_.size() + slots_.size() / 2), 0);
      old.swap(slots_);
      for (uint32_t n : old)
        if (n) place(hashOf(html::FoldCase(nameOf(n - 1))), n);
    }
    place(h, number + 1);
    ++count_;
  }

 private:
  void place(size_t h, uint32_t n) {
    size_t i = h % slots_.size();
    while (slots_[i]) i = (i + 1) % slots_.size();
    slots_[i] = n;
  }
  std::vector<uint32_t> slots_;  // number + 1; 0 is a free slot
  size_t count_ = 0;
};

}  // namespace

struct PageTables {
  html::RawPage raw;
  std::vector<uint32_t> firstField;   // for each table, where its fields begin in `suffixes`
  std::vector<uint8_t> suffixes;      // for each field, how its name was made unique
  std::unordered_map<uint64_t, uint32_t> fieldCounts;  // the count of a kNumberAndCount field
  std::vector<uint8_t> nameSuffixes;  // for each table, how its name was made unique
  std::unordered_map<uint32_t, uint32_t> nameCounts;
  NameSet byName;                     // the tables by their folded names

  std::string baseName(size_t t) const {
    const html::RawTable& r = raw.tables[t];
    if (r.caption != UINT32_MAX && !raw.captions.view(r.caption).empty()) return std::string(raw.captions.view(r.caption));
    if (!raw.title.empty()) return raw.title;
    return "Table" + std::to_string(t + 1);
  }
  std::string name(size_t t) const {
    uint8_t code = nameSuffixes[t];
    auto it = code == kNumberAndCount ? nameCounts.find(uint32_t(t)) : nameCounts.end();
    return withSuffix(baseName(t), code, t + 1, it == nameCounts.end() ? 0 : it->second);
  }
  std::string_view heading(size_t t, size_t c) const {
    const html::RawTable& r = raw.tables[t];
    return c < r.headingCount ? raw.headings.view(r.firstHeading + c) : std::string_view();
  }
  std::string fieldName(size_t t, size_t c) const {
    std::string_view h = heading(t, c);
    std::string base = h.empty() ? "F" + std::to_string(c + 1) : std::string(h);
    const size_t f = firstField[t] + c;
    uint8_t code = suffixes[f];
    auto it = code == kNumberAndCount ? fieldCounts.find(f) : fieldCounts.end();
    return withSuffix(std::move(base), code, c + 1, it == fieldCounts.end() ? 0 : it->second);
  }
};

namespace {

// Field names: a heading the table already has (compared without case) gets one character
// appended, the first free of "1" to "9" and "A" to "Z"; an empty heading is "F" and the field's
// number from 1. Should all of those be taken too, the field's number (and, if need be, "_" and
// a count) makes it unique.
void nameFields(PageTables& p, size_t t, NameSet& taken, std::unordered_map<size_t, uint8_t>& firstFree) {
  const html::RawTable& r = p.raw.tables[t];
  const size_t first = p.firstField[t];
  taken.reserve(r.fieldCount);
  firstFree.clear();
  auto nameOf = [&](uint32_t c) { return p.fieldName(t, c); };
  // A plain "F" name of a field before c, folded: "f" and that field's number.
  auto plainBefore = [&](std::string_view folded, size_t c) {
    if (folded.size() < 2 || folded.size() > 11 || folded[0] != 'f' || folded[1] == '0') return false;
    size_t m = 0;
    for (char d : folded.substr(1)) {
      if (d < '0' || d > '9') return false;
      m = m * 10 + size_t(d - '0');
    }
    return m - 1 < c && p.heading(t, m - 1).empty() && p.suffixes[first + m - 1] == kAsIs;
  };
  auto isTaken = [&](const std::string& name, size_t c) {
    std::string folded = html::FoldCase(name);
    return taken.has(folded, hashOf(folded), nameOf) || plainBefore(folded, c);
  };
  constexpr uint8_t kWorthRemembering = 8;
  for (size_t c = 0; c < r.fieldCount; ++c) {
    std::string_view heading = p.heading(t, c);
    std::string base = heading.empty() ? "F" + std::to_string(c + 1) : std::string(heading);
    uint8_t code = kAsIs;
    uint32_t count = 0;
    if (isTaken(base, c)) {
      // The suffixes already found taken for this base are not tried again.
      const size_t baseHash = hashOf(html::FoldCase(base));
      auto known = firstFree.find(baseHash);
      uint8_t s = known == firstFree.end() ? 1 : known->second;
      while (s < kNumber && isTaken(withSuffix(base, s, c + 1, 0), c)) ++s;
      if (s >= kWorthRemembering) firstFree[baseHash] = s;
      code = s;
      while (code >= kNumber && isTaken(withSuffix(base, code, c + 1, count), c)) {
        code = kNumberAndCount;
        ++count;
      }
    } else if (heading.empty()) {
      continue;  // the plain "F" name, made when asked for
    }
    p.suffixes[first + c] = code;
    if (code == kNumberAndCount) p.fieldCounts[first + c] = count;
    taken.add(hashOf(html::FoldCase(withSuffix(base, code, c + 1, count))), uint32_t(c), nameOf);
  }
}

}  // namespace

std::shared_ptr<HtmlDatabase> HtmlDatabase::open(const std::string& path) {
  if (path.empty()) fail(DaoError::ObjectNotFound, "Could not find file ''.");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(DaoError::ObjectNotFound, "Could not find file '" + path + "'.");
  struct stat st;
  // A directory can be opened for reading too, so the kind of file is checked here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(DaoError::ObjectNotFound, "Could not find file '" + path + "'.");
  }
  if (size_t(st.st_size) > kMaxPageBytes) {
    ::close(fd);
    fail(DaoError::BadTableFormat, "'" + path + "' is too large to be read as a page.");
  }
  std::string bytes;
  // With the spare byte, a file of the expected size never fills the buffer, and the next read
  // reports the end without growing it.
  bytes.resize(size_t(st.st_size) + 1);  // one more, so that the end shows at once
  size_t got = 0;
  bool failed = false;
  while (true) {
    if (got == bytes.size()) {
      // Leaves with more bytes than the limit, which fromBytes then refuses as BadTableFormat.
      if (bytes.size() > kMaxPageBytes) break;
      bytes.resize(bytes.size() + 64 * 1024);  // the file grew while it was read
    }
    ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
    // A read interrupted by a signal has failed at nothing and is tried again.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) failed = true;
    if (r <= 0) break;
    got += size_t(r);
  }
  ::close(fd);
  if (failed) fail(DaoError::ObjectNotFound, "Could not read file '" + path + "'.");
  // Cuts the spare room, and also covers a file that shrank after its size was taken.
  bytes.resize(got);
  return fromBytes(bytes);
}

std::shared_ptr<HtmlDatabase> HtmlDatabase::fromBytes(std::string_view bytes) {
  const std::string notPage = "The data is not a page that can be read as tables.";
  if (bytes.empty() || bytes.size() > kMaxPageBytes) fail(DaoError::BadTableFormat, notPage);
  html::DecodedPage page = html::DecodePage(bytes);
  // (NUL characters are read as a browser reads them: dropped from text, U+FFFD elsewhere.)
  std::string_view text = page.text;
  if (text.empty() || !html::HasTag(text)) fail(DaoError::BadTableFormat, notPage);

  auto tables = std::make_shared<PageTables>();
  tables->raw = html::ReadTables(text);
  PageTables& p = *tables;
  const size_t count = p.raw.tables.size();

  // The fields' names.
  p.firstField.resize(count);
  size_t fields = 0;
  for (size_t i = 0; i < count; ++i) {
    p.firstField[i] = uint32_t(fields);
    fields += p.raw.tables[i].fieldCount;
  }
  p.suffixes.assign(fields, kAsIs);
  {
    NameSet taken;
    std::unordered_map<size_t, uint8_t> firstFree;
    for (size_t i = 0; i < count; ++i)
      if (p.raw.tables[i].fieldCount > 1) nameFields(p, i, taken, firstFree);
  }

  // The tables' names: its caption, else the page's title, else "Table" and its position from
  // 1. A name already taken gets the position appended.
  p.nameSuffixes.assign(count, kAsIs);
  p.byName.reserve(count);
  auto nameOf = [&](uint32_t t) { return p.name(t); };
  for (size_t i = 0; i < count; ++i) {
    const std::string base = p.baseName(i);
    uint8_t code = kAsIs;
    uint32_t k = 0;
    std::string folded = html::FoldCase(base);
    while (p.byName.has(folded, hashOf(folded), nameOf)) {
      if (code == kAsIs) {
        code = kNumber;
      } else {
        code = kNumberAndCount;
        ++k;
      }
      folded = html::FoldCase(withSuffix(base, code, i + 1, k));
    }
    p.nameSuffixes[i] = code;
    if (code == kNumberAndCount) p.nameCounts[uint32_t(i)] = k;
    p.byName.add(hashOf(folded), uint32_t(i), nameOf);
  }

  std::shared_ptr<HtmlDatabase> db(new HtmlDatabase());
  db->encoding_ = page.encoding;
  db->page_ = std::move(tables);
  return db;
}

int HtmlDatabase::tableCount() const { return page_ ? int(page_->raw.tables.size()) : 0; }

std::shared_ptr<const HtmlTable> HtmlDatabase::table(int position) const {
  std::lock_guard<std::mutex> lock(made_mutex_);
  std::shared_ptr<const HtmlTable>& made = made_[position];
  if (!made) {
    auto t = std::make_shared<HtmlTable>();
    const html::RawTable& r = page_->raw.tables[size_t(position)];
    t->name = page_->name(size_t(position));
    t->headings.page_ = page_.get();
    t->headings.table_ = uint32_t(position);
    t->headings.count_ = r.fieldCount;
    t->page_ = page_;
    t->table_ = uint32_t(position);
    t->rows_ = r.rowCount;
    made = std::move(t);
  }
  return made;
}

const HtmlTable& HtmlDatabase::tableDef(int position) const {
  if (position < 0 || position >= tableCount())
    fail(DaoError::ItemNotFound, "Item not found in this collection (table " + std::to_string(position) + ").");
  return *table(position);
}

RecordSet HtmlDatabase::openRecordset(const std::string& name) const {
  const std::string folded = html::FoldCase(name);
  const size_t h = hashOf(folded);
  int found = -1;
  if (page_) page_->byName.find(folded, h, [&](uint32_t t) { return page_->name(t); }, found);
  if (found < 0) fail(DaoError::ObjectNotFound, "Could not find object '" + name + "'.");
  return RecordSet(table(found));
}

std::string FieldNames::operator[](size_t c) const { return page_->fieldName(table_, c); }

Cell HtmlTable::cell(size_t r, size_t c) const {
  std::string_view t = text(r, c);
  return t.empty() ? Cell() : Cell(std::string(t));
}

std::string_view HtmlTable::text(size_t r, size_t c) const {
  const html::RawPage& raw = page_->raw;
  const html::RawTable& t = raw.tables[table_];
  const size_t from = r ? raw.rowEnds[t.firstRow + r - 1] : t.firstCell;
  return c < raw.rowEnds[t.firstRow + r] - from ? raw.cells.view(from + c) : std::string_view();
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
  // The field is checked before the record, so a bad field at the end reports ItemNotFound.
  if (position_ >= int(t.rowCount())) fail(DaoError::NoCurrentRecord, "No current record.");
  return t.cell(size_t(position_), size_t(c));
}

void RecordSet::MoveFirst() {
  // Called only for its check that the record set is still open.
  table();
  position_ = 0;
}

void RecordSet::MoveNext() {
  // Stepping from the last record to the end is allowed; only a further step fails.
  if (position_ >= int(table().rowCount())) fail(DaoError::NoCurrentRecord, "No current record.");
  ++position_;
}

bool RecordSet::Eof() const { return position_ >= int(table().rowCount()); }

Rows RecordSet::GetRows(int n) {
  const HtmlTable& t = table();
  // Never negative, as position_ does not pass the row count. At position 8 of 10 records, asking
  // for 5 gives 2 and leaves the position at 10.
  int left = int(t.rowCount()) - position_;
  int count = n <= 0 ? 0 : std::min(n, left);
  Rows rows(table_, position_, count);
  position_ += count;
  return rows;
}

void RecordSet::Close() {
  // Row arrays taken earlier keep their own pointer and stay readable.
  table_.reset();
  position_ = 0;
}

Cell Rows::at(int col, int row) const {
  std::string_view t = text(col, row);
  return t.empty() ? Cell() : Cell(std::string(t));
}

std::string_view Rows::text(int col, int row) const {
  if (col < 0 || col >= columns_ || row < 0 || row >= count_)
    fail(DaoError::SubscriptOutOfRange, "Subscript out of range (" + std::to_string(col) + ", " + std::to_string(row) + ").");
  return table_->text(size_t(first_ + row), size_t(col));
}

}  // namespace platform
