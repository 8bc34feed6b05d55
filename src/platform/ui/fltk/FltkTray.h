// The notification-area (tray) icon on X11: a small window of its own that a tray host takes in
// through the freedesktop system-tray protocol (the owner of the _NET_SYSTEM_TRAY_S<screen>
// selection is asked to dock it, and embeds it by XEmbed). A host started later, or started
// again, announces itself with a MANAGER message on the root window; the icon docks then.
// Without a host the icon's window stays unmapped and nothing else happens.
#pragma once

class Fl_Window;
class Fl_Widget;

namespace ui {
class TrayIcon;
}

namespace ui::fltk {

// The window for a tray-icon control (hidden; ShowTray docks it).
Fl_Widget* MakeTrayWindow(TrayIcon& t);
// Gives the icon's window the control's picture, tool tip and visibility; a visible one is
// offered to the tray host (and docks as soon as one runs).
void SyncTray(TrayIcon& t, Fl_Widget& w);
bool IsTrayWindow(const Fl_Window* w);
// While an event on a tray icon is handled: a popup menu then opens at the pointer (the icon
// has no place in its form).
bool InTrayEvent();

// What the probe tells of a tray icon's window: whether a tray host holds it, and where.
struct TrayState {
  bool docked = false;
  int x = 0, y = 0, w = 0, h = 0;  // on the screen
};
TrayState TrayStateOf(const Fl_Window* w);

}  // namespace ui::fltk
