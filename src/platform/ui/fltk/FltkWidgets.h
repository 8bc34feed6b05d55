// The widgets that show the model's forms and controls, and the glue that turns FLTK's events
// into the model's (mouse, clicks, focus, keys). Every widget keeps its control in user_data;
// a widget whose control is gone has none and stays quiet until FLTK deletes it.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Round_Button.H>
// (fl_draw.H, which the text editor brings, needs the model first.)
#include "platform/ui/fltk/FltkDraw.h"
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Widget.H>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Ui.h"
#include "platform/ui/fltk/FltkSupport.h"

namespace ui::fltk {

Control* ControlOf(const Fl_Widget* w);
void Bind(Fl_Widget& w, Control* c);

// How a widget takes part in the model's mouse events.
struct Glue {
  bool ownClick = true;   // the glue raises Click (labels, pictures); else the widget's callback does
  bool dblClicks = true;  // a second press in quick succession is a DblClick
  bool dblPending = false;
};
// The model's events around the widget's own handling (base) of FLTK event e.
int HandleControlEvent(Fl_Widget* w, Glue& g, int e, const std::function<int(int)>& base);
// The same for a container: its own events are those that none of its children took.
int HandleContainerEvent(Fl_Group* g, Glue& glue, int e, const std::function<int(int)>& base);

// The mouse pointer for the widget under the mouse (a control's, its form's or the screen's).
void PointAt(Fl_Widget* w);
// Sets a window's pointer to p; a custom pointer shows icon when it can.
void SetWindowPointer(Fl_Window* win, MousePointer p, const Picture* icon = nullptr);

// The window of a form.
class FormWindow : public Fl_Double_Window {
 public:
  FormWindow(Form& f, int w, int h);
  ~FormWindow() override;
  Form* form = nullptr;  // nothing once the form is gone
  bool placed = false;   // its start-up position has been given
  std::string iconPath;  // the picture its icon was made from
  int sizeRange[4] = {-1, -1, -1, -1};  // the size range last given to FLTK
  int handle(int e) override;
  void resize(int x, int y, int w, int h) override;
  // Draws what is marked; a window where only some controls are marked has only their part
  // drawn and copied onto the screen.
  void flush() override;

 private:
  static void OnClose(Fl_Widget* w, void*);
  bool pressed_ = false;
  bool resizing_ = false;
};

class LabelWidget : public Fl_Widget {
 public:
  LabelWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  ~LabelWidget() override;
  int handle(int e) override;
  void draw() override;
  Glue glue;
};

class ImageWidget : public Fl_Widget {
 public:
  ImageWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  int handle(int e) override;
  void draw() override;
  Glue glue;
};

// Lines and shapes only draw; the mouse goes through them to what is beneath.
class LineWidget : public Fl_Widget {
 public:
  LineWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  int handle(int) override { return 0; }
  void draw() override;
};

class ShapeWidget : public Fl_Widget {
 public:
  ShapeWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  int handle(int) override { return 0; }
  void draw() override;
};

// A picture box: its colour, its picture at the top-left, what was drawn on it, its children.
class PictureWidget : public Fl_Group {
 public:
  PictureWidget(int x, int y, int w, int h);
  ~PictureWidget() override;
  int handle(int e) override;
  void draw() override;
  Glue glue;
};

class FrameWidget : public Fl_Group {
 public:
  FrameWidget(int x, int y, int w, int h);
  int handle(int e) override;
  void draw() override;
  Glue glue;
};

// The news strip: ";"-separated items scrolling from right to left at the control's scroll
// delay, standing for its pause delay each time an item reaches the left edge; it stands
// still while the mouse is over it, so an item can be clicked. It ticks only while it can be
// seen: hidden, in a minimized window or under the mouse it keeps no timer.
//
// The whole strip is drawn once into a picture of its own (with a blank of the control's
// width on either side); each step copies the part in view onto the window, and nothing is
// drawn again until the text, the colours, the font or the size change.
class TickerWidget : public Fl_Widget {
 public:
  TickerWidget(int x, int y, int w, int h);
  ~TickerWidget() override;
  void setText(const std::string& text);
  int handle(int e) override;
  void draw() override;
  // The next frame now, unless the strip stands (see TakeTickerFrames).
  void takeFrame(double timerSeconds);
  Glue glue;

 private:
  static void Tick(void* self);
  void startTicking();
  void measure();
  int itemAt(int mouseX) const;
  int stripLeft() const { return x() + w() - int(offset_); }
  // The strip's picture: made or made again when what it shows changed; false when none can
  // be had (a strip too long for one), and the strip is drawn item by item.
  bool stripReady();
  void dropStrip();
  void drawItems(int left, int top, bool bands);
  // The step: the part in view copied from the strip's picture onto the window; false when
  // it has to be drawn as usual.
  bool copyInView();
  std::string text_;
  std::vector<std::string> items_;
  std::vector<int> starts_, widths_;
  int total_ = 0;
  double offset_ = 0;
  double due_ = 0;        // the fraction of a pixel the frames so far owe
  double lastFrame_ = 0;  // Now() at the last frame
  bool standing_ = false;  // for the pause, an item at the left edge
  int hover_ = -1, pressed_ = -1;
  bool measured_ = false;
  unsigned long strip_ = 0;  // the strip's picture (an X pixmap), 0 when none
  std::string stripKey_;     // what it shows: size, colours, font
};

// The news strip's pace for a scroll delay of `step` seconds (a pixel each): the time between
// its frames, and the whole pixels a frame moves after `gone` seconds, `owed` carrying the
// fraction of a pixel from frame to frame.
double TickerFrameSeconds(double step);
int TickerPixels(double& owed, double gone, double step);

// Whether a program timer of `timerSeconds` beats in whole frames of a strip of that delay.
bool KeepsTickerBeat(double timerSeconds, double step);

// A program timer's tick: every scrolling news strip whose frames its beat keeps (a second
// is 15 frames) takes its next frame at once, so that one wake-up serves both from then on.
// A faster timer (a turn of the event loop) leaves the frames as they are.
void TakeTickerFrames(double timerSeconds);

// The standard widgets with the model's events.
template <class B>
class Bound : public B {
 public:
  Bound(int x, int y, int w, int h, bool ownClick, bool dblClicks) : B(x, y, w, h) {
    glue.ownClick = ownClick;
    glue.dblClicks = dblClicks;
  }
  int handle(int e) override {
    return HandleControlEvent(this, glue, e, [this](int ev) { return B::handle(ev); });
  }
  Glue glue;
};

// A one-line input that stands its text where the text box's alignment says (FLTK's own
// input always starts at the left): the text is drawn, and the mouse read, shifted by the
// room its alignment leaves.
class AlignedInput : public Fl_Input {
 public:
  AlignedInput(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}
  int alignment = 0;  // 0 left, 1 right, 2 centre
  int handle(int e) override;
  void draw() override;
  // Pixels the text stands right of where FLTK would draw it.
  int shift();

 private:
  int drawnShift_ = 0;
};

class InputWidget : public Bound<AlignedInput> {
 public:
  InputWidget(int x, int y, int w, int h);
  int handle(int e) override;
};

// A text box of several lines: scrolled by its bar, the wheel and the keys; it opens at its
// first line.
struct TextBufferHolder {
  Fl_Text_Buffer textBuffer;  // made before the editor that shows it, and gone after it
};
class TextAreaWidget : private TextBufferHolder, public Fl_Text_Editor {
 public:
  TextAreaWidget(int x, int y, int w, int h);
  ~TextAreaWidget() override;
  // The text shown (plain line breaks); a new text is shown from its first line.
  void setText(const std::string& text);
  std::string text() const;
  int topLine() const { return mTopLineNum; }  // the line shown first, from 1
  // Lines longer than the box wrap at its edge unless it has a horizontal bar.
  void setWrapping(bool wrap);
  bool locked = false;
  int handle(int e) override;
  Glue glue;

 private:
  static void Modified(int pos, int inserted, int deleted, int restyled, const char* deletedText, void* self);
  bool setting_ = false;
  int wrapping_ = -1;
};

class ListWidget : public Bound<Fl_Hold_Browser> {
 public:
  ListWidget(int x, int y, int w, int h);
  int handle(int e) override;
  std::vector<std::string> shown;  // the items as last given to FLTK
  // Shows exactly this line (from 1; 0 none) selected.
  void showOnly(int line);
};

class ChoiceWidget : public Bound<Fl_Choice> {
 public:
  ChoiceWidget(int x, int y, int w, int h);
  void setItems(const std::vector<std::string>& items, Fl_Font face, int size);
  // Drops the list open, as a press on it does; the entry chosen is picked.
  void dropDown();
  std::vector<std::string> shown;

 private:
  std::deque<std::string> labels_;
  std::vector<Fl_Menu_Item> menu_;
};

using CheckWidget = Bound<Fl_Check_Button>;
using OptionWidget = Bound<Fl_Round_Button>;
using ButtonWidget = Bound<Fl_Button>;

// The widget for a control (nothing for timers, nor for the tray icon, which has a window of its own).
Fl_Widget* MakeWidget(Control& c);
// Where the control's widget stands in its window, in pixels.
PxRect RectOf(const Control& c);
// Gives the widget every property of its control.
void SyncWidget(Control& c, Fl_Widget& w);
// The order in which a container's children are drawn: labels and images at the back, then
// lines and shapes, then the controls that are windows of their own.
int LayerOf(const Control& c);

// Marks the part of the window behind the widget for drawing again (for widgets that leave
// some of it to show through, and for moves and hides).
void DamageBehind(Fl_Widget& w);
void DamageArea(Fl_Window* win, const PxRect& r);

// Labels and picture boxes are drawn again only when what they show differs from what they
// showed when last drawn, and at most once a frame (a sixtieth of a second): a change marks
// them, and the marks are looked at before the display is next brought up to date. Other
// controls are marked for drawing at once.
void RedrawWhenShownChanged(Control& c, Fl_Widget& w);
// Draws what is marked now (before a drawing that cannot wait: Refresh, a pause).
void DrawChangedNow();
// Whether a frame has passed since a form's window was last drawn.
bool FrameDue();

// '&' access marks taken out ("&&" is one '&').
std::string StripAccessMarks(std::string_view s);

}  // namespace ui::fltk
