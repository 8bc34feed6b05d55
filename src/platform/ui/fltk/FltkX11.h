// The few things the FLTK backend asks of the X window system directly (kept apart so that the
// X headers' names stay out of the rest of the backend).
#pragma once

class Fl_Window;

namespace ui::fltk {

// Asks the window manager to leave a shown window off the taskbar.
void KeepOffTaskbar(Fl_Window* w);

}  // namespace ui::fltk
