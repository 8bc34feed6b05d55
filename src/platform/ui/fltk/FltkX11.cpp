// The few things the FLTK backend asks of the X window system directly.
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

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

}  // namespace ui::fltk
