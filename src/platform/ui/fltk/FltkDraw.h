// FLTK's drawing functions. On X11 they bring the X headers along, whose macros KeyPress and
// ShiftMask are also names of the model: included after the model, and the macros taken back.
#pragma once

#include "platform/ui/Ui.h"

#include <FL/fl_draw.H>

#undef KeyPress
#undef ShiftMask
