/*
 * Keeps a table of text cells with a current cell, a selection and scrolling, and turns mouse
 * input into selection changes and events. The cells sit in slots of one array and their texts end
 * to end in one string, while the row list names the slot of each shown row, so inserting,
 * removing and sorting rows move list entries and leave the cells in place. Slots and characters
 * given up are counted as dead until a pack closes the gaps. Changes to the shape or scrolling
 * first bring the current cell back inside, and repaints go through changed(), which holds them
 * back while Redraw is off. Mouse positions become cells through RowAt and ColAt, and a press
 * moves the selection before its handler runs.
 */
#include "platform/ui/Grid.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

namespace {

[[noreturn]] void Fail(int number, const char* what) { throw GridError(number, what); }

// A text the generic sort takes for a number: blanks around, an optional sign and "$", digits
// (with "," between them), an optional decimal part and exponent.
std::optional<double> AsNumber(std::string_view s) {
  // For example " -$1,234.5e2 " becomes "-1234.5e2" and gives -123450, while "$-5" is no number,
  // since the sign has to come before the "$".
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  // An empty or blank text is no number, not 0, so the generic sort can tell it from "0".
  if (i == n) return std::nullopt;
  std::string clean;
  if (s[i] == '+' || s[i] == '-') clean += s[i++];
  if (i < n && s[i] == '$') ++i;
  bool digits = false, point = false;
  for (; i < n; ++i) {
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      clean += c;
      digits = true;
    } else if (c == ',' && digits && !point) {
      // The commas are dropped without checking the groups, so "1,2" reads as 12; one before the
      // first digit or after the point ends the number instead.
      continue;
    } else if (c == '.' && !point) {
      clean += c;
      point = true;
    } else {
      break;
    }
  }
  // A sign, "$" or "." alone is refused here; from here on `clean` holds at least one digit, so
  // its first character may be read.
  if (!digits) return std::nullopt;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    std::string exp = "e";
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) exp += s[j++];
    size_t start = j;
    while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) exp += s[j++];
    // An "e" without digits after it, as in "12e", makes the whole text no number, not 12.
    if (j == start) return std::nullopt;
    clean += exp;
    i = j;
  }
  // The whole text has to be used up: "12 kg" stops at the blank and is left to the text ranks.
  if (i != n) return std::nullopt;
  // from_chars reads what strtod reads here (no "+" though), to the same nearest value, and
  // much faster; a value out of range is left to strtod (its infinity or zero).
  double value = 0;
  const char *first = clean.data() + (clean[0] == '+'), *last = clean.data() + clean.size();
  auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc() && end == last) return value;
  return std::strtod(clean.c_str(), nullptr);
}

// A text read as a number the way the numeric sort reads it: its leading number, else 0.
double LeadingNumber(std::string_view s) {
  // "1,234" gives 1234 here, but "1,234 kg" is refused as a whole and goes to strtod, which stops
  // at the comma and gives 1. "12abc" gives 12 and "abc" gives 0.
  if (auto v = AsNumber(s)) return *v;
  // The copy is needed because strtod reads up to a terminating zero, which a view does not
  // promise.
  return std::strtod(std::string(s).c_str(), nullptr);
}

int CompareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Brings the result to exactly -1, 0 or 1, since compare() promises only its sign.
int CompareTexts(std::string_view a, std::string_view b) {
  int k = a.compare(b);
  return k < 0 ? -1 : (k > 0 ? 1 : 0);
}

// The text in lower case, added to `out`, whose room must not need to grow (the keys keep
// views of it).
std::string_view LowerCase(std::string_view s, std::string& out) {
  // Only the part added by this call is returned; what earlier calls added stays in front of it.
  const size_t from = out.size();
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::string_view(out).substr(from);
}

// What a sort order compares of one cell, worked out once per cell and sort.
struct SortKey {
  // The orders other than the generic ones leave the rank at 0 in each key, so comparing ranks
  // first changes nothing for them.
  int rank = 0;           // the generic orders: 0 an empty text, 1 a number, 2 any other text
  double number = 0;      // ranks 1 and the numeric orders
  std::string_view text;  // the text compared: the cell's own, or in lower case in `lowered`
};

// In the generic orders the texts "Zeta", "10", "", "9", "alpha" come out ascending as "", "9",
// "10", "alpha", "Zeta". A text of blanks only is not empty and not a number, so it ranks with the
// other texts.
void MakeKey(int order, std::string_view s, std::string& lowered, SortKey& k) {
  switch (order) {
    case flex::SortGenericAscending:
    case flex::SortGenericDescending:
      // Empty texts first, then the numbers by value, then the other texts without regard
      // to case.
      if (s.empty()) {
        k.rank = 0;
      } else if (auto n = AsNumber(s)) {
        k.rank = 1;
        k.number = *n;
      } else {
        k.rank = 2;
        k.text = LowerCase(s, lowered);
      }
      break;
    case flex::SortNumericAscending:
    case flex::SortNumericDescending:
      k.number = LeadingNumber(s);
      break;
    case flex::SortStringNoCaseAscending:
    case flex::SortStringNoCaseDescending:
      k.text = LowerCase(s, lowered);
      break;
    default:
      // This is a view of the cell's own characters, so the text store must not change or move
      // while the keys are in use.
      k.text = s;
  }
}

// -1, 0, 1 for one key of two rows in a sort order (ascending forms; the caller turns them).
int CompareKeys(int order, const SortKey& a, const SortKey& b) {
  switch (order) {
    case flex::SortGenericAscending:
    case flex::SortGenericDescending:
      // With equal ranks, two empty texts both have an empty `text` and compare equal below.
      if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
      return a.rank == 1 ? CompareNumbers(a.number, b.number) : CompareTexts(a.text, b.text);
    case flex::SortNumericAscending:
    case flex::SortNumericDescending:
      return CompareNumbers(a.number, b.number);
    default:
      return CompareTexts(a.text, b.text);
  }
}

// The keys after the first of two rows, as CompareKeys compares them, the first that differs.
[[gnu::noinline]] int CompareLaterKeys(int order, const SortKey* a, const SortKey* b, size_t width) {
  // Starts at 1 because the sort has already found the first keys equal.
  for (size_t c = 1; c < width; ++c)
    if (int k = CompareKeys(order, a[c], b[c])) return k;
  return 0;
}

// Relies on the numbering of the sort orders, with the descending ones even. setSort returns on
// SortNone and SortCustom before it asks.
bool Descending(int order) { return order % 2 == 0; }

}  // namespace

Grid::Grid(Container* p, std::string name, int index) : Control(p, Kind::Custom, std::move(name), index) {
  BackColor.setQuiet(SystemWindow);
  ForeColor.setQuiet(SystemWindowText);
  // The columns come before the rows, because newRow() adds as many cells as there are columns at
  // that moment.
  cols_.resize(2);
  rows_ = {newRow(), newRow()};
}

// ---- checks and access ----

void Grid::checkRow(int r) const {
  if (r < 0 || r >= int(rows_.size())) Fail(GridError::SubscriptOutOfRange, "Subscript out of range");
}

void Grid::checkCol(int c) const {
  if (c < 0 || c >= int(cols_.size())) Fail(GridError::SubscriptOutOfRange, "Subscript out of range");
}

// The reference points into the cell array: newRow() and pack() can move or replace the cells, so
// it must not be kept across them.
Grid::Cell& Grid::cell(int r, int c) {
  checkRow(r);
  checkCol(c);
  return slotCells(rows_[size_t(r)])[c];
}

const Grid::Cell& Grid::cell(int r, int c) const {
  checkRow(r);
  checkCol(c);
  return slotCells(rows_[size_t(r)])[c];
}

// ---- the cell store ----

void Grid::putText(Cell& c, std::string_view t) {
  // The old text is first counted as dead in full. When the new one reuses its place, its length
  // is taken off again: "abc" over "hello" adds 5, takes off 3 and leaves 2 dead characters.
  deadChars_ += c.size;
  if (t.size() <= c.size) {
    // It fits where the former text was.
    std::char_traits<char>::move(chars_.data() + c.from, t.data(), t.size());
    deadChars_ -= t.size();
  } else {
    // A longer text goes to the end of the store and its old place stays dead. Only the present
    // length counts as room, so a text that was shortened and then grows again moves here too.
    c.from = chars_.size();
    chars_.append(t);
  }
  c.size = t.size();
}

// Adds the slot and its height to the total but does not list the row; the caller has to put the
// result into rows_. The height -1 stands for the default. Pointers to cells taken before the call
// may no longer hold.
Grid::RowData Grid::newRow() {
  cells_.resize(cells_.size() + cols_.size());
  rowsHeight_ += DefaultRowHeight;
  return RowData{slots_++, -1};
}

// Takes the row out of the height total and counts its texts as dead. The caller then removes the
// entry from rows_; the slot stays in the array until the next pack.
void Grid::dropRow(const RowData& row) {
  rowsHeight_ -= row.height < 0 ? DefaultRowHeight : row.height;
  const Cell* c = slotCells(row);
  for (size_t i = 0; i < cols_.size(); ++i) deadChars_ += c[i].size;
}

// Packs only when the dead part outgrows both the live part and a fixed slack, so that the cost of
// copying is spread over many changes. With 10 live rows it takes 65 dead slots, with 1000 live
// rows 1001.
void Grid::packIfWasteful() {
  constexpr size_t Slack = 64, CharSlack = 1 << 16;
  const size_t live = rows_.size(), deadSlots = slots_ - live;
  if (deadSlots > std::max(live, Slack) || deadChars_ > std::max(chars_.size() - deadChars_, CharSlack)) pack(cols_.size());
}

// Packs the rows' cells into slots 0, 1, ... in row order, with `cols` cells each: the first
// columns kept, new ones empty.
void Grid::pack(size_t cols) {
  // slotCells still goes by the old number of columns here, so cols_ must not be resized before
  // this has run.
  const size_t keep = std::min(cols, cols_.size());
  std::vector<Cell> cells(rows_.size() * cols);
  std::string chars;
  chars.reserve(chars_.size() - deadChars_);
  for (size_t r = 0; r < rows_.size(); ++r) {
    const Cell* from = slotCells(rows_[r]);
    Cell* to = cells.data() + r * cols;
    // Only the format and the live text are copied; cells of new columns keep their empty default.
    // Row heights sit in rows_ and are not touched.
    for (size_t c = 0; c < keep; ++c) {
      to[c].format = from[c].format;
      to[c].from = chars.size();
      to[c].size = from[c].size;
      chars.append(textOf(from[c]));
    }
  }
  // Into the store's own room, which stays for the next filling (the texts never need more
  // than they had); only more cells than it holds take the new room instead.
  if (cells.size() <= cells_.capacity()) cells_.assign(cells.begin(), cells.end());
  else cells_.swap(cells);
  chars_.assign(chars);
  // After packing, slot and row number agree until the next insertion, removal or sort.
  for (size_t r = 0; r < rows_.size(); ++r) rows_[r].slot = r;
  slots_ = rows_.size();
  deadChars_ = 0;
}

// While Redraw is off, any number of changes leave one mark, and setRedraw(true) turns it into a
// single repaint.
void Grid::changed() {
  if (!Redraw) {
    dirty_ = true;
    return;
  }
  ++paints_;
  Control::propertyChanged(PropId::Drawing);
}

void Grid::propertyChanged(PropId id) {
  // The looks wait for the redraw like the cells do; place and visibility go through at once.
  if (id == PropId::ForeColor || id == PropId::BackColor || id == PropId::Font) {
    changed();
    return;
  }
  Control::propertyChanged(id);
}

// Keeps the current cell, the selection and the scrolling inside the grid after a change of
// its shape.
void Grid::keepCurrentInside() {
  int nr = int(rows_.size()), nc = int(cols_.size());
  // The lower bound is held to n - 1 because clamp needs it no higher than the upper one. With 5
  // rows, all of them fixed, TopRow is bounded by 4 and 4 instead of 5 and 4. An empty grid gives
  // 0.
  auto inside = [](int v, int lo, int n) { return n <= 0 ? 0 : std::clamp(v, std::min(lo, n - 1), n - 1); };
  Row.v_ = inside(Row.v_, 0, nr);
  RowSel.v_ = inside(RowSel.v_, 0, nr);
  Col.v_ = inside(Col.v_, 0, nc);
  ColSel.v_ = inside(ColSel.v_, 0, nc);
  TopRow.v_ = inside(TopRow.v_, FixedRows.v_, nr);
  LeftCol.v_ = inside(LeftCol.v_, FixedCols.v_, nc);
}

// ---- shape ----

void Grid::setRows(int n) {
  if (n < 0) Fail(GridError::InvalidPropertyValue, "Invalid property value");
  const size_t want = size_t(n);
  if (want < rows_.size()) {
    // The same measure of dead slots as in packIfWasteful: going from 1000 rows to 10 leaves 990
    // unused and packs, going from 100 to 90 leaves 10 and does not.
    if (slots_ - want > std::max<size_t>(want, 64)) {
      // Most of the store goes: what stays is packed at once, without giving up row by row.
      rows_.resize(want);
      pack(cols_.size());
      // The rows cut off did not pass through dropRow, so the total height is summed anew; the
      // dead characters need no such care, as pack() sets them to 0.
      rowsHeight_ = 0;
      for (const RowData& r : rows_) rowsHeight_ += r.height < 0 ? DefaultRowHeight : r.height;
    } else {
      // dropRow reads the cells through the row's entry, so it has to run before the entry goes.
      for (size_t r = want; r < rows_.size(); ++r) dropRow(rows_[r]);
      rows_.resize(want);
    }
  } else {
    // The store and the rows grow as vectors grow, so that adding rows one at a time costs no
    // copy each.
    while (rows_.size() < want) rows_.push_back(newRow());
  }
  Rows.v_ = n;
  if (FixedRows.v_ > n) FixedRows.v_ = n;
  keepCurrentInside();
  changed();
}

void Grid::setCols(int n) {
  if (n < 0) Fail(GridError::InvalidPropertyValue, "Invalid property value");
  // The cells are laid out for the new width first, while cols_ still tells the old one; the other
  // way round, each row after the first would be read from the wrong place.
  if (size_t(n) != cols_.size()) pack(size_t(n));
  cols_.resize(size_t(n));
  Cols.v_ = n;
  if (FixedCols.v_ > n) FixedCols.v_ = n;
  keepCurrentInside();
  changed();
}

void Grid::setFixedRows(int n) {
  if (n < 0 || n > Rows.v_) Fail(GridError::InvalidPropertyValue, "Invalid property value");
  FixedRows.v_ = n;
  // A current cell that became fixed moves to the first one that is not; the scrolling
  // starts again right after the fixed rows.
  if (Row.v_ < n && n < Rows.v_) Row.v_ = RowSel.v_ = n;
  // When all rows are fixed this is one past the last row, and keepCurrentInside brings it back.
  TopRow.v_ = n;
  keepCurrentInside();
  changed();
}

void Grid::setFixedCols(int n) {
  if (n < 0 || n > Cols.v_) Fail(GridError::InvalidPropertyValue, "Invalid property value");
  FixedCols.v_ = n;
  if (Col.v_ < n && n < Cols.v_) Col.v_ = ColSel.v_ = n;
  LeftCol.v_ = n;
  keepCurrentInside();
  changed();
}

// ---- current cell and selection ----

void Grid::setRow(int r) {
  if (r < 0 || r >= Rows.v_) Fail(GridError::InvalidRowValue, "Invalid Row value");
  // Setting the current row also ends a selection over several rows; a caller who wants a range
  // sets Row first and RowSel after it.
  Row.v_ = RowSel.v_ = r;
  changed();
}

void Grid::setCol(int c) {
  if (c < 0 || c >= Cols.v_) Fail(GridError::InvalidColValue, "Invalid Col value");
  Col.v_ = ColSel.v_ = c;
  changed();
}

void Grid::setRowSel(int r) {
  if (r < 0 || r >= Rows.v_) Fail(GridError::InvalidRowValue, "Invalid Row value");
  RowSel.v_ = r;
  changed();
}

void Grid::setColSel(int c) {
  if (c < 0 || c >= Cols.v_) Fail(GridError::InvalidColValue, "Invalid Col value");
  ColSel.v_ = c;
  changed();
}

void Grid::setTopRow(int r) {
  if (r < 0 || r >= Rows.v_) Fail(GridError::InvalidRowValue, "Invalid Row value");
  // A fixed row is accepted but raised to the first row that scrolls: with 2 fixed rows, asking
  // for 0 gives 2.
  TopRow.v_ = std::max(r, FixedRows.v_);
  keepCurrentInside();
  changed();
}

void Grid::setLeftCol(int c) {
  if (c < 0 || c >= Cols.v_) Fail(GridError::InvalidColValue, "Invalid Col value");
  LeftCol.v_ = std::max(c, FixedCols.v_);
  keepCurrentInside();
  changed();
}

// Unlike setTopRow and setLeftCol this raises no error: values outside the grid are brought to the
// nearest valid row and column.
void Grid::scrollTo(int topRow, int leftCol) {
  TopRow.v_ = topRow;
  LeftCol.v_ = leftCol;
  keepCurrentInside();
  changed();
}

bool Grid::inSelection(int r, int c) const {
  // The selection may run upwards or to the left of the current cell, so the corners are put in
  // order first.
  int r1 = std::min(Row.v_, RowSel.v_), r2 = std::max(Row.v_, RowSel.v_);
  int c1 = std::min(Col.v_, ColSel.v_), c2 = std::max(Col.v_, ColSel.v_);
  return r >= r1 && r <= r2 && c >= c1 && c <= c2;
}

// ---- looks ----

void Grid::setGridLines(int v) {
  if (v < flex::GridNone || v > flex::GridRaised) Fail(GridError::InvalidPropertyValue, "Invalid property value");
  GridLines.v_ = v;
  changed();
}

void Grid::setGridLinesFixed(int v) {
  if (v < flex::GridNone || v > flex::GridRaised) Fail(GridError::InvalidPropertyValue, "Invalid property value");
  GridLinesFixed.v_ = v;
  changed();
}

void Grid::setRedraw(bool on) {
  bool was = Redraw.v_;
  Redraw.v_ = on;
  // Switching on repaints even when nothing was marked. Redraw already holds the new value here,
  // since changed() would otherwise only set the mark again.
  if (on && (!was || dirty_)) {
    dirty_ = false;
    changed();
  }
}

// ---- texts ----

std::string Grid::textAt(int r, int c) const { return std::string(textOf(cell(r, c))); }

void Grid::setTextAt(int r, int c, const std::string& t) {
  putText(cell(r, c), t);
  // The cell reference from the line above is no longer used at this point, so the pack may move
  // the cells.
  packIfWasteful();
  changed();
}

std::string Grid::textAtIndex(int i, int) const {
  int nc = Cols.v_;
  if (nc <= 0 || i < 0) Fail(GridError::SubscriptOutOfRange, "Subscript out of range");
  // Cells are counted along the rows: with 4 columns, index 9 is row 2, column 1. An index past
  // the last cell is refused by the row check in cell().
  return textAt(i / nc, i % nc);
}

void Grid::setTextAtIndex(int i, int, const std::string& t) {
  int nc = Cols.v_;
  if (nc <= 0 || i < 0) Fail(GridError::SubscriptOutOfRange, "Subscript out of range");
  setTextAt(i / nc, i % nc, t);
}

CellTextProp& CellTextProp::operator=(const std::string& v) {
  g_->setTextAt(g_->Row.get(), g_->Col.get(), v);
  return *this;
}

std::string CellTextProp::get() const { return g_->textAt(g_->Row.get(), g_->Col.get()); }

// ---- cell formats ----

const CellFormat& Grid::cellFormat(int r, int c) const { return cell(r, c).format; }

Color Grid::shownForeColor(int r, int c) const {
  const CellFormat& f = cellFormat(r, c);
  // The cell's own colour wins over that of the fixed cells, which wins over that of the grid.
  if (f.foreColor) return *f.foreColor;
  return isFixed(r, c) ? ForeColorFixed.v_ : ForeColor.get();
}

Color Grid::shownBackColor(int r, int c) const {
  const CellFormat& f = cellFormat(r, c);
  if (f.backColor) return *f.backColor;
  return isFixed(r, c) ? BackColorFixed.v_ : BackColor.get();
}

int Grid::shownAlignment(int r, int c) const {
  const CellFormat& f = cellFormat(r, c);
  // A negative alignment means that the cell has none of its own and follows its column.
  return f.alignment >= 0 ? f.alignment : cols_[size_t(c)].alignment;
}

// Reads the current cell. Colours and alignment come back as shown, with the fallbacks applied,
// while the other fields are the cell's own.
long long Grid::cellValue(CellField f) const {
  int r = Row.v_, c = Col.v_;
  const CellFormat& fmt = cellFormat(r, c);
  switch (f) {
    case CellField::FontBold: return fmt.bold;
    case CellField::FontUnderline: return fmt.underline;
    case CellField::ForeColor: return shownForeColor(r, c);
    case CellField::BackColor: return shownBackColor(r, c);
    case CellField::Alignment: return shownAlignment(r, c);
    case CellField::TextStyle: return fmt.textStyle;
    case CellField::FontWidth: return fmt.fontWidth;
  }
  return 0;
}

void Grid::setCellValue(CellField f, long long v) {
  // Values are checked before they are stored, so a refused one leaves the format as it was. A
  // colour set here becomes the cell's own, so the cell no longer follows the grid's colours.
  CellFormat& fmt = cell(Row.v_, Col.v_).format;
  switch (f) {
    case CellField::FontBold: fmt.bold = v != 0; break;
    case CellField::FontUnderline: fmt.underline = v != 0; break;
    case CellField::ForeColor: fmt.foreColor = Color(v); break;
    case CellField::BackColor: fmt.backColor = Color(v); break;
    case CellField::Alignment:
      if (v < flex::AlignLeftTop || v > flex::AlignGeneral) Fail(GridError::InvalidPropertyValue, "Invalid property value");
      fmt.alignment = int(v);
      break;
    case CellField::TextStyle:
      if (v < flex::TextFlat || v > flex::TextInsetLight) Fail(GridError::InvalidPropertyValue, "Invalid property value");
      fmt.textStyle = int(v);
      break;
    case CellField::FontWidth:
      if (v < 0) Fail(GridError::InvalidPropertyValue, "Invalid property value");
      fmt.fontWidth = int(v);
      break;
  }
  changed();
}

// ---- columns and rows ----

int Grid::colWidthAt(int c, int) const {
  checkCol(c);
  int w = cols_[size_t(c)].width;
  return w < 0 ? DefaultColWidth : w;
}

void Grid::setColWidthAt(int c, int, const int& w) {
  checkCol(c);
  // -1 is allowed and brings back the default width; colWidthAt then returns that default, not -1.
  if (w < -1) Fail(GridError::InvalidPropertyValue, "Invalid property value");
  cols_[size_t(c)].width = w;
  changed();
}

int Grid::rowHeightAt(int r, int) const {
  checkRow(r);
  int h = rows_[size_t(r)].height;
  return h < 0 ? DefaultRowHeight : h;
}

void Grid::setRowHeightAt(int r, int, const int& h) {
  checkRow(r);
  if (h < -1) Fail(GridError::InvalidPropertyValue, "Invalid property value");
  // The total has to be adjusted before the new height is stored, because rowHeightAt must still
  // give the old one.
  rowsHeight_ += (h < 0 ? DefaultRowHeight : h) - rowHeightAt(r, 0);
  rows_[size_t(r)].height = h;
  changed();
}

int Grid::colAlignmentAt(int c, int) const {
  checkCol(c);
  return cols_[size_t(c)].alignment;
}

void Grid::setColAlignmentAt(int c, int, const int& a) {
  checkCol(c);
  if (a < flex::AlignLeftTop || a > flex::AlignGeneral) Fail(GridError::InvalidPropertyValue, "Invalid property value");
  cols_[size_t(c)].alignment = a;
  changed();
}

int Grid::colPositionAt(int c, int) const {
  // A column's number is its position, as setColPositionAt moves the column itself and renumbers
  // those between.
  checkCol(c);
  return c;
}

void Grid::setColPositionAt(int c, int, const int& to) {
  if (c < 0 || c >= Cols.v_ || to < 0 || to >= Cols.v_) Fail(GridError::InvalidColValue, "Invalid Col value");
  if (c == to) return;
  auto move = [&](auto& v) {
    auto item = std::move(v[size_t(c)]);
    v.erase(v.begin() + c);
    v.insert(v.begin() + to, std::move(item));
  };
  move(cols_);
  // The cells of each row turn the same way as the columns' own data: moving column 1 to 3 makes A
  // B C D into A C D B, moving 3 to 1 makes it A D B C. Texts and formats travel together; the
  // current cell and selection keep their column numbers.
  for (const auto& r : rows_) {
    Cell* p = slotCells(r);
    if (c < to) std::rotate(p + c, p + c + 1, p + to + 1);
    else std::rotate(p + to, p + c, p + c + 1);
  }
  changed();
}

int Grid::ColPos(int col) const {
  checkCol(col);
  int x = 0;
  int fixed = FixedCols.v_;
  if (col < fixed) {
    for (int c = 0; c < col; ++c) x += colWidthAt(c, 0);
    return x;
  }
  for (int c = 0; c < fixed; ++c) x += colWidthAt(c, 0);
  if (col >= LeftCol.v_) {
    for (int c = LeftCol.v_; c < col; ++c) x += colWidthAt(c, 0);
  } else {
    // A column scrolled off lies left of the first one shown, so its position can be negative.
    // With one fixed column, LeftCol 3 and all widths 100, column 3 is at 100 and column 1 at
    // -100.
    for (int c = col; c < LeftCol.v_; ++c) x -= colWidthAt(c, 0);
  }
  return x;
}

int Grid::RowPos(int row) const {
  checkRow(row);
  int y = 0;
  int fixed = FixedRows.v_;
  if (row < fixed) {
    for (int r = 0; r < row; ++r) y += rowHeightAt(r, 0);
    return y;
  }
  for (int r = 0; r < fixed; ++r) y += rowHeightAt(r, 0);
  if (row >= TopRow.v_) {
    for (int r = TopRow.v_; r < row; ++r) y += rowHeightAt(r, 0);
  } else {
    for (int r = row; r < TopRow.v_; ++r) y -= rowHeightAt(r, 0);
  }
  return y;
}

// Walks the fixed rows and then those from TopRow on, so a row scrolled off is not found. A row
// covers its top edge but not its bottom one, and a row of height 0 is passed over. Above the grid
// or below the last row gives -1.
int Grid::RowAt(int y) const {
  if (y < 0) return -1;
  int top = 0;
  int n = Rows.v_, fixed = FixedRows.v_;
  for (int r = 0; r < fixed; ++r) {
    int h = rowHeightAt(r, 0);
    if (y < top + h) return r;
    top += h;
  }
  for (int r = std::max(TopRow.v_, fixed); r < n; ++r) {
    int h = rowHeightAt(r, 0);
    if (y < top + h) return r;
    top += h;
  }
  return -1;
}

int Grid::ColAt(int x) const {
  if (x < 0) return -1;
  int left = 0;
  int n = Cols.v_, fixed = FixedCols.v_;
  for (int c = 0; c < fixed; ++c) {
    int w = colWidthAt(c, 0);
    if (x < left + w) return c;
    left += w;
  }
  for (int c = std::max(LeftCol.v_, fixed); c < n; ++c) {
    int w = colWidthAt(c, 0);
    if (x < left + w) return c;
    left += w;
  }
  return -1;
}

std::pair<int, int> Grid::CellPoint(int row, int col) const {
  // The middle of the cell. RowAt and ColAt lead back to the same cell only when it is not
  // scrolled off and has a width and height above 0.
  return {ColPos(col) + colWidthAt(col, 0) / 2, RowPos(row) + rowHeightAt(row, 0) / 2};
}

// ---- methods ----

void Grid::AddItem(const std::string& item, std::optional<int> at) {
  int where = at.value_or(Rows.v_);
  // Checked before newRow(), so that a refused position leaves no unlisted slot behind.
  if (where < 0 || where > Rows.v_) Fail(GridError::SubscriptOutOfRange, "Subscript out of range");
  RowData row = newRow();
  // Taken only after newRow(), which may have moved the cell array.
  Cell* cells = slotCells(row);
  std::string_view rest = item;
  // Each tab starts the next column: "a\tb\tc" in a grid of two columns stores "a" and "b" and
  // drops the rest, and a text with fewer parts leaves the remaining cells empty.
  for (size_t c = 0; c < cols_.size(); ++c) {
    size_t tab = rest.find('\t');
    putText(cells[c], rest.substr(0, tab));
    if (tab == std::string_view::npos) break;
    rest.remove_prefix(tab + 1);
  }
  rows_.insert(rows_.begin() + where, row);
  Rows.v_ = int(rows_.size());
  keepCurrentInside();
  changed();
}

void Grid::RemoveItem(int row) {
  checkRow(row);
  dropRow(rows_[size_t(row)]);
  rows_.erase(rows_.begin() + row);
  // The row has to be out of rows_ by now, since pack() keeps whatever is listed there.
  packIfWasteful();
  Rows.v_ = int(rows_.size());
  if (FixedRows.v_ > Rows.v_) FixedRows.v_ = Rows.v_;
  keepCurrentInside();
  changed();
}

void Grid::Clear() {
  // Texts and cell formats go; the rows, the columns, their sizes and the column alignments stay.
  // The cells are reset together with the characters, so none points into the emptied store.
  std::fill(cells_.begin(), cells_.end(), Cell{});
  chars_.clear();
  deadChars_ = 0;
  changed();
}

void Grid::setSort(int order) {
  if (order < flex::SortNone || order > flex::SortCustom) Fail(GridError::InvalidPropertyValue, "Invalid property value");
  Sort.v_ = order;
  if (order == flex::SortNone || order == flex::SortCustom) return;
  int n = Rows.v_;
  int r1 = std::min(Row.v_, RowSel.v_), r2 = std::max(Row.v_, RowSel.v_);
  // A selection within one row means that all rows below the fixed ones are sorted; a selection
  // over several rows limits the sort to them.
  if (r1 == r2) {
    r1 = FixedRows.v_;
    r2 = n - 1;
  }
  // The leftmost selected column is the first key, and those to its right settle ties in turn.
  int c1 = std::min(Col.v_, ColSel.v_), c2 = std::max(Col.v_, ColSel.v_);
  if (r1 >= r2 || r1 < 0 || r2 >= n) return;  // nothing to order
  checkCol(c1);
  checkCol(c2);
  bool down = Descending(order);
  // Each row's keys once, then the rows in the order of their keys.
  const size_t count = size_t(r2 - r1 + 1), width = size_t(c2 - c1 + 1);
  std::vector<SortKey> keys(count * width);
  std::string lowered;
  // The lower-case copies are as long as the texts, so the summed sizes are enough room. If
  // `lowered` had to grow during the loop, the views already kept in the keys would dangle.
  size_t room = 0;
  for (size_t i = 0; i < count; ++i)
    for (size_t c = 0; c < width; ++c) room += slotCells(rows_[size_t(r1) + i])[size_t(c1) + c].size;
  lowered.reserve(room);
  for (size_t i = 0; i < count; ++i)
    for (size_t c = 0; c < width; ++c)
      MakeKey(order, textOf(slotCells(rows_[size_t(r1) + i])[size_t(c1) + c]), lowered, keys[i * width + c]);
  // The first key's rank and number go with each row, so that most comparisons look no
  // further.
  struct Entry {
    double number;
    uint32_t rank;
    uint32_t index;  // a grid has fewer rows than an int counts
  };
  std::vector<Entry> entries(count);
  for (size_t i = 0; i < count; ++i) entries[i] = {keys[i * width].number, uint32_t(keys[i * width].rank), uint32_t(i)};
  const bool numeric = order == flex::SortNumericAscending || order == flex::SortNumericDescending;
  const bool generic = order == flex::SortGenericAscending || order == flex::SortGenericDescending;
  const int sign = down ? -1 : 1;
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    int k;
    if (a.rank != b.rank) k = a.rank < b.rank ? -1 : 1;
    else if (numeric || (generic && a.rank == 1)) k = CompareNumbers(a.number, b.number);
    else k = CompareTexts(keys[a.index * width].text, keys[b.index * width].text);
    if (k == 0 && width > 1) k = CompareLaterKeys(order, &keys[a.index * width], &keys[b.index * width], width);
    // Turning the sign leaves 0 as 0, so rows with equal keys keep their former order in
    // descending sorts too.
    return k * sign < 0;
  });
  std::vector<RowData> sorted;
  sorted.reserve(count);
  // The entries carry slot and height, so each row takes its height along and the cells stay where
  // they are. They are collected apart first, because writing straight into rows_ would overwrite
  // entries still to be read.
  for (const Entry& e : entries) sorted.push_back(rows_[size_t(r1) + e.index]);
  std::copy(sorted.begin(), sorted.end(), rows_.begin() + r1);
  changed();
}

// ---- the mouse ----

void Grid::Drag(int action) {
  bool was = dragging_;
  if (action == flex::DragBegin) dragging_ = true;
  else if (action == flex::DragCancel || action == flex::DragEnd) dragging_ = false;
  else Fail(GridError::InvalidPropertyValue, "Invalid property value");
  if (action == flex::DragBegin) selecting_ = false;
  // The notice goes out only when the state really changed, so beginning a drag twice sends one.
  if (was != dragging_) Control::propertyChanged(PropId::MousePointer);
  // Ending a drag from code drops the grid where the mouse was last.
  if (was && action == flex::DragEnd && DragDrop) {
    // A copy is called, so that a handler which assigns DragDrop anew does not replace the
    // function that is running.
    auto h = DragDrop;
    Raise([&] { h(*this, mouseX_, mouseY_); });
  }
}

void Grid::pointAt(int x, int y) {
  mouseX_ = x;
  mouseY_ = y;
  mouseRow_ = RowAt(y);
  mouseCol_ = ColAt(x);
}

void Grid::selectByPress() {
  int r = mouseRow_, c = mouseCol_;
  // A point outside the cells leaves the selection as it was.
  if (r < 0 || c < 0) return;
  int fr = FixedRows.v_, fc = FixedCols.v_, nr = Rows.v_, nc = Cols.v_;
  if (r >= fr && c >= fc) {
    Row.v_ = RowSel.v_ = r;
    Col.v_ = ColSel.v_ = c;
    selecting_ = true;
  } else if (r < fr && c >= fc && nr > fr) {
    // A title: its whole column.
    Row.v_ = fr;
    RowSel.v_ = nr - 1;
    Col.v_ = ColSel.v_ = c;
  } else if (c < fc && r >= fr && nc > fc) {
    // A row's fixed cell selects the whole row. As with a title, selecting_ is not set, so moving
    // the mouse on does not stretch the selection.
    Row.v_ = RowSel.v_ = r;
    Col.v_ = fc;
    ColSel.v_ = nc - 1;
  } else {
    // The corner where fixed rows and columns meet selects nothing and causes no repaint.
    return;
  }
  changed();
}

void Grid::Press(int button, int shift, int x, int y) {
  pointAt(x, y);
  if (dragging_) return;
  // The selection moves before MouseDown is raised, so the handler already finds the pressed cell
  // as the current one.
  if (button == LeftButton) selectByPress();
  if (MouseDown) {
    MouseHandler h = MouseDown;
    Raise([&] { h(button, shift, x, y); });
  }
}

void Grid::MoveMouse(int button, int shift, int x, int y) {
  pointAt(x, y);
  if (dragging_) return;  // a drag in progress: the drop will tell
  // Only the far corner of the selection follows the mouse, while Row and Col stay as its anchor.
  // Comparing with the last corner avoids a repaint for each small move within one cell.
  if (selecting_ && (button & LeftButton) && mouseRow_ >= FixedRows.v_ && mouseCol_ >= FixedCols.v_ &&
      (mouseRow_ != RowSel.v_ || mouseCol_ != ColSel.v_)) {
    RowSel.v_ = mouseRow_;
    ColSel.v_ = mouseCol_;
    changed();
  }
  if (MouseMove) {
    MouseHandler h = MouseMove;
    Raise([&] { h(button, shift, x, y); });
  }
}

void Grid::Release(int button, int shift, int x, int y, bool inside) {
  pointAt(x, y);
  selecting_ = false;
  if (dragging_) {
    // The drag is over before the drop is raised, so a handler can begin a new one. The release
    // that ends a drag raises neither MouseUp nor Click.
    dragging_ = false;
    Control::propertyChanged(PropId::MousePointer);
    if (inside && DragDrop) {
      auto h = DragDrop;
      Raise([&] { h(*this, x, y); });
    }
    return;
  }
  // Read and cleared before the handlers run, so that the release after a double click brings
  // MouseUp but no second Click.
  bool afterDouble = dblPending_;
  dblPending_ = false;
  if (MouseUp) {
    MouseHandler h = MouseUp;
    Raise([&] { h(button, shift, x, y); });
  }
  if (button == LeftButton && inside && !afterDouble) Raise(Click);
}

void Grid::DoubleClick(int, int x, int y) {
  pointAt(x, y);
  if (dragging_) return;
  selectByPress();
  dblPending_ = true;
  Raise(DblClick);
}

// Goes through the same path as the mouse, so the cell has to be in view: for one scrolled off,
// the point leads to another cell or to none.
void Grid::ClickCell(int row, int col) {
  auto [x, y] = CellPoint(row, col);
  Press(LeftButton, 0, x, y);
  Release(LeftButton, 0, x, y);
}

// Raises the events in the order MouseDown, MouseUp, Click, DblClick, MouseUp, as long as no
// handler starts a drag.
void Grid::DblClickCell(int row, int col) {
  auto [x, y] = CellPoint(row, col);
  Press(LeftButton, 0, x, y);
  Release(LeftButton, 0, x, y);
  DoubleClick(0, x, y);
  Release(LeftButton, 0, x, y);
}

}  // namespace ui
