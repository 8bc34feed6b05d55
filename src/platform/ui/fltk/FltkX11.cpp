// The few things the FLTK backend asks of the X window system directly.
#define FL_INTERNALS  // the window's second buffer
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <initializer_list>

#include "platform/ui/fltk/FltkX11.h"

namespace ui::fltk {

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
  XFlush(fl_display);
  return true;
}

}  // namespace ui::fltk
