// The few things the FLTK backend asks of the X window system directly.
#define FL_INTERNALS  // the window's second buffer
#include "platform/ui/fltk/FltkX11.h"

// The model's names first: the X headers' macros (None, ShiftMask, ...) would clash with them.
#include "platform/ui/Ui.h"
#include "platform/ui/fltk/FltkSupport.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <initializer_list>

namespace ui::fltk {

namespace {

Atom AtomOf(const char* name) { return XInternAtom(fl_display, name, False); }
// The window-manager hints' atom, asked for once: no round trip with the server may come
// between a window's mapping and its hints (the manager reads them as it maps it).
Atom MotifHints() {
  static Atom motif = AtomOf("_MOTIF_WM_HINTS");
  return motif;
}
Window Root() { return RootWindow(fl_display, fl_screen); }

// The window a window property names (or None).
Window WindowProperty(Window w, Atom name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(fl_display, w, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) ==
          Success &&
      data) {
    if (type == XA_WINDOW && format == 32 && count == 1) found = *reinterpret_cast<Window*>(data);
    XFree(data);
  }
  return found;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Whether the window stands on the screen (mapped, and its parents too).
bool Mapped(Window xid) {
  XWindowAttributes a{};
  return XGetWindowAttributes(fl_display, xid, &a) && a.map_state == IsViewable;
}

}  // namespace

void KeepOffTaskbar(Fl_Window* w) {
  if (!w || !w->shown() || !fl_display) return;
  // The window manager's way (EWMH): ask it to add the "skip taskbar" state to the window.
  Atom state = XInternAtom(fl_display, "_NET_WM_STATE", False);
  Atom skip = XInternAtom(fl_display, "_NET_WM_STATE_SKIP_TASKBAR", False);
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = fl_xid(w);
  e.xclient.message_type = state;
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = long(skip);
  e.xclient.data.l[3] = 1;  // from an ordinary application
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  // Before the window is managed, the same state as a property it is mapped with.
  XChangeProperty(fl_display, fl_xid(w), state, XA_ATOM, 32, PropModeAppend,
                  reinterpret_cast<unsigned char*>(&skip), 1);
  XFlush(fl_display);
}

bool CopyOntoWindow(Fl_Window* win, unsigned long from, int fromX, int fromY, int w, int h, int x, int y) {
  Fl_X* xi = win && win->shown() && fl_display ? Fl_X::i(win) : nullptr;
  if (!xi || !from) return false;
  static GC copying = [] {
    XGCValues v{};
    v.graphics_exposures = False;
    return XCreateGC(fl_display, RootWindow(fl_display, fl_screen), GCGraphicsExposures, &v);
  }();
  for (Window to : {xi->xid, xi->other_xid})
    if (to) XCopyArea(fl_display, from, to, copying, fromX, fromY, unsigned(w), unsigned(h), x, y);
  return true;
}

void LimitNextDrawing(Fl_Window* win, const PxRect* rects, int count) {
  Fl_X* xi = win && win->shown() && fl_display ? Fl_X::i(win) : nullptr;
  // (A window without its second buffer yet is drawn whole into the one it is given.)
  if (!xi || !xi->other_xid || xi->region || count <= 0) return;
  Fl_Region region = XCreateRegion();
  for (int i = 0; i < count; ++i) {
    XRectangle r{short(rects[i].x), short(rects[i].y), (unsigned short)rects[i].w, (unsigned short)rects[i].h};
    XUnionRectWithRegion(&r, region, region);
  }
  xi->region = region;
}

bool WindowManagerRuns() {
  if (!fl_display) return false;
  // The manager's check window names itself: a stale property left by one that ended does not.
  Atom check = AtomOf("_NET_SUPPORTING_WM_CHECK");
  Window child = WindowProperty(Root(), check);
  if (!child) return false;
  XErrorHandler before = XSetErrorHandler(IgnoreXError);
  bool runs = WindowProperty(child, check) == child;
  XSync(fl_display, False);
  XSetErrorHandler(before);
  return runs;
}

void ActivateWindow(Fl_Window* w) {
  if (!w || !w->shown() || !fl_display) return;
  // Asked for once the window is on the screen: a manager does not yet know a window that it
  // has not mapped, and nobody can give such a window the focus.
  w->wait_for_expose();
  Window xid = fl_xid(w);
  if (WindowManagerRuns()) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xid;
    e.xclient.message_type = AtomOf("_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    // Asked for as a pager asks: the manager's guard against windows that steal the focus
    // would turn down an application's own request for a window the user has not touched yet,
    // and this one comes from the user's command (at the time of the user's last input).
    e.xclient.data.l[0] = 2;
    e.xclient.data.l[1] = long(fl_event_time);
    e.xclient.data.l[2] = 0;
    XSendEvent(fl_display, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(fl_display);
    return;
  }
  // No manager: the window is raised and given the focus by the program itself.
  if (!Mapped(xid)) return;
  XRaiseWindow(fl_display, xid);
  XSetInputFocus(fl_display, xid, RevertToPointerRoot, CurrentTime);
  XFlush(fl_display);
}

void SetWindowButtons(Fl_Window* w, const Form& f) {
  if (!w || !w->shown() || !fl_display) return;
  enum : long {
    kFunctions = 1, kDecorations = 2,
    kFnResize = 2, kFnMove = 4, kFnMinimize = 8, kFnMaximize = 16, kFnClose = 32,
    kDecBorder = 2, kDecResize = 4, kDecTitle = 8, kDecMenu = 16, kDecMinimize = 32, kDecMaximize = 64,
  };
  bool framed = f.BorderStyle != 0, sizable = f.BorderStyle == 2;
  bool box = framed && f.ControlBox;
  bool min = box && f.MinButton, max = box && f.MaxButton;
  long functions = kFnMove;
  if (sizable) functions |= kFnResize;
  if (min) functions |= kFnMinimize;
  if (max) functions |= kFnMaximize;
  if (f.ControlBox) functions |= kFnClose;
  long decorations = 0;
  if (framed) {
    decorations = kDecBorder | kDecTitle;
    if (sizable) decorations |= kDecResize;
    if (box) decorations |= kDecMenu;
    if (min) decorations |= kDecMinimize;
    if (max) decorations |= kDecMaximize;
  }
  long hints[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
  Atom motif = MotifHints();
  XChangeProperty(fl_display, fl_xid(w), motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints),
                  5);
  XFlush(fl_display);
}

void SetOwnerWindow(Fl_Window* w, Fl_Window* owner) {
  if (!w || !w->shown() || !fl_display) return;
  if (owner && owner->shown()) XSetTransientForHint(fl_display, fl_xid(w), fl_xid(owner));
  else XDeleteProperty(fl_display, fl_xid(w), XA_WM_TRANSIENT_FOR);
  XFlush(fl_display);
}

Fl_Window* KeyEventWindow() {
  if (!fl_xevent || (fl_xevent->type != KeyPress && fl_xevent->type != KeyRelease)) return nullptr;
  Fl_Window* w = fl_find(fl_xevent->xkey.window);
  return w ? w->top_window() : nullptr;
}

}  // namespace ui::fltk
