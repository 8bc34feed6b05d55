/*
 * Draws a Grid control and turns mouse, wheel and keyboard input into calls on it. The widget
 * holds no cells: it looks its Grid up for each draw or event and measures a fresh Layout, which
 * says where the cells and bars lie and how far the grid may scroll. The Grid works in twips and
 * FLTK in pixels, so sizes go through Px on the way out and mouse positions through twipsX and
 * twipsY on the way in. Scrolling goes through scroll, which clamps TopRow and LeftCol to the
 * Layout's limits. Between events the widget keeps just the state of the running mouse press.
 */
#include "platform/ui/fltk/FltkGrid.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/fltk/FltkDraw.h"
#include "platform/ui/fltk/FltkSupport.h"
#include "platform/ui/fltk/FltkWidgets.h"

namespace ui::fltk {

namespace {

constexpr int Border = 2;      // the grid's sunken frame
constexpr int BarSize = 16;    // the scroll bars' thickness
// The shortest thumb in pixels, so that it can still be taken hold of when the grid has thousands
// of rows.
constexpr int MinThumb = 12;
constexpr int TextPad = 3;     // room between a cell's edge and its text
constexpr int WheelRows = 3;

// Decides whether text under the general alignment goes to the right. One digit is needed and the
// rest may be signs, separators, blanks, $ or %: "-1,250.00 $" and "1-800" pass, while "-", "1e5",
// "3/4" and an empty text don't.
bool LooksNumeric(const std::string& s) {
  bool digit = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') digit = true;
    else if (!(c == '.' || c == ',' || c == '-' || c == '+' || c == ' ' || c == '$' || c == '%')) return false;
  }
  return digit;
}

// The lines of a cell's text: a line ends at CR LF, at a lone LF and at a lone CR; a tab
// shows as a blank.
std::vector<std::string> CellLines(const std::string& s) {
  // Starts with one empty line, so the result is never empty and callers can multiply by its size;
  // "a\r\n\r\nb" gives three lines, the middle one empty.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      // Steps over the LF of a CR LF pair, which would otherwise count as a second break.
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c == '\t' ? ' ' : c;
    }
  }
  // Line breaks at the end start no line that is seen.
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  for (std::string& line : lines) line = Drawable(line);
  return lines;
}

// A clip for the life of the object.
struct Clip {
  // FLTK keeps clips on a stack, so each push needs its pop. Popping in the destructor keeps the
  // stack balanced even when a GridError leaves drawAll halfway.
  Clip(int x, int y, int w, int h) { fl_push_clip(x, y, w, h); }
  ~Clip() { fl_pop_clip(); }
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;
};

class GridWidget : public Fl_Widget {
 public:
  GridWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  int handle(int e) override;
  void draw() override;

 private:
  // Where things are, in pixels, for the grid as it is now.
  struct Layout {
    int cx = 0, cy = 0, cw = 0, ch = 0;  // the cells' area
    bool vbar = false, hbar = false;
    int fixedH = 0, fixedW = 0;          // the fixed rows' height and fixed columns' width
    int maxTop = 0, maxLeft = 0;         // the last useful TopRow and LeftCol
  };
  // Null when the widget has no control or one that isn't a Grid; draw and handle test for it
  // before anything else.
  Grid* grid() const { return dynamic_cast<Grid*>(ControlOf(this)); }
  Layout layout(const Grid& g) const;
  // The grid's size as far as its window shows it: a grid that runs past the window's right
  // or bottom edge, or under a bar across its whole width (a status bar along the bottom),
  // has its cells, bars and frame where they are seen, so every cell can be scrolled into
  // sight.
  void shownRoom(int& W, int& H) const {
    const Fl_Window* win = window();
    if (!win) return;
    // x() and y() count from the window's corner, so the difference is the room left up to its
    // edge; it is held at 0 for a grid lying wholly outside.
    W = std::max(0, std::min(W, win->w() - x()));
    H = std::max(0, std::min(H, win->h() - y()));
    const Fl_Group* parent = this->parent();
    for (int i = 0; parent && i < parent->children(); ++i) {
      const Fl_Widget* o = parent->child(i);
      // Only visible groups can cut the grid short; a plain widget lying over it doesn't.
      if (o == this || !o->visible() || !const_cast<Fl_Widget*>(o)->as_group()) continue;
      bool across = o->x() <= x() && o->x() + o->w() >= x() + W;
      // Each cut lowers H for the next test, so the highest bar wins. A grid at y 100 with height
      // 300 and a bar at y 350 keeps 250 pixels. A bar starting at or above the grid's own top is
      // left out.
      if (across && o->y() > y() && o->y() < y() + H) H = o->y() - y();
    }
  }
  void drawAll(Grid& g);
  void drawCell(const Grid& g, int r, int c, int X, int Y, int W, int H, bool single);
  void drawBars(const Grid& g, const Layout& L);
  // The thumb of a bar: where it starts along the track and how long it is.
  static void Thumb(int track, int first, int last, int pos, int visible, int total, int& at, int& len);
  int twipsX() const;
  int twipsY() const;
  void scroll(Grid& g, int top, int left);
  void keepVisible(Grid& g, int row, int col);

  int barDrag_ = 0;        // 1 the vertical thumb, 2 the horizontal one
  int barGrab_ = 0;        // where on the thumb it was taken
  bool inCells_ = false;   // the press went to the cells
};

// Works out the room anew on each call, from the current row and column sizes. It changes nothing
// in the grid, so it can be called at any point of a draw or an event.
GridWidget::Layout GridWidget::layout(const Grid& g) const {
  Layout L;
  L.cx = x() + Border;
  L.cy = y() + Border;
  int shownW = w(), shownH = h();
  shownRoom(shownW, shownH);
  int fullW = std::max(0, shownW - 2 * Border), fullH = std::max(0, shownH - 2 * Border);
  int rows = g.Rows, cols = g.Cols, fr = std::min<int>(g.FixedRows, rows), fc = std::min<int>(g.FixedCols, cols);
  long long totalH = g.RowsHeight(), totalW = 0, fixedH = 0, fixedW = 0;
  for (int r = 0; r < fr; ++r) fixedH += g.RowHeight(r);
  for (int c = 0; c < cols; ++c) {
    totalW += g.ColWidth(c);
    if (c < fc) fixedW += g.ColWidth(c);
  }
  // The totals are added up in 64 bits and capped before the conversion, so a huge grid can't
  // overflow int.
  int pxH = Px(int(std::min<long long>(totalH, 1 << 30))), pxW = Px(int(std::min<long long>(totalW, 1 << 30)));
  L.vbar = pxH > fullH;
  L.hbar = pxW > fullW - (L.vbar ? BarSize : 0);
  // A bar takes room from the other direction and may make the second bar necessary. With 300 by
  // 200 pixels of room and cells of 310 by 190, the horizontal bar leaves 184 in height, so the
  // vertical one is needed too.
  if (!L.vbar && L.hbar) L.vbar = pxH > fullH - BarSize;
  L.cw = std::max(0, fullW - (L.vbar ? BarSize : 0));
  L.ch = std::max(0, fullH - (L.hbar ? BarSize : 0));
  L.fixedH = Px(int(fixedH));
  L.fixedW = Px(int(fixedW));
  // The last TopRow that still fills the room: the rows from it to the end just fit.
  int room = (L.ch - L.fixedH) * TwipsPerPixel;
  // Starting at the last row keeps it reachable even when it is taller than the room. With room
  // for 1000 twips, ten rows of 240 and one fixed, rows 9 to 6 take 960 and row 5 would make 1200,
  // so maxTop is 6.
  L.maxTop = std::max(fr, rows - 1);
  for (int r = rows - 1, used = 0; r >= fr; --r) {
    used += g.RowHeight(r);
    if (used > room) break;
    L.maxTop = r;
  }
  room = (L.cw - L.fixedW) * TwipsPerPixel;
  L.maxLeft = std::max(fc, cols - 1);
  for (int c = cols - 1, used = 0; c >= fc; --c) {
    used += g.ColWidth(c);
    if (used > room) break;
    L.maxLeft = c;
  }
  return L;
}

void GridWidget::Thumb(int track, int first, int last, int pos, int visible, int total, int& at, int& len) {
  // At least 1, as it is divided by below even when there is nowhere to scroll.
  int span = std::max(1, last - first);
  // The length is the visible share of the track: 5 of 20 rows on a track of 200 pixels give 50.
  // The product is made in 64 bits so that it can't overflow.
  len = total > 0 ? std::max(MinThumb, int((long long)track * std::max(1, visible) / total)) : track;
  len = std::min(len, track);
  // The thumb travels over what it leaves free of the track. With length 50 on 200, first 1 and
  // last 16, position 16 puts it at 150, flush with the end.
  at = last > first ? int((long long)(track - len) * (pos - first) / span) : 0;
}

// Mouse positions count from the corner of the cells' area, inside the frame, in twips.
// Scrolled-off columns are not added here.
int GridWidget::twipsX() const { return (Fl::event_x() - x() - Border) * TwipsPerPixel; }
int GridWidget::twipsY() const { return (Fl::event_y() - y() - Border) * TwipsPerPixel; }

void GridWidget::scroll(Grid& g, int top, int left) {
  Layout L = layout(g);
  int fr = g.FixedRows, fc = g.FixedCols;
  // The lower bound goes through min because std::clamp needs its bounds in order, and FixedRows
  // can be larger than the number of rows that layout counted.
  top = std::clamp(top, std::min(fr, L.maxTop), L.maxTop);
  left = std::clamp(left, std::min(fc, L.maxLeft), L.maxLeft);
  // Nothing is redrawn when the clamped position is the current one, as when the wheel turns on at
  // the end of the grid.
  if (top == g.TopRow && left == g.LeftCol) return;
  g.scrollTo(top, left);
  redraw();
}

// Scrolls just far enough to show a cell. Fixed rows and columns are left out, since they are
// drawn at any scroll position.
void GridWidget::keepVisible(Grid& g, int row, int col) {
  Layout L = layout(g);
  int top = g.TopRow, left = g.LeftCol;
  if (row >= g.FixedRows) {
    if (row < top) top = row;
    // Down until the row's bottom edge is inside.
    while (top < row && g.RowPos(row) + g.RowHeight(row) > (L.ch) * TwipsPerPixel) {
      g.scrollTo(++top, left);
    }
  }
  if (col >= g.FixedCols) {
    if (col < left) left = col;
    while (left < col && g.ColPos(col) + g.ColWidth(col) > (L.cw) * TwipsPerPixel) {
      g.scrollTo(top, ++left);
    }
  }
  // The final call brings the position within the limits, so the last rows show a full page.
  scroll(g, top, left);
}

void GridWidget::drawCell(const Grid& g, int r, int c, int X, int Y, int W, int H, bool single) {
  if (W <= 0 || H <= 0) return;
  bool fixed = g.isFixed(r, c);
  const CellFormat& f = g.cellFormat(r, c);
  Color bg = g.shownBackColor(r, c), fg = g.shownForeColor(r, c);
  bool current = r == g.Row && c == g.Col;
  // The current cell keeps its own colours inside a selection, which makes it stand out, and a
  // selection of one cell isn't coloured at all.
  if (!fixed && !single && g.inSelection(r, c) && !current) {
    bg = g.BackColorSel;
    fg = g.ForeColorSel;
  }
  fl_rectf(X, Y, W, H, ToFl(bg));

  // Lines at the right and bottom edges (raised and inset cells get all four).
  int lines = fixed ? g.GridLinesFixed.get() : g.GridLines.get();
  Fl_Color light = FL_WHITE, dark = fl_rgb_color(128, 128, 128);
  switch (lines) {
    case flex::GridFlat:
      fl_color(ToFl(fixed ? Color(RGB(128, 128, 128)) : g.GridColor.get()));
      fl_xyline(X, Y + H - 1, X + W - 1);
      fl_yxline(X + W - 1, Y, Y + H - 1);
      break;
    case flex::GridInset:
    case flex::GridRaised: {
      // The fixed cells stand out as headings; the others look pressed in or raised.
      bool raised = fixed || lines == flex::GridRaised;
      fl_color(raised ? light : dark);
      fl_xyline(X, Y, X + W - 1);
      fl_yxline(X, Y, Y + H - 1);
      fl_color(raised ? dark : light);
      fl_xyline(X, Y + H - 1, X + W - 1);
      fl_yxline(X + W - 1, Y, Y + H - 1);
      break;
    }
    default:
      break;
  }

  const std::string& text = g.TextMatrix(r, c);
  if (!text.empty()) {
    Font font = g.FontProp;
    // A cell can add bold or underline to the grid's font, but not take them away.
    font.bold = font.bold || f.bold;
    font.underline = font.underline || f.underline;
    // The font must be set before the lines are measured: fl_height, fl_descent and fl_width
    // answer for the current font.
    UseFont(font);
    std::vector<std::string> lines = CellLines(text);
    int align = g.shownAlignment(r, c);
    if (align == flex::AlignGeneral) align = LooksNumeric(text) ? flex::AlignRightCenter : flex::AlignLeftCenter;
    // The alignment counts down each column of positions in turn: 7 gives hpos 2 and vpos 1, right
    // and centred.
    int hpos = align / 3, vpos = align % 3;  // 0 left/top, 1 centre, 2 right/bottom
    // The lines stand as one block, placed in the cell as one line would be.
    int fh = fl_height(), descent = fl_descent(), block = fh * int(lines.size());
    // The baseline of the first line. With H 40, line height 16, descent 4 and two lines, centring
    // puts the baselines at 16 and 32 below Y; at the bottom they are at 18 and 34, leaving 2
    // pixels under the last line.
    int first = vpos == 0 ? Y + fh - descent + 1 : vpos == 1 ? Y + (H - block) / 2 + fh - descent : Y + H - descent - 2 - (block - fh);
    Clip clip(X + 1, Y, std::max(0, W - 2), H);
    for (size_t k = 0; k < lines.size(); ++k) {
      const std::string& line = lines[k];
      int base = first + fh * int(k);
      // Lines wholly above or below the cell are passed over, so a long text in a low row costs
      // little.
      if (line.empty() || base - fh > Y + H || base + descent < Y) continue;
      int tw = int(fl_width(line.c_str()) + 0.5);
      int tx = hpos == 0 ? X + TextPad : hpos == 1 ? X + (W - tw) / 2 : X + W - TextPad - tw;
      auto put = [&](Fl_Color col, int dx, int dy) {
        fl_color(col);
        fl_draw(line.c_str(), tx + dx, base + dy);
      };
      switch (f.textStyle) {
        case flex::TextRaised: put(light, -1, -1); put(dark, 1, 1); break;
        case flex::TextInset: put(dark, -1, -1); put(light, 1, 1); break;
        case flex::TextRaisedLight: put(light, -1, -1); break;
        case flex::TextInsetLight: put(light, 1, 1); break;
        default: break;
      }
      // The text itself comes last, over the light and dark copies that are shifted by a pixel to
      // give the relief.
      put(ToFl(fg), 0, 0);
      // FLTK's fonts have no underline, so it is drawn as a line below the baseline.
      if (font.underline) fl_xyline(tx, base + 1, tx + tw);
    }
  }

  if (current && !fixed) {
    fl_color(FL_BLACK);
    // The line style is set after the colour, as FLTK requires on Windows, and put back
    // afterwards, since it would hold for all later drawing.
    fl_line_style(FL_DOT);
    fl_rect(X + 1, Y + 1, std::max(0, W - 3), std::max(0, H - 3));
    fl_line_style(0);
  }
}

void GridWidget::drawBars(const Grid& g, const Layout& L) {
  Fl_Color track = fl_rgb_color(200, 200, 200);
  int rows = g.Rows, cols = g.Cols;
  if (L.vbar) {
    int bx = L.cx + L.cw, by = L.cy, bh = L.ch;
    fl_rectf(bx, by, BarSize, bh, track);
    int at, len;
    int fr = g.FixedRows;
    // Counts the rows that fit whole below the fixed ones. A row too tall for the room leaves 0,
    // which Thumb takes as 1.
    int visible = 0;
    for (int r = g.TopRow, used = 0; r < rows; ++r) {
      used += g.RowHeight(r);
      if (used > (L.ch - L.fixedH) * TwipsPerPixel) break;
      ++visible;
    }
    Thumb(bh, fr, L.maxTop, g.TopRow, visible, std::max(1, rows - fr), at, len);
    fl_draw_box(FL_UP_BOX, bx, by + at, BarSize, len, FL_BACKGROUND_COLOR);
  }
  if (L.hbar) {
    int bx = L.cx, by = L.cy + L.ch, bw = L.cw;
    fl_rectf(bx, by, bw, BarSize, track);
    int at, len;
    int fc = g.FixedCols;
    int visible = 0;
    for (int c = g.LeftCol, used = 0; c < cols; ++c) {
      used += g.ColWidth(c);
      if (used > (L.cw - L.fixedW) * TwipsPerPixel) break;
      ++visible;
    }
    Thumb(bw, fc, L.maxLeft, g.LeftCol, visible, std::max(1, cols - fc), at, len);
    fl_draw_box(FL_UP_BOX, bx + at, by, len, BarSize, FL_BACKGROUND_COLOR);
  }
  // The corner where the bars meet belongs to neither and would otherwise keep old pixels.
  if (L.vbar && L.hbar) fl_rectf(L.cx + L.cw, L.cy + L.ch, BarSize, BarSize, FL_BACKGROUND_COLOR);
}

void GridWidget::draw() {
  Grid* g = grid();
  if (!g) return;
  Clip clip(x(), y(), w(), h());
  try {
    drawAll(*g);
  } catch (const GridError&) {
    // A grid changed under the drawing: it is drawn again with its next change.
  }
}

void GridWidget::drawAll(Grid& gr) {
  Grid* g = &gr;
  int shownW = w(), shownH = h();
  shownRoom(shownW, shownH);
  fl_draw_box(FL_DOWN_FRAME, x(), y(), shownW, shownH, FL_BACKGROUND_COLOR);
  Layout L = layout(*g);
  // A grid that lost rows or columns while scrolled shows its last page, not empty room.
  if (g->TopRow > L.maxTop || g->LeftCol > L.maxLeft)
    g->scrollTo(std::min<int>(g->TopRow, L.maxTop), std::min<int>(g->LeftCol, L.maxLeft));
  {
  // This clip ends with the block, before drawBars, because the bars lie outside the cells' area
  // and would be cut away.
  Clip inner(L.cx, L.cy, L.cw, L.ch);
  fl_rectf(L.cx, L.cy, L.cw, L.ch, ToFl(g->BackColorBkg));

  // The rows and columns shown: the fixed ones, then from TopRow and LeftCol on, as far as
  // they are seen.
  int nr = g->Rows, nc = g->Cols, fr = g->FixedRows, fc = g->FixedCols;
  std::vector<int> cols;
  for (int c = 0; c < std::min(fc, nc); ++c) cols.push_back(c);
  // Starts no earlier than the first scrollable column, so a fixed column is not drawn twice.
  for (int c = std::max(fc, g->LeftCol.get()); c < nc; ++c) cols.push_back(c);
  const int fixedRows = std::min(fr, nr), firstScrolled = std::max(fr, g->TopRow.get());

  bool single = g->Row == g->RowSel && g->Col == g->ColSel;
  int top = 0;  // twips from the cells' top
  for (int k = 0;; ++k) {
    // With two fixed rows and TopRow 10, k runs through rows 0, 1, 10, 11 and so on. The loop ends
    // at the first row below the area, so a long grid takes no longer to draw.
    const int r = k < fixedRows ? k : firstScrolled + (k - fixedRows);
    if (r >= nr) break;
    int h = g->RowHeight(r);
    // The height is the difference of two converted edges, not a converted height, so rounding
    // leaves no gaps and doesn't add up. At 15 twips to a pixel, three rows of 250 end at exactly
    // 50 pixels.
    int Y = L.cy + Px(top), H = L.cy + Px(top + h) - Y;
    top += h;
    if (Y >= L.cy + L.ch) break;
    // A row of no height takes no room, but the rows after it still have to be drawn.
    if (H <= 0) continue;
    int left = 0;
    for (int c : cols) {
      int w = g->ColWidth(c);
      int X = L.cx + Px(left), W = L.cx + Px(left + w) - X;
      left += w;
      if (X >= L.cx + L.cw) break;
      drawCell(*g, r, c, X, Y, W, H, single);
    }
  }
  }
  drawBars(*g, L);
}

int GridWidget::handle(int e) {
  Grid* g = grid();
  if (!g) return Fl_Widget::handle(e);
  Layout L = layout(*g);
  auto inVBar = [&] {
    return L.vbar && Fl::event_inside(L.cx + L.cw, L.cy, BarSize, L.ch);
  };
  auto inHBar = [&] {
    return L.hbar && Fl::event_inside(L.cx, L.cy + L.ch, L.cw, BarSize);
  };
  switch (e) {
    // FLTK sends FL_MOVE only to a widget that has accepted FL_ENTER, hence the 1.
    case FL_ENTER:
      PointAt(this);
      g->MoveMouse(HeldButtons(), ShiftState(), twipsX(), twipsY());
      return 1;
    case FL_MOVE:
      if (!inVBar() && !inHBar()) g->MoveMouse(HeldButtons(), ShiftState(), twipsX(), twipsY());
      return 1;
    case FL_LEAVE:
      return 1;
    // Accepting the focus is what brings the keyboard events here.
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 1;
    case FL_PUSH: {
      if (Fl::focus() != this) take_focus();
      // Cleared first, so that a press on a bar sends neither moves nor a release to the grid.
      inCells_ = false;
      if (inVBar() || inHBar()) {
        bool vertical = inVBar();
        int track = vertical ? L.ch : L.cw;
        int first = vertical ? int(g->FixedRows) : int(g->FixedCols);
        int last = vertical ? L.maxTop : L.maxLeft;
        int pos = vertical ? int(g->TopRow) : int(g->LeftCol);
        int total = vertical ? g->Rows - first : g->Cols - first;
        int at, len;
        Thumb(track, first, last, pos, 1, std::max(1, total), at, len);
        int mouse = vertical ? Fl::event_y() - L.cy : Fl::event_x() - L.cx;
        if (mouse >= at && mouse < at + len) {
          barDrag_ = vertical ? 1 : 2;
          barGrab_ = mouse - at;
        } else {
          // A page up or down.
          int step = std::max(1, vertical ? (L.ch - L.fixedH) / std::max(1, Px(Grid::DefaultRowHeight)) - 1 : 1);
          // A vertical step is the number of default-height rows that fit, less one: 200 pixels of
          // room at 16 a row give 11. Sideways it is one column.
          int dir = mouse < at ? -1 : 1;
          if (vertical) scroll(*g, g->TopRow + dir * step, g->LeftCol);
          else scroll(*g, g->TopRow, g->LeftCol + dir * step);
        }
        return 1;
      }
      inCells_ = true;
      int button = PressedButton();
      if (button == LeftButton && Fl::event_clicks() > 0) g->DoubleClick(ShiftState(), twipsX(), twipsY());
      else g->Press(button, ShiftState(), twipsX(), twipsY());
      return 1;
    }
    case FL_DRAG:
      if (barDrag_) {
        bool vertical = barDrag_ == 1;
        int track = vertical ? L.ch : L.cw;
        int first = vertical ? int(g->FixedRows) : int(g->FixedCols);
        int last = vertical ? L.maxTop : L.maxLeft;
        int total = vertical ? g->Rows - first : g->Cols - first;
        int at, len;
        Thumb(track, first, last, first, 1, std::max(1, total), at, len);
        int mouse = (vertical ? Fl::event_y() - L.cy : Fl::event_x() - L.cx) - barGrab_;
        int free = std::max(1, track - len);
        // Maps the free part of the track onto the scroll range. With free 150, first 1 and last
        // 16, a mouse value of 75 gives 1 + 7 = 8; 0 gives first and 150 gives last.
        int pos = first + int((long long)std::clamp(mouse, 0, free) * (last - first) / free);
        if (vertical) scroll(*g, pos, g->LeftCol);
        else scroll(*g, g->TopRow, pos);
        return 1;
      }
      if (!inCells_) return 1;
      g->MoveMouse(HeldButtons(), ShiftState(), twipsX(), twipsY());
      // ControlOf is asked again before g is used, in case the control went away during MoveMouse.
      if (ControlOf(this) && g->dragging()) SetWindowPointer(window(), MousePointer(5));
      return 1;
    case FL_RELEASE: {
      if (barDrag_) {
        barDrag_ = 0;
        return 1;
      }
      if (!inCells_) return 1;
      inCells_ = false;
      // Read before Release, so that the test afterwards needs nothing more from g.
      bool wasDragging = g->dragging();
      g->Release(PressedButton(), ShiftState(), twipsX(), twipsY(), Fl::event_inside(this) != 0);
      if (wasDragging && ControlOf(this)) PointAt(this);
      return 1;
    }
    case FL_MOUSEWHEEL:
      if (Fl::event_dy()) scroll(*g, g->TopRow + Fl::event_dy() * WheelRows, g->LeftCol);
      else if (Fl::event_dx()) scroll(*g, g->TopRow, g->LeftCol + Fl::event_dx());
      return 1;
    case FL_KEYBOARD: {
      int row = g->Row, col = g->Col, fr = g->FixedRows, fc = g->FixedCols;
      int lastRow = g->Rows - 1, lastCol = g->Cols - 1;
      switch (Fl::event_key()) {
        // The keys move the current cell and never into the fixed rows or columns. Page keys go
        // ten rows whatever their height; Home and End move along the row only.
        case FL_Up: row = std::max(fr, row - 1); break;
        case FL_Down: row = std::min(lastRow, row + 1); break;
        case FL_Left: col = std::max(fc, col - 1); break;
        case FL_Right: col = std::min(lastCol, col + 1); break;
        case FL_Page_Up: row = std::max(fr, row - 10); break;
        case FL_Page_Down: row = std::min(lastRow, row + 10); break;
        case FL_Home: col = fc; break;
        case FL_End: col = lastCol; break;
        // Returning 0 leaves other keys to FLTK, which offers them elsewhere, for shortcuts among
        // others.
        default: return 0;
      }
      // Catches grids with no cell to move to: with two rows, both fixed, Up gives row 2 while
      // lastRow is 1. The key still counts as handled.
      if (row < 0 || col < 0 || row > lastRow || col > lastCol) return 1;
      // The grid may refuse the new position with a GridError; the key then has no further effect,
      // and no exception passes through FLTK's event loop.
      try {
        if (row != g->Row) g->Row = row;
        if (col != g->Col) g->Col = col;
        keepVisible(*g, row, col);
      } catch (const GridError&) {
      }
      return 1;
    }
    default:
      return Fl_Widget::handle(e);
  }
}

}  // namespace

// The new widget isn't tied to the grid here. Until ControlOf finds a Grid for it, it draws
// nothing and handles events as a plain Fl_Widget.
Fl_Widget* MakeGridWidget(Grid&, const PxRect& r) { return new GridWidget(r.x, r.y, r.w, r.h); }

}  // namespace ui::fltk
