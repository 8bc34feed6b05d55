/*
 * Carries the model's twips, colours, fonts, pictures and input state over to FLTK. Measuring and
 * drawing of text use FLTK's current font, so UseFont has to come before CurrentWidth, WrapLines
 * and DrawTextBlock, and both sides pass text through Drawable so that widths match what is drawn.
 * Pictures come from one cache by path: Lookup compares a known file's size and time at most once
 * per picture round, and the cache keeps ownership of the images it hands out.
 */
#include "platform/ui/fltk/FltkSupport.h"

#include <FL/Fl.H>
#include <FL/Fl_BMP_Image.H>
#include <FL/Fl_GIF_Image.H>
#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_XPM_Image.H>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/sys/PictureFile.h"
#include "platform/ui/fltk/FltkDraw.h"

namespace ui::fltk {

int Px(int twips) {
  // Integer division cuts towards zero, so negative values are rounded as their mirror image. With
  // 15 twips to a pixel, 23 gives 30 / 15 = 2 and -23 gives -2.
  return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel);
}

// Both edges are rounded and the size is their difference. At 15 twips to a pixel, a box at 22
// that is 22 wide runs from pixel 1 to 3 and gets 2 pixels; its width rounded alone would give 1.
// Negative sizes become 0.
PxRect PxSpan(int left, int top, int width, int height) {
  PxRect r;
  r.x = Px(left);
  r.y = Px(top);
  r.w = std::max(0, Px(left + width) - r.x);
  r.h = std::max(0, Px(top + height) - r.y);
  return r;
}

Fl_Color ToFl(Color c) {
  if (c >= SystemColorBase) {
    switch (c - SystemColorBase) {
      case 5: return FL_BACKGROUND2_COLOR;   // window
      case 8: return FL_FOREGROUND_COLOR;    // window text
      case 15: return FL_BACKGROUND_COLOR;   // button face
      case 18: return FL_FOREGROUND_COLOR;   // button text
      case 7: return FL_FOREGROUND_COLOR;    // menu text
      case 13: return FL_SELECTION_COLOR;    // highlight
      default: break;
    }
    // The rest of the system's colours, as a light desktop shows them.
    static const uint32_t kSystem[25] = {
        0xC8C8C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
        0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x3399FF, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
        0x000000, 0xC0C0C0, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1};
    uint32_t i = c - SystemColorBase;
    c = i < 25 ? kSystem[i] : 0x808080;
  }
  return fl_rgb_color(uchar(RedOf(c)), uchar(GreenOf(c)), uchar(BlueOf(c)));
}

Fl_Font FaceOf(const Font& f) {
  ScreenFace sf = ScreenFaceOf(f);
  Fl_Font face = sf.family == ScreenFace::Mono ? FL_COURIER : sf.family == ScreenFace::Serif ? FL_TIMES : FL_HELVETICA;
  // FLTK numbers the variants of a face in a row, so bold and italic can be added: FL_HELVETICA 0
  // + 1 + 2 is bold italic.
  if (sf.bold) face += FL_BOLD;
  if (sf.italic) face += FL_ITALIC;
  return face;
}

int PxSizeOf(const Font& f) { return ScreenFaceOf(f).pixels; }

void UseFont(const Font& f) { fl_font(FaceOf(f), PxSizeOf(f)); }

// ---- label types ----

namespace {

int CheckRoom(int size) { return size + 4; }

void DrawAccess(const Fl_Label* l, int x, int y, int w, int h, Fl_Align a) {
  if (!l->value) return;
  fl_font(l->font, l->size);
  fl_color(Fl_Color(l->color));
  fl_draw(l->value, x, y, w, h, a, l->image, 0);
}

void DrawLiteral(const Fl_Label* l, int x, int y, int w, int h, Fl_Align a) {
  char saved = fl_draw_shortcut;
  // fl_draw_shortcut is global to FLTK: 0 makes '&' an ordinary character, and the old value must
  // come back for the labels drawn next.
  fl_draw_shortcut = 0;
  DrawAccess(l, x, y, w, h, a);
  fl_draw_shortcut = saved;
}

void MeasureLabel(const Fl_Label* l, int& w, int& h) {
  if (!l->value) {
    w = h = 0;
    return;
  }
  fl_font(l->font, l->size);
  fl_measure(l->value, w, h, 0);
}

void DrawMenuEntry(const Fl_Label* l, int x, int y, int w, int h, Fl_Align a, bool checked) {
  int room = CheckRoom(l->size);
  if (checked) {
    fl_color(Fl_Color(l->color));
    int cx = x + 3, cy = y + h / 2;
    // Size 14 gives s = 9: the mark goes from x + 3 down 3 pixels, then up to x + 12, within the
    // room of 18.
    int s = std::max(6, l->size * 2 / 3);
    fl_line_style(FL_SOLID | FL_CAP_ROUND | FL_JOIN_ROUND, 2);
    fl_line(cx, cy, cx + s / 3, cy + s / 3, cx + s, cy - s / 2);
    fl_line_style(0);
  }
  if (!l->value) return;
  fl_font(l->font, l->size);
  fl_color(Fl_Color(l->color));
  fl_draw(l->value, x + room, y, w - room, h, a, nullptr, 0);
}

void DrawMenuPlain(const Fl_Label* l, int x, int y, int w, int h, Fl_Align a) { DrawMenuEntry(l, x, y, w, h, a, false); }
void DrawMenuChecked(const Fl_Label* l, int x, int y, int w, int h, Fl_Align a) { DrawMenuEntry(l, x, y, w, h, a, true); }

void MeasureMenuEntry(const Fl_Label* l, int& w, int& h) {
  MeasureLabel(l, w, h);
  w += CheckRoom(l->size);
}

}  // namespace

// FLTK finds a label's functions by its type number, so this has to run before a widget with one
// of these types is measured or drawn.
void RegisterLabelTypes() {
  Fl::set_labeltype(kAccessLabel, DrawAccess, MeasureLabel);
  Fl::set_labeltype(kLiteralLabel, DrawLiteral, MeasureLabel);
  Fl::set_labeltype(kMenuLabel, DrawMenuPlain, MeasureMenuEntry);
  Fl::set_labeltype(kMenuCheckedLabel, DrawMenuChecked, MeasureMenuEntry);
}

// ---- text ----

std::string Drawable(std::string_view text) {
  static constexpr std::string_view NarrowNoBreak = "\xE2\x80\xAF", NoBreak = "\xC2\xA0";
  std::string out(text);
  for (size_t at = out.find(NarrowNoBreak); at != std::string::npos; at = out.find(NarrowNoBreak, at + NoBreak.size()))
    out.replace(at, NarrowNoBreak.size(), NoBreak);
  return out;
}

double CurrentWidth(std::string_view text) {
  std::string shown = Drawable(text);
  return fl_width(shown.data(), int(shown.size()));
}

std::vector<std::string> WrapLines(std::string_view text, int width) {
  return ui::WrapLines(text, width, CurrentWidth);
}

void DrawTextBlock(std::string_view text, int x, int y, int w, int h, Fl_Align align, bool wrap, bool underline) {
  if (text.empty()) return;
  int lineH = fl_height(), descent = fl_descent();
  // The first line is drawn even in a box too low for it. With lineH 16, descent 4 and h 30, the
  // second line's letters end at 28 and fit; the third would start at 32 and ends the loop.
  int ty = y;
  for (const std::string& wrapped : WrapLines(text, wrap ? w : 0)) {
    std::string line = Drawable(wrapped);
    // A line whose letters would stand below the box is left out rather than shown in part.
    if (ty >= y + h || (ty > y && ty + lineH - descent > y + h)) break;
    int tw = int(fl_width(line.c_str(), int(line.size())) + 0.5);
    int tx = x;
    // FL_ALIGN_CENTER is 0 and can't be tested as a bit, so the centre is what remains.
    if (align & FL_ALIGN_RIGHT) tx = x + w - tw;
    else if (!(align & FL_ALIGN_LEFT)) tx = x + (w - tw) / 2;
    int base = ty + lineH - descent;
    if (line.find('\t') == std::string::npos) {
      fl_draw(line.c_str(), int(line.size()), tx, base);
    } else {
      TabbedLine laid = LayTabs(line, CurrentWidth);
      size_t start = 0;
      // Each piece between tabs is drawn at its own offset: a, tab, bc gives bytes 0 to 1 and 2 to
      // 4, the tab itself skipped.
      for (int piece : laid.starts) {
        size_t tab = line.find('\t', start);
        size_t end = tab == std::string::npos ? line.size() : tab;
        fl_draw(line.c_str() + start, int(end - start), tx + piece, base);
        start = end + 1;
      }
      tw = laid.end;
    }
    if (underline && tw > 0) fl_xyline(tx, base + 1, tx + tw - 1);
    ty += lineH;
  }
}

// ---- pictures ----

namespace {

struct Cached {
  unsigned round = 0;  // the round of the pictures (ui::PictureRound) it was last looked at in
  time_t mtime = 0;
  // No file has size -1, so a new entry is read at its first look-up.
  off_t size = -1;
  std::unique_ptr<Fl_Image> image;
  std::map<std::pair<int, int>, std::unique_ptr<Fl_Image>> scaled;
};

// A std::map keeps its entries in place when others come in, so a Cached pointer holds until its
// own entry is erased.
std::map<std::string, Cached>& Cache() {
  static std::map<std::string, Cached> cache;
  return cache;
}

std::unique_ptr<Fl_Image> Read(const std::string& path) {
  auto info = platform::ProbePicture(path);
  if (!info) return nullptr;
  std::unique_ptr<Fl_Image> img;
  switch (info->format) {
    case platform::PictureInfo::Png: img = std::make_unique<Fl_PNG_Image>(path.c_str()); break;
    case platform::PictureInfo::Bmp: img = std::make_unique<Fl_BMP_Image>(path.c_str()); break;
    case platform::PictureInfo::Gif: img = std::make_unique<Fl_GIF_Image>(path.c_str()); break;
    case platform::PictureInfo::Jpeg: img = std::make_unique<Fl_JPEG_Image>(path.c_str()); break;
    case platform::PictureInfo::Xpm: img = std::make_unique<Fl_XPM_Image>(path.c_str()); break;
  }
  if (!img || img->fail() || img->w() <= 0 || img->h() <= 0) return nullptr;
  return img;
}

Cached* Lookup(const std::string& path) {
  if (path.empty()) return nullptr;
  auto& cache = Cache();
  // Within a round the file isn't looked at again. A file that couldn't be read as a picture is
  // remembered too, with a null image.
  if (auto known = cache.find(path); known != cache.end() && known->second.round == PictureRound())
    return known->second.image ? &known->second : nullptr;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    cache.erase(path);  // looked for again each time, so a file put there shows at once
    return nullptr;
  }
  Cached& c = cache[path];
  c.round = PictureRound();
  if (c.size != st.st_size || c.mtime != st.st_mtime) {
    c.size = st.st_size;
    c.mtime = st.st_mtime;
    // Images handed out earlier for this path are freed here, so callers should ask again rather
    // than keep the pointer.
    c.scaled.clear();
    c.image = Read(path);
  }
  return c.image ? &c : nullptr;
}

}  // namespace

Fl_Image* PictureImage(const std::string& path) {
  Cached* c = Lookup(path);
  return c ? c->image.get() : nullptr;
}

Fl_Image* ScaledPicture(const std::string& path, int w, int h) {
  Cached* c = Lookup(path);
  if (!c || w <= 0 || h <= 0) return nullptr;
  if (w == c->image->w() && h == c->image->h()) return c->image.get();
  auto& slot = c->scaled[{w, h}];
  // copy() returns a new image that the slot takes over; each size is made once until the file
  // changes.
  if (!slot) slot.reset(c->image->copy(w, h));
  return slot.get();
}

Fl_RGB_Image* RgbPicture(const std::string& path) {
  Fl_Image* img = PictureImage(path);
  // This drops bitmaps and grey pictures (fewer than 3 channels) and pixmaps, whose data has more
  // than one row pointer.
  if (!img || img->d() < 3 || img->count() != 1) return nullptr;
  return dynamic_cast<Fl_RGB_Image*>(img);
}

// ---- the mouse and keys of the event being handled, in the model's terms ----

int PressedButton() {
  switch (Fl::event_button()) {
    case FL_LEFT_MOUSE: return LeftButton;
    case FL_RIGHT_MOUSE: return RightButton;
    case FL_MIDDLE_MOUSE: return MiddleButton;
    default: return 0;
  }
}

int HeldButtons() {
  int s = Fl::event_state(), b = 0;
  if (s & FL_BUTTON1) b |= LeftButton;
  // FLTK counts the middle button as 2 and the right one as 3.
  if (s & FL_BUTTON3) b |= RightButton;
  if (s & FL_BUTTON2) b |= MiddleButton;
  return b;
}

int ShiftState() {
  int s = Fl::event_state(), m = 0;
  if (s & FL_SHIFT) m |= ShiftMask;
  if (s & FL_CTRL) m |= CtrlMask;
  if (s & FL_ALT) m |= AltMask;
  return m;
}


}  // namespace ui::fltk
