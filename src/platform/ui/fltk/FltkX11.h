// The few things the FLTK backend asks of the X window system directly (kept apart so that the
// X headers' names stay out of the rest of the backend).
#pragma once

class Fl_Window;

namespace ui::fltk {

// Asks the window manager to leave a shown window off the taskbar.
void KeepOffTaskbar(Fl_Window* w);

// Copies w x h pixels at (fromX, fromY) of the picture `from` (an offscreen) to (x, y) of the
// shown window `win`: onto the screen, and into the window's second buffer when it has one,
// so that a later drawing that copies that buffer out shows the same. No clipping, no
// exposure events. False when the window is not shown.
bool CopyOntoWindow(Fl_Window* win, unsigned long from, int fromX, int fromY, int w, int h, int x, int y);

}  // namespace ui::fltk
