// The tray icon's window and its part in the freedesktop system-tray protocol.
#define FL_INTERNALS  // FLTK's Fl_X: the window is of the program's own making
#include "platform/ui/fltk/FltkTray.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The model's names first: the X headers' macros (None, ShiftMask, ...) would clash with them.
#include "platform/ui/Ui.h"
#include "platform/ui/fltk/FltkSupport.h"
#include "platform/ui/fltk/FltkWidgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace ui::fltk {

namespace {

constexpr long kRequestDock = 0;   // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXEmbedMapped = 1;  // XEMBED_MAPPED: the host maps the window once it holds it
constexpr int kStartSize = 22;     // until the host gives its own size

Atom AtomOf(const char* name) { return XInternAtom(fl_display, name, False); }
Atom TraySelection() { return AtomOf(("_NET_SYSTEM_TRAY_S" + std::to_string(fl_screen)).c_str()); }
Window Root() { return RootWindow(fl_display, fl_screen); }

class TrayWindow;
std::vector<TrayWindow*> g_windows;
int g_inEvent = 0;  // depth of the tray icons' event handlers running

class TrayWindow : public Fl_Window {
 public:
  TrayWindow();
  ~TrayWindow() override;
  void show() override;
  void hide() override;
  int handle(int e) override;
  void draw() override;
  void resize(int X, int Y, int W, int H) override;
  // The X events of the protocol, which FLTK leaves alone (true: nothing more to do with it).
  bool onXEvent(const XEvent& e);

  std::string picture;
  bool docked = false;  // a tray host holds the window

 private:
  void dock();
  void withdraw();
  void askSize(int side);
  Window host_ = None;  // the tray host asked last
  bool lastDouble_ = false;  // the last press made a double click
  bool vertical_ = false;  // the host's icons stand in a column
};

int OnXEvent(void* event, void*) {
  const XEvent& e = *static_cast<const XEvent*>(event);
  bool done = false;
  for (TrayWindow* w : std::vector<TrayWindow*>(g_windows)) done = w->onXEvent(e) || done;
  return done ? 1 : 0;
}

// A host that starts later announces itself on the root window: the icons listen there.
void WatchRoot() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  Fl::add_system_handler(OnXEvent, nullptr);
  XWindowAttributes a{};
  XGetWindowAttributes(fl_display, Root(), &a);
  XSelectInput(fl_display, Root(), a.your_event_mask | StructureNotifyMask);
}

TrayWindow::TrayWindow() : Fl_Window(kStartSize, kStartSize) {
  end();
  box(FL_NO_BOX);
  callback([](Fl_Widget*, void*) {});  // only the program removes it
  g_windows.push_back(this);
}

TrayWindow::~TrayWindow() {
  hide();
  g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), this), g_windows.end());
}

// The window is made unmapped: the tray host maps it once it has taken it in.
void TrayWindow::show() {
  if (shown()) return;
  fl_open_display();
  WatchRoot();
  Display* d = fl_display;
  XSetWindowAttributes a{};
  unsigned long mask = CWColormap | CWBorderPixel | CWEventMask;
  a.colormap = fl_colormap;
  a.border_pixel = 0;
  a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                 LeaveWindowMask | PointerMotionMask;
  // Around the picture the tray's own background shows.
  if (fl_visual->visual == DefaultVisual(d, fl_screen)) {
    a.background_pixmap = ParentRelative;
    mask |= CWBackPixmap;
  }
  Window xid = XCreateWindow(d, Root(), 0, 0, unsigned(w()), unsigned(h()), 0, fl_visual->depth, InputOutput,
                             fl_visual->visual, mask, &a);
  char name[] = "pellandor", cls[] = "Pellandor";
  XClassHint hint{name, cls};
  XSetClassHint(d, xid, &hint);
  XStoreName(d, xid, cls);
  long info[2] = {0, kXEmbedMapped};  // XEmbed version 0
  Atom xembedInfo = AtomOf("_XEMBED_INFO");
  XChangeProperty(d, xid, xembedInfo, xembedInfo, 32, PropModeReplace, reinterpret_cast<unsigned char*>(info), 2);
  Fl_X::set_xid(this, xid);
  askSize(kStartSize);
  dock();
}

// The size the icon would like, square (hosts take it from the window's size hints).
void TrayWindow::askSize(int side) {
  XSizeHints size{};
  size.flags = PMinSize | PBaseSize;
  size.min_width = size.base_width = side;
  size.min_height = size.base_height = side;
  XSetWMNormalHints(fl_display, fl_xid(this), &size);
}

// A host gives its icons its own height (or width, in a column) and the width asked: the icon
// asks to be as wide as it is high, to fill the host's row with the picture.
void TrayWindow::resize(int X, int Y, int W, int H) {
  bool sized = W != w() || H != h();
  Fl_Window::resize(X, Y, W, H);
  if (!sized || !docked || !shown()) return;
  int side = vertical_ ? W : H;
  if (side > 0 && (W != side || H != side)) askSize(side);
}

void TrayWindow::hide() {
  docked = false;
  host_ = None;
  Fl_Window::hide();  // the window goes, and the host lets go of it
}

void TrayWindow::dock() {
  Display* d = fl_display;
  // The owner is looked up, watched and read with the server held, so that it cannot go in
  // between.
  XGrabServer(d);
  Window owner = XGetSelectionOwner(d, TraySelection());
  vertical_ = false;
  if (owner != None) {
    XSelectInput(d, owner, StructureNotifyMask);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, owner, AtomOf("_NET_SYSTEM_TRAY_ORIENTATION"), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &left, &data) == Success &&
        data) {
      vertical_ = format == 32 && count == 1 && *reinterpret_cast<long*>(data) == 1;
      XFree(data);
    }
  }
  XUngrabServer(d);
  host_ = owner;
  if (owner != None) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = owner;
    e.xclient.message_type = AtomOf("_NET_SYSTEM_TRAY_OPCODE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = kRequestDock;
    e.xclient.data.l[2] = long(fl_xid(this));
    XSendEvent(d, owner, False, NoEventMask, &e);
  }
  XFlush(d);
}

// Back out of sight on the root window, until a host takes the window in again.
void TrayWindow::withdraw() {
  docked = false;
  XUnmapWindow(fl_display, fl_xid(this));
  XFlush(fl_display);
}

bool TrayWindow::onXEvent(const XEvent& e) {
  if (!shown()) return false;
  Window me = fl_xid(this);
  switch (e.type) {
    case ClientMessage:
      if (e.xclient.window == Root() && e.xclient.message_type == AtomOf("MANAGER") &&
          Atom(e.xclient.data.l[1]) == TraySelection()) {
        dock();  // a host has started (or started again)
        return false;
      }
      // The host's XEmbed notices need no answer from an icon.
      return e.xclient.window == me && e.xclient.message_type == AtomOf("_XEMBED");
    case DestroyNotify:
      if (host_ != None && e.xdestroywindow.window == host_) host_ = None;
      return false;
    case ReparentNotify:
      if (e.xreparent.window != me) return false;
      docked = e.xreparent.parent != Root();
      // A host that ends hands its icons back to the root window, mapped: they hide again.
      if (!docked) withdraw();
      return false;  // FLTK notes the new place
    default:
      return false;
  }
}

int TrayWindow::handle(int e) {
  switch (e) {
    case FL_ENTER:
    case FL_MOVE:
    case FL_PUSH:
      // The host moves the icon about inside itself without a word: its place on the screen
      // now, for the tool tip.
      Fl_X::x(this, Fl::event_x_root() - Fl::event_x());
      Fl_X::y(this, Fl::event_y_root() - Fl::event_y());
      break;
    default:
      break;
  }
  if (e != FL_PUSH) return Fl_Window::handle(e);
  Fl_Window::handle(e);  // the tool tip goes
  auto* t = dynamic_cast<TrayIcon*>(ControlOf(this));
  if (!t) return 1;
  int button = PressedButton(), shift = ShiftState();
  int x = Fl::event_x() * TwipsPerPixel, y = Fl::event_y() * TwipsPerPixel;
  std::function<void()> dbl = t->DblClick;
  MouseHandler down = t->MouseDown;
  ++g_inEvent;
  // A second press of the left button in quick succession is the double click; a third one
  // is a press again (it begins the next pair).
  bool isDouble = button == LeftButton && Fl::event_clicks() && !lastDouble_;
  lastDouble_ = isDouble;
  if (isDouble) {
    if (dbl) Raise(dbl);
  } else if (down) {
    Raise([&] { down(button, shift, x, y); });
  }
  --g_inEvent;
  return 1;
}

void TrayWindow::draw() {
  // Back to the tray's background where this drawing goes (an exposed part is cleared already).
  int cx = 0, cy = 0, cw = 0, ch = 0;
  fl_clip_box(0, 0, w(), h(), cx, cy, cw, ch);
  if (cw > 0 && ch > 0) XClearArea(fl_display, fl_xid(this), cx, cy, unsigned(cw), unsigned(ch), False);
  Fl_Image* src = picture.empty() ? nullptr : PictureImage(picture);
  if (!src || src->w() <= 0 || src->h() <= 0) return;
  // The picture scaled to the size the host gave, its proportions kept, in the middle.
  double s = std::min(double(w()) / src->w(), double(h()) / src->h());
  int pw = std::max(1, int(std::lround(src->w() * s))), ph = std::max(1, int(std::lround(src->h() * s)));
  if (Fl_Image* img = ScaledPicture(picture, pw, ph)) img->draw((w() - pw) / 2, (h() - ph) / 2);
}

}  // namespace

Fl_Widget* MakeTrayWindow(TrayIcon& t) {
  Fl_Group::current(nullptr);
  auto* w = new TrayWindow();
  w->user_data(&t);
  return w;
}

void SyncTray(TrayIcon& t, Fl_Widget& widget) {
  auto& w = static_cast<TrayWindow&>(widget);
  const std::string& tip = t.ToolTipText.get();
  if (tip.empty() ? w.tooltip() != nullptr : (!w.tooltip() || tip != w.tooltip()))
    w.copy_tooltip(tip.empty() ? nullptr : tip.c_str());
  if (t.Icon->path != w.picture) {
    w.picture = t.Icon->path;
    w.redraw();
  }
  if (t.Visible && !w.shown()) w.show();
  if (!t.Visible && w.shown()) w.hide();
}

bool IsTrayWindow(const Fl_Window* w) { return dynamic_cast<const TrayWindow*>(w) != nullptr; }

bool InTrayEvent() {
  if (g_inEvent == 0 || !fl_xevent) return false;
  // Only while the tray's own event is the last one: the events that a run started from the
  // icon lets through belong to their own windows.
  for (TrayWindow* w : g_windows)
    if (w->shown() && fl_xevent->xany.window == fl_xid(w)) return true;
  return false;
}

TrayState TrayStateOf(const Fl_Window* w) {
  auto* t = dynamic_cast<TrayWindow*>(const_cast<Fl_Window*>(w));
  if (!t || !t->shown()) return {};
  int X = 0, Y = 0;
  Window child = None;
  XTranslateCoordinates(fl_display, fl_xid(t), Root(), 0, 0, &X, &Y, &child);
  return {t->docked && t->visible(), X, Y, t->w(), t->h()};
}

}  // namespace ui::fltk
