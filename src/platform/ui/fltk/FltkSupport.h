// What the FLTK backend's windows, widgets and boxes share: colours, fonts, measures, the
// picture cache and the drawing of text exactly as the program wrote it.
#pragma once

#include <FL/Enumerations.H>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/TextLayout.h"
#include "platform/ui/Ui.h"

class Fl_Image;
class Fl_RGB_Image;

namespace ui::fltk {

// Twips to whole pixels, rounded to the nearest.
int Px(int twips);
// A pixel rectangle for a stretch of twips, so that neighbours meet without gaps.
struct PxRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PxRect PxSpan(int leftTwips, int topTwips, int widthTwips, int heightTwips);

// A colour of the model (red-green-blue or one of the system's) as FLTK draws it.
Fl_Color ToFl(Color c);

// The face and pixel size for a font of the model.
Fl_Font FaceOf(const Font& f);
int PxSizeOf(const Font& f);
// Makes f the current drawing font.
void UseFont(const Font& f);

// Label types: text as written (no '@' symbols; '&' marks an access key only where the widget
// asks for it), and the two kinds of menu entries, with room for a check mark.
constexpr Fl_Labeltype kAccessLabel = FL_FREE_LABELTYPE;
constexpr Fl_Labeltype kLiteralLabel = Fl_Labeltype(FL_FREE_LABELTYPE + 1);
constexpr Fl_Labeltype kMenuLabel = Fl_Labeltype(FL_FREE_LABELTYPE + 2);
constexpr Fl_Labeltype kMenuCheckedLabel = Fl_Labeltype(FL_FREE_LABELTYPE + 3);
void RegisterLabelTypes();

// The width of text in the current font, in pixels.
double CurrentWidth(std::string_view text);
// The text with the signs the windows' faces lack and FLTK cannot take from another face
// written as ones they have: the narrow no-break space that French locales group thousands
// with (U+202F) becomes a no-break space (U+00A0). Only the drawing changes, not the text.
std::string Drawable(std::string_view text);
// The lines of text as drawn in a box width pixels wide with the current font (WrapLines of
// the shared layout rules).
std::vector<std::string> WrapLines(std::string_view text, int width);
// Draws text in the box with the current font and colour: no symbols, no access keys;
// align is FL_ALIGN_LEFT, FL_ALIGN_RIGHT or FL_ALIGN_CENTER (horizontal only, from the top).
void DrawTextBlock(std::string_view text, int x, int y, int w, int h, Fl_Align align, bool wrap, bool underline);

// Pictures by path, read by their content and cached (a file changed on disk is read again).
// Nothing when the file is missing or is no picture.
Fl_Image* PictureImage(const std::string& path);
// The picture stretched to w x h pixels (cached too).
Fl_Image* ScaledPicture(const std::string& path, int w, int h);
// The picture when it has the colour channels a window icon or pointer needs.
Fl_RGB_Image* RgbPicture(const std::string& path);

// The mouse button of the event (LeftButton, RightButton, MiddleButton), the buttons held,
// and the Shift, Ctrl and Alt keys held, as the model's event handlers take them.
int PressedButton();
int HeldButtons();
int ShiftState();

}  // namespace ui::fltk
