// The grid control: a table of text cells with fixed (title) rows and columns at the top and
// left, per-cell fonts, colours, alignments and text styles, column widths and row heights,
// sorting, column moving, a redraw switch and a manual drag with a drop event.
//
// Measures are twips, colours red-green-blue values, as everywhere in the model. Rows and
// columns count from 0; the fixed ones come first.
//
// Like the outside control it stands for, the grid refuses what it cannot do: an index past
// its rows or columns, a row or column count below zero, an unknown sort order. It throws a
// GridError carrying the control's error number; the program decides whether a step that
// fails is skipped.
//
// Setting a property that does something (Rows, Row, Sort, ...) always does it, also when
// the value does not change: setting Row again makes the selection that one row again, and
// setting Sort again sorts again.
//
// While Redraw is off the grid changes without repainting; switching it on paints once.
// paints() counts the repaints asked of the backend, so tests can see how often it painted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/Ui.h"

namespace ui {

struct GridError : std::runtime_error {
  static constexpr int InvalidPropertyValue = 380;
  static constexpr int SubscriptOutOfRange = 381;
  static constexpr int InvalidRowValue = 30009;
  static constexpr int InvalidColValue = 30010;
  GridError(int number, const std::string& message) : std::runtime_error(message), number(number) {}
  int number;
};

// The grid's numbered settings.
namespace flex {
// Alignments of a cell's text (column, cell): horizontal and vertical; General puts text at
// the left and numbers at the right, both centred vertically.
constexpr int AlignLeftTop = 0, AlignLeftCenter = 1, AlignLeftBottom = 2;
constexpr int AlignCenterTop = 3, AlignCenterCenter = 4, AlignCenterBottom = 5;
constexpr int AlignRightTop = 6, AlignRightCenter = 7, AlignRightBottom = 8;
constexpr int AlignGeneral = 9;
// Text styles of a cell.
constexpr int TextFlat = 0, TextRaised = 1, TextInset = 2, TextRaisedLight = 3, TextInsetLight = 4;
// Grid lines.
constexpr int GridNone = 0, GridFlat = 1, GridInset = 2, GridRaised = 3;
// Sort orders. Generic: empty texts first, then the texts that are numbers ("-1,200.50",
// "$3") by value, then the other texts without regard to case. Numeric: every text read as a number (0 when it is none). String: texts,
// without or with regard to case. Custom sorting is not offered: it leaves the rows as they are.
constexpr int SortNone = 0, SortGenericAscending = 1, SortGenericDescending = 2;
constexpr int SortNumericAscending = 3, SortNumericDescending = 4;
constexpr int SortStringNoCaseAscending = 5, SortStringNoCaseDescending = 6;
constexpr int SortStringAscending = 7, SortStringDescending = 8, SortCustom = 9;
// Drag actions.
constexpr int DragCancel = 0, DragBegin = 1, DragEnd = 2;
}  // namespace flex

class Grid;

// A property of the grid: reads like its value; setting it checks the value and acts (a
// property without a setter of its own only repaints).
template <class T>
class GridProp {
 public:
  using Setter = void (Grid::*)(T);
  GridProp(Grid* g, Setter set, T init) : v_(init), g_(g), set_(set) {}
  GridProp(const GridProp&) = delete;
  GridProp& operator=(const GridProp& o) { return *this = o.v_; }
  GridProp& operator=(T v);
  operator T() const { return v_; }
  T get() const { return v_; }

 private:
  friend class Grid;
  T v_;
  Grid* g_;
  Setter set_;
};

// One entry of an indexed property (ColWidth(c), TextMatrix(r, c)): reads like its value; an
// assignment sets it.
template <class T>
class GridItem {
 public:
  using Getter = T (Grid::*)(int, int) const;
  using Setter = void (Grid::*)(int, int, const T&);
  GridItem(Grid& g, int a, int b, Getter get, Setter set) : g_(g), a_(a), b_(b), get_(get), set_(set) {}
  GridItem& operator=(const T& v);
  GridItem& operator=(const GridItem& o) { return *this = o.get(); }
  operator T() const { return get(); }
  T get() const;
  bool operator==(const T& o) const { return get() == o; }

 private:
  Grid& g_;
  int a_, b_;
  Getter get_;
  Setter set_;
};

// A property of the current cell (Row, Col): reads and sets that cell's format.
enum class CellField { FontBold, FontUnderline, ForeColor, BackColor, Alignment, TextStyle, FontWidth };
template <class T>
class CellProp {
 public:
  CellProp(Grid* g, CellField f) : g_(g), f_(f) {}
  CellProp(const CellProp&) = delete;
  CellProp& operator=(const CellProp& o) { return *this = T(o); }
  CellProp& operator=(T v);
  operator T() const;
  T get() const { return T(*this); }

 private:
  Grid* g_;
  CellField f_;
};

// The text of the current cell.
class CellTextProp {
 public:
  explicit CellTextProp(Grid* g) : g_(g) {}
  CellTextProp(const CellTextProp&) = delete;
  CellTextProp& operator=(const CellTextProp& o) { return *this = o.get(); }
  CellTextProp& operator=(const std::string& v);
  operator std::string() const { return get(); }
  std::string get() const;

 private:
  Grid* g_;
};

// A cell's own format. Unset colours and alignment follow the grid's and the column's.
struct CellFormat {
  bool bold = false, underline = false;
  std::optional<Color> foreColor, backColor;
  int alignment = -1;  // -1: the column's
  int textStyle = flex::TextFlat;
  int fontWidth = 0;   // 0: the font's own
  bool operator==(const CellFormat&) const = default;
};

class Grid : public Control {
 public:
  static constexpr int DefaultColWidth = 960;
  static constexpr int DefaultRowHeight = 240;

  Grid(Container* p, std::string name, int index = -1);

  // ---- shape ----
  GridProp<int> Rows{this, &Grid::setRows, 2};
  GridProp<int> Cols{this, &Grid::setCols, 2};
  GridProp<int> FixedRows{this, &Grid::setFixedRows, 1};
  GridProp<int> FixedCols{this, &Grid::setFixedCols, 1};

  // ---- the current cell and the selection ----
  // Setting Row (Col) makes the selection end in that row (column) too.
  GridProp<int> Row{this, &Grid::setRow, 1};
  GridProp<int> Col{this, &Grid::setCol, 1};
  GridProp<int> RowSel{this, &Grid::setRowSel, 1};
  GridProp<int> ColSel{this, &Grid::setColSel, 1};
  // The first row and column shown after the fixed ones.
  GridProp<int> TopRow{this, &Grid::setTopRow, 1};
  GridProp<int> LeftCol{this, &Grid::setLeftCol, 1};

  // ---- looks ----
  // BackColor, ForeColor and the font (FontProp) are the control's; these are the grid's own.
  GridProp<int> GridLines{this, &Grid::setGridLines, flex::GridFlat};          // the other cells
  GridProp<int> GridLinesFixed{this, &Grid::setGridLinesFixed, flex::GridInset};
  GridProp<Color> BackColorFixed{this, nullptr, SystemButtonFace};
  GridProp<Color> ForeColorFixed{this, nullptr, SystemWindowText};
  GridProp<Color> BackColorBkg{this, nullptr, RGB(128, 128, 128)};   // beyond the cells
  GridProp<Color> BackColorSel{this, nullptr, RGB(0, 0, 128)};
  GridProp<Color> ForeColorSel{this, nullptr, White};
  GridProp<Color> GridColor{this, nullptr, RGB(192, 192, 192)};
  GridProp<bool> Redraw{this, &Grid::setRedraw, true};

  // ---- cells ----
  GridItem<std::string> TextMatrix(int row, int col) {
    return {*this, row, col, &Grid::textAt, &Grid::setTextAt};
  }
  std::string TextMatrix(int row, int col) const { return textAt(row, col); }
  // The cells numbered row by row: index = Cols * row + col.
  GridItem<std::string> TextArray(int index) { return {*this, index, 0, &Grid::textAtIndex, &Grid::setTextAtIndex}; }
  std::string TextArray(int index) const { return textAtIndex(index, 0); }
  CellTextProp Text{this};

  // Of the current cell (Row, Col).
  CellProp<bool> CellFontBold{this, CellField::FontBold};
  CellProp<bool> CellFontUnderline{this, CellField::FontUnderline};
  CellProp<Color> CellForeColor{this, CellField::ForeColor};
  CellProp<Color> CellBackColor{this, CellField::BackColor};
  CellProp<int> CellAlignment{this, CellField::Alignment};
  CellProp<int> CellTextStyle{this, CellField::TextStyle};
  CellProp<int> CellFontWidth{this, CellField::FontWidth};

  // ---- columns and rows ----
  // Widths and heights in twips; -1 sets the default back, 0 hides.
  GridItem<int> ColWidth(int col) { return {*this, col, 0, &Grid::colWidthAt, &Grid::setColWidthAt}; }
  int ColWidth(int col) const { return colWidthAt(col, 0); }
  GridItem<int> RowHeight(int row) { return {*this, row, 0, &Grid::rowHeightAt, &Grid::setRowHeightAt}; }
  int RowHeight(int row) const { return rowHeightAt(row, 0); }
  // The heights of all rows added up, kept as rows come, go and change.
  long long RowsHeight() const { return rowsHeight_; }
  GridItem<int> ColAlignment(int col) { return {*this, col, 0, &Grid::colAlignmentAt, &Grid::setColAlignmentAt}; }
  int ColAlignment(int col) const { return colAlignmentAt(col, 0); }
  // Setting it moves the column (texts, formats, width, alignment) to that position; the
  // columns between shift over by one. Read, it is the column's own position.
  GridItem<int> ColPosition(int col) { return {*this, col, 0, &Grid::colPositionAt, &Grid::setColPositionAt}; }

  // Left edge of a column and top edge of a row, in twips from the grid's top-left corner, as
  // the grid is scrolled now.
  int ColPos(int col) const;
  int RowPos(int row) const;
  // The row and column at a place in the grid; -1 past the last one.
  int RowAt(int y) const;
  int ColAt(int x) const;
  // The middle of a cell (where a test points to press it).
  std::pair<int, int> CellPoint(int row, int col) const;

  // ---- methods ----
  // A new row (at the end, or before row `at`) with tab-separated texts from column 0;
  // texts beyond the last column are left out.
  void AddItem(const std::string& item, std::optional<int> at = std::nullopt);
  void RemoveItem(int row);
  // Every cell's text and format; the rows, columns, widths and heights stay.
  void Clear();
  // Sorts whole rows (texts, formats, heights) by the columns from Col to ColSel, the first
  // one first. The rows from Row to RowSel are sorted; when the selection is one row, all
  // rows below the fixed ones. Equal rows keep their order.
  GridProp<int> Sort{this, &Grid::setSort, flex::SortNone};

  // ---- the mouse ----
  // The cell under the mouse at its last event (-1 outside the cells).
  int MouseRow() const { return mouseRow_; }
  int MouseCol() const { return mouseCol_; }
  // A manual drag of the grid: begun by the program (usually from MouseMove); the release
  // of the button then is a drop instead of a MouseUp and a Click: over the grid it raises
  // DragDrop with the grid as the source. DragEnd from the program drops it where the mouse
  // was last; DragCancel drops nothing.
  void Drag(int action = flex::DragBegin);
  bool dragging() const { return dragging_; }
  std::function<void(Control& source, int x, int y)> DragDrop;

  // What the user does, from the backend or a test (x, y in twips in the grid). A left
  // press on a cell makes it current; on a fixed row it selects that column, on a fixed
  // column that row. Then MouseDown. Moving with the left button held after a press on a
  // cell extends the selection; MouseMove. A release: MouseUp, then Click for the left
  // button over the grid (not after a double click's second press). A double click's second
  // press: the cell again, then DblClick.
  void Press(int button, int shift, int x, int y);
  void MoveMouse(int button, int shift, int x, int y);
  void Release(int button, int shift, int x, int y, bool inside = true);
  void DoubleClick(int shift, int x, int y);
  // The whole of a click (press and release) and of a double click on a cell.
  void ClickCell(int row, int col);
  void DblClickCell(int row, int col);

  // ---- for drawing and tests ----
  const CellFormat& cellFormat(int row, int col) const;
  // The colours and alignment a cell shows with.
  Color shownForeColor(int row, int col) const;
  Color shownBackColor(int row, int col) const;
  int shownAlignment(int row, int col) const;
  bool isFixed(int row, int col) const { return row < FixedRows || col < FixedCols; }
  bool inSelection(int row, int col) const;
  int paints() const { return paints_; }
  // Scrolls without telling the program (the backend's scroll bars).
  void scrollTo(int topRow, int leftCol);
  void propertyChanged(PropId id) override;

 private:
  template <class T>
  friend class GridProp;
  template <class T>
  friend class GridItem;
  template <class T>
  friend class CellProp;
  friend class CellTextProp;

  // The cells live in one store for the whole grid: each row owns a slot of Cols cells, and
  // every text lies in one buffer. A row is then two numbers, so sorting moves little, and
  // filling and emptying a grid of many rows costs no allocation per row or cell. Texts and
  // slots given up stay in the store as dead room until it outweighs what is alive; then
  // the store is packed again in row order (keeping its capacity for the next filling).
  struct Cell {
    size_t from = 0, size = 0;  // the text in chars_
    CellFormat format;
  };
  struct RowData {
    size_t slot = 0;
    int height = -1;
  };
  struct ColData {
    int width = -1;
    int alignment = flex::AlignGeneral;
  };

  void setRows(int n);
  void setCols(int n);
  void setFixedRows(int n);
  void setFixedCols(int n);
  void setRow(int r);
  void setCol(int c);
  void setRowSel(int r);
  void setColSel(int c);
  void setTopRow(int r);
  void setLeftCol(int c);
  void setGridLines(int v);
  void setGridLinesFixed(int v);
  void setRedraw(bool on);
  void setSort(int order);

  std::string textAt(int r, int c) const;
  void setTextAt(int r, int c, const std::string& t);
  std::string textAtIndex(int i, int) const;
  void setTextAtIndex(int i, int, const std::string& t);
  int colWidthAt(int c, int) const;
  void setColWidthAt(int c, int, const int& w);
  int rowHeightAt(int r, int) const;
  void setRowHeightAt(int r, int, const int& h);
  int colAlignmentAt(int c, int) const;
  void setColAlignmentAt(int c, int, const int& a);
  int colPositionAt(int c, int) const;
  void setColPositionAt(int c, int, const int& to);

  long long cellValue(CellField f) const;
  void setCellValue(CellField f, long long v);

  void checkRow(int r) const;
  void checkCol(int c) const;
  Cell& cell(int r, int c);
  const Cell& cell(int r, int c) const;
  // The cells of a row's slot (Cols of them).
  Cell* slotCells(const RowData& row) { return cells_.data() + row.slot * cols_.size(); }
  const Cell* slotCells(const RowData& row) const { return cells_.data() + row.slot * cols_.size(); }
  std::string_view textOf(const Cell& c) const { return std::string_view(chars_).substr(c.from, c.size); }
  void putText(Cell& c, std::string_view t);
  // A new row of empty cells in a slot of its own.
  RowData newRow();
  void dropRow(const RowData& row);
  void packIfWasteful();
  void pack(size_t cols);
  void keepCurrentInside();
  void selectByPress();
  void pointAt(int x, int y);
  void changed();

  std::vector<RowData> rows_;
  std::vector<ColData> cols_;
  std::vector<Cell> cells_;  // slot by slot
  std::string chars_;
  size_t slots_ = 0;         // slots in cells_, those of the rows and dead ones
  size_t deadChars_ = 0;     // room in chars_ that no cell's text holds
  long long rowsHeight_ = 0;
  int mouseRow_ = -1, mouseCol_ = -1;
  int mouseX_ = 0, mouseY_ = 0;
  bool dragging_ = false;
  bool selecting_ = false;
  bool dblPending_ = false;
  bool dirty_ = false;
  int paints_ = 0;
};

// ---- templates ----

template <class T>
GridProp<T>& GridProp<T>::operator=(T v) {
  if (set_) {
    (g_->*set_)(v);
  } else {
    v_ = v;
    g_->changed();
  }
  return *this;
}

template <class T>
GridItem<T>& GridItem<T>::operator=(const T& v) {
  (g_.*set_)(a_, b_, v);
  return *this;
}

template <class T>
T GridItem<T>::get() const {
  return (g_.*get_)(a_, b_);
}

template <class T>
CellProp<T>& CellProp<T>::operator=(T v) {
  g_->setCellValue(f_, static_cast<long long>(v));
  return *this;
}

template <class T>
CellProp<T>::operator T() const {
  return static_cast<T>(g_->cellValue(f_));
}

}  // namespace ui
