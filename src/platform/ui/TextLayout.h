// How the windows lay out text, apart from any toolkit: the screen face a font of the program
// is shown in, the breaking of a caption into lines, the tab stops of printed text, and the
// room each kind of control leaves its caption. The FLTK backend draws by these rules, and the
// layout tests measure with them, so a caption that fits in a test fits on the screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Ui.h"

namespace ui {

// The installed face that shows a font of the program. The program's forms were laid out for
// Windows' sans serif faces (MS Sans Serif, Arial); Arial's measures stand for them, and the
// system's font configuration gives Arial's names to metric twins (Liberation Sans) where the
// faces themselves are missing. Likewise Courier New and Times New Roman.
struct ScreenFace {
  enum Family { Sans, Mono, Serif } family = Sans;
  std::string name;  // the family name asked of the font configuration
  bool bold = false, italic = false;
  int pixels = 11;  // the size in pixels at 96 dots an inch
};
ScreenFace ScreenFaceOf(const Font& f);

// The width in pixels of a stretch of text in the current face.
using MeasureText = std::function<double(std::string_view)>;

// Line breaks as the program writes them ("\r\n", "\r" or "\n") become "\n".
std::string NormalizeBreaks(std::string_view text);

// The lines of text as shown in a box width pixels wide, broken at blanks (a word longer than
// the width stays whole) and at line breaks. A width of 0 or less breaks at line breaks only.
std::vector<std::string> WrapLines(std::string_view text, int width, const MeasureText& measure);

// Printed text: a tab moves on to the next tab stop, every eight average character widths
// from the start of the line, as Windows expands tabs in drawn text; the stop is at least a
// blank's width after the text before it.
int TabStopWidth(const MeasureText& measure);
// Where each piece between tabs starts (in pixels from the line's start) and where the line ends.
struct TabbedLine {
  std::vector<int> starts;
  int end = 0;
};
TabbedLine LayTabs(std::string_view line, const MeasureText& measure);

// The room a control leaves its caption, in pixels, inside the control's own rectangle.
namespace room {
// A check box or option button: the mark, then the caption, wrapped when the control is
// tall enough for more than one line.
inline int CaptionLeft(int fontPixels) { return fontPixels + 4; }
// A frame: the caption on the frame line, in from its left edge, on a band cleared a little
// wider; it must end before the line on the right, which runs this far in from the edges.
constexpr int FrameCaptionLeft = 6;
constexpr int FrameCaptionPad = 1;
constexpr int FrameLine = 2;
// A command button: its bevel on either side.
constexpr int ButtonBevel = 3;
// A label with a border: the border's line inside its edges.
constexpr int LabelBorder = 1;
}  // namespace room

}  // namespace ui
