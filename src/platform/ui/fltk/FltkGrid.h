// The grid control's widget: draws the model's cells (fixed rows and columns, colours, fonts,
// alignments, text styles, grid lines, the selection), scrolls with its own scroll bars and
// the wheel, and hands the mouse to the model (press, move, release, double click, the drop
// of a manual drag) and the arrow keys to the current cell.
#pragma once

#include "platform/ui/Grid.h"
#include "platform/ui/fltk/FltkSupport.h"

class Fl_Widget;

namespace ui::fltk {

Fl_Widget* MakeGridWidget(Grid& g, const PxRect& r);

}  // namespace ui::fltk
