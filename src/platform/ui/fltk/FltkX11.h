// The few things the FLTK backend asks of the X window system directly (kept apart so that the
// X headers' names stay out of the rest of the backend).
#pragma once

class Fl_Window;

namespace ui {
class Form;
}

namespace ui::fltk {

// Asks the window manager to leave a shown window off the taskbar.
void KeepOffTaskbar(Fl_Window* w);

// Copies w x h pixels at (fromX, fromY) of the picture `from` (an offscreen) to (x, y) of the
// shown window `win`: onto the screen, and into the window's second buffer when it has one,
// so that a later drawing that copies that buffer out shows the same. No clipping, no
// exposure events; sent to the display with the next bringing up to date of the windows (the
// event loop's, before it waits). False when the window is not shown.
bool CopyOntoWindow(Fl_Window* win, unsigned long from, int fromX, int fromY, int w, int h, int x, int y);

// Limits the next drawing of a shown window to the rectangles given (in the window's pixels):
// only they are drawn (and, where the display does not swap the buffers itself, only they are
// copied out of its second buffer). Nothing changes for a window that is to be drawn in part
// already (exposed, a part marked), nor for one that has no second buffer yet.
struct PxRect;
void LimitNextDrawing(Fl_Window* win, const PxRect* rects, int count);

// Whether a window manager runs on the display (one that says so, as EWMH has it).
bool WindowManagerRuns();

// Brings a shown window to the front with the keyboard focus: through the window manager where
// one runs, else by the program itself once the window is on the screen.
void ActivateWindow(Fl_Window* w);

// Tells the window manager which of its buttons and functions the window has: those the form
// has (its border, control box, minimize and maximize buttons), no others. Given as the window
// is mapped, the manager takes them at once.
void SetWindowButtons(Fl_Window* w, const Form& f);

// Makes w stand over owner (kept in front of it, not in the taskbar of its own).
void SetOwnerWindow(Fl_Window* w, Fl_Window* owner);

// The program's window that the key event being handled went to (nothing when the event is
// not a key).
Fl_Window* KeyEventWindow();

}  // namespace ui::fltk
