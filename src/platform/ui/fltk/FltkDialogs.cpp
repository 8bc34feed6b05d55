/*
 * Builds the message box and the input box and blocks until the user answers. Both entry points
 * measure the prompt first, size a BoxWindow from it, fill it with widgets and wait in
 * BoxWindow::run. A button, Enter or the window's close callback leads to finish(), which stores
 * the answer and hides the window, and that ends the wait. The entry point then reads done and
 * result while the box and its widgets still exist.
 */
#include "platform/ui/fltk/FltkDialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <memory>

#include "platform/ui/Ui.h"
#include "platform/ui/fltk/FltkSupport.h"
#include "platform/ui/fltk/FltkTray.h"
#include "platform/ui/fltk/FltkDraw.h"

namespace ui::fltk {

std::vector<int> MessageButtons(int flags) {
  switch (flags & 7) {
    case mb::OKCancel: return {mb::OK, mb::Cancel};
    case mb::YesNoCancel: return {mb::Yes, mb::No, mb::Cancel};
    case mb::YesNo: return {mb::Yes, mb::No};
    default: return {mb::OK};
  }
}

int DefaultAnswer(int flags) {
  auto buttons = MessageButtons(flags);
  // The requested index is clamped to the buttons there are: a YesNo box asked for its third
  // button has which = 2, cut to 1, so No is the default.
  size_t which = (flags & mb::DefaultButton2) ? 1 : (flags & 512) ? 2 : 0;
  return buttons[std::min(which, buttons.size() - 1)];
}

int EscapeAnswer(int flags) {
  switch (flags & 7) {
    case mb::YesNo: return 0;  // only Yes or No answers it
    case mb::OKCancel: case mb::YesNoCancel: return mb::Cancel;
    default: return mb::OK;
  }
}

namespace {

constexpr int kTextSize = 12;
constexpr int kPad = 16;
constexpr int kIcon = 32;
constexpr int kButtonH = 26;

const char* CaptionOf(int answer) {
  switch (answer) {
    case mb::Cancel: return "Cancel";
    case mb::Yes: return "&Yes";
    case mb::No: return "&No";
    default: return "OK";
  }
}

// The prompt, drawn as written: line breaks kept, nothing taken for a symbol or access key.
class PromptText : public Fl_Widget {
 public:
  // The text is also the widget's label (not drawn as one), so that it can be read back.
  PromptText(int x, int y, int w, int h, std::string text) : Fl_Widget(x, y, w, h), text_(std::move(text)) {
    // copy_label keeps its own copy of the text; FL_NO_LABEL stops FLTK from drawing it a second
    // time over what draw() paints.
    copy_label(text_.c_str());
    labeltype(FL_NO_LABEL);
  }
  void draw() override {
    fl_font(FL_HELVETICA, kTextSize);
    fl_color(FL_FOREGROUND_COLOR);
    DrawTextBlock(text_, x(), y(), w(), h(), FL_ALIGN_LEFT, true, false);
  }

 private:
  std::string text_;
};

// A round sign for the kind of message.
class SignWidget : public Fl_Widget {
 public:
  SignWidget(int x, int y, int icon) : Fl_Widget(x, y, kIcon, kIcon), icon_(icon) {}
  void draw() override {
    Fl_Color disc = fl_rgb_color(47, 111, 208), mark = FL_WHITE;
    const char* glyph = "i";
    if (icon_ == mb::Critical) disc = fl_rgb_color(217, 48, 37);
    else if (icon_ == mb::Question) glyph = "?";
    else if (icon_ == mb::Exclamation) disc = fl_rgb_color(242, 177, 27), mark = fl_rgb_color(40, 40, 40), glyph = "!";
    fl_color(disc);
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(mark);
    if (icon_ == mb::Critical) {
      // The cross is two strokes around the centre (c, m); with a 32 pixel sign each arm reaches r
      // = 6 pixels. The line style is reset afterwards, or later lines would come out thick too.
      int c = x() + w() / 2, m = y() + h() / 2, r = w() / 5;
      fl_line_style(FL_SOLID | FL_CAP_ROUND, 3);
      fl_line(c - r, m - r, c + r, m + r);
      fl_line(c - r, m + r, c + r, m - r);
      fl_line_style(0);
      return;
    }
    fl_font(FL_HELVETICA_BOLD, 22);
    int gw = int(fl_width(glyph) + 0.5);
    fl_draw(glyph, x() + (w() - gw) / 2, y() + (h() + fl_height()) / 2 - fl_descent());
  }

 private:
  int icon_;
};

// A modal box: Enter presses the button with the focus or else the default one; Escape and the
// close box give the escape answer, when there is one.
class BoxWindow : public Fl_Double_Window {
 public:
  BoxWindow(int w, int h, const std::string& title) : Fl_Double_Window(w, h) {
    copy_label(title.c_str());
    set_modal();
    callback(OnClose, this);
  }
  int handle(int e) override {
    // A key arrives as FL_SHORTCUT after the focused widget has declined it. Enter therefore works
    // from the input field as well: no button has the focus there, so the default one is pressed.
    if (e == FL_SHORTCUT) {
      int key = Fl::event_key();
      bool enter = key == FL_Enter || key == FL_KP_Enter;
      if (!enter) return Fl_Double_Window::handle(e);
      Fl_Button* b = defaultButton;
      for (Fl_Button* mine : buttons)
        if (Fl::focus() == mine) b = mine;
      if (b) b->do_callback();
      return 1;
    }
    return Fl_Double_Window::handle(e);
  }
  // Hiding the window makes shown() false, which ends the loop in run(); the object itself stays
  // alive for the caller to read the answer.
  void finish(int answer) {
    result = answer;
    done = true;
    hide();
  }
  // Shows the box over the window in front (or the screen) and waits for its answer.
  void run() {
    // Windows are walked from the front, passing over menus, tooltips, the tray icon and the box
    // itself, so that the box is centred on a real window.
    Fl_Window* over = nullptr;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (!w->menu_window() && !w->tooltip_window() && !IsTrayWindow(w) && w != this) {
        over = w;
        break;
      }
    if (over) position(over->x() + (over->w() - w()) / 2, over->y() + (over->h() - h()) / 2);
    else position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
    // A box larger than the window under it can land at a negative position: 280 wide over a 200
    // wide window at x = 10 gives -30, which becomes 0.
    position(std::max(0, x()), std::max(0, y()));
    show();
    if (focusFirst) focusFirst->take_focus();
    while (shown()) Fl::wait();
  }

  std::vector<Fl_Button*> buttons;
  Fl_Button* defaultButton = nullptr;
  Fl_Widget* focusFirst = nullptr;
  // An escape of 0 means that closing is ignored, so answers must not be 0.
  int escape = 0, result = 0;
  // Tells a real answer from a window that was hidden without one.
  bool done = false;

 private:
  static void OnClose(Fl_Widget*, void* self) {
    auto* b = static_cast<BoxWindow*>(self);
    if (b->escape) b->finish(b->escape);
  }
};

// What a button's callback receives; it must stay at the same address for as long as the box runs.
struct Choice {
  BoxWindow* box;
  int answer;
};

void Chosen(Fl_Widget*, void* data) {
  auto* c = static_cast<Choice*>(data);
  c->box->finish(c->answer);
}

int ButtonWidth(const char* caption) {
  fl_font(FL_HELVETICA, kTextSize);
  std::string plain = caption;
  // The '&' marks the access key and is not drawn, so it must not count in the width.
  plain.erase(std::remove(plain.begin(), plain.end(), '&'), plain.end());
  return std::max(84, int(fl_width(plain.c_str())) + 28);
}

}  // namespace

int RunMessageBox(const std::string& prompt, int flags, const std::string& title) {
  std::vector<int> answers = MessageButtons(flags);
  int icon = flags & 0x70;
  std::string text = NormalizeBreaks(prompt);

  // Text can be measured only with the display open and a font set.
  fl_open_display();
  fl_font(FL_HELVETICA, kTextSize);
  constexpr int kMaxText = 460;
  int textW = 0;
  auto lines = WrapLines(text, kMaxText);
  for (const auto& l : lines) textW = std::max(textW, int(fl_width(l.c_str()) + 0.5));
  int textH = int(lines.size()) * fl_height();

  int bw = 0;
  for (int a : answers) bw = std::max(bw, ButtonWidth(CaptionOf(a)));
  int buttonsW = int(answers.size()) * bw + (int(answers.size()) - 1) * 8;
  int textX = kPad + (icon ? kIcon + 14 : 0);
  int contentH = std::max(textH, icon ? kIcon : 0);
  int topH = kPad + contentH + kPad;
  int bottomH = kButtonH + 20;
  // The widest need wins: text, button row or 280. With 100 pixels of text, no icon and two 84
  // pixel buttons, the needs are 140 and 208, so the box is 280 wide.
  int W = std::max({textX + textW + kPad + 8, buttonsW + 2 * kPad, 280});
  int H = topH + bottomH;

  // New widgets join the current group. Clearing it keeps the box a window of its own; the box
  // then becomes current itself and owns what is made until end(), so nothing here is deleted by
  // hand.
  Fl_Group::current(nullptr);
  auto box = std::make_unique<BoxWindow>(W, H, title);
  box->box(FL_FLAT_BOX);
  box->color(FL_BACKGROUND2_COLOR);
  if (icon) new SignWidget(kPad, kPad + (contentH - kIcon) / 2, icon);
  new PromptText(textX, kPad + (contentH - textH) / 2, W - textX - kPad, textH, text);
  // Made before the buttons because children are drawn in order and the strip would otherwise
  // cover them.
  auto* strip = new Fl_Box(0, topH, W, bottomH);
  strip->box(FL_FLAT_BOX);
  strip->color(FL_BACKGROUND_COLOR);

  std::vector<Choice> choices;
  // The callbacks keep pointers to the elements, so the vector must not reallocate while it is
  // filled.
  choices.reserve(answers.size());
  int defaultAnswer = DefaultAnswer(flags);
  int bx = W - kPad - buttonsW;
  for (int a : answers) {
    auto* b = new Fl_Button(bx, topH + 10, bw, kButtonH);
    b->copy_label(CaptionOf(a));
    b->labelsize(kTextSize);
    choices.push_back({box.get(), a});
    b->callback(Chosen, &choices.back());
    box->buttons.push_back(b);
    if (a == defaultAnswer) box->defaultButton = b;
    bx += bw + 8;
  }
  box->end();
  box->focusFirst = box->defaultButton;
  box->escape = EscapeAnswer(flags);
  box->run();
  return box->done ? box->result : defaultAnswer;
}

std::optional<std::string> RunInputBox(const std::string& prompt, const std::string& title,
                                       const std::string& defaultText) {
  std::string text = NormalizeBreaks(prompt);
  fl_open_display();
  fl_font(FL_HELVETICA, kTextSize);
  constexpr int W = 400, kButtonW = 84;
  int textW = W - 3 * 12 - kButtonW;
  // The prompt's area is at least as tall as the two stacked buttons, 2 * 26 + 8 = 60, so the
  // input field below clears them.
  int textH = std::max(int(WrapLines(text, textW).size()) * fl_height(), 2 * kButtonH + 8);
  int inputY = 12 + textH + 12;
  int H = inputY + 24 + 14;

  Fl_Group::current(nullptr);
  auto box = std::make_unique<BoxWindow>(W, H, title);
  new PromptText(12, 12, textW, textH, text);
  auto* ok = new Fl_Button(W - 12 - kButtonW, 12, kButtonW, kButtonH, "OK");
  auto* cancel = new Fl_Button(W - 12 - kButtonW, 12 + kButtonH + 8, kButtonW, kButtonH, "Cancel");
  auto* input = new Fl_Input(12, inputY, W - 24, 24);
  for (Fl_Button* b : {ok, cancel}) b->labelsize(kTextSize);
  input->textsize(kTextSize);
  input->value(defaultText.c_str());
  input->position(input->size(), 0);  // all of it selected, to be typed over
  Choice okChoice{box.get(), mb::OK}, cancelChoice{box.get(), mb::Cancel};
  ok->callback(Chosen, &okChoice);
  cancel->callback(Chosen, &cancelChoice);
  box->end();
  box->buttons = {ok, cancel};
  box->defaultButton = ok;
  box->focusFirst = input;
  box->escape = mb::Cancel;
  box->run();
  // Cancel, Escape and the close box give nullopt, while OK on an empty field gives an empty
  // string; callers can tell the two apart.
  if (!box->done || box->result != mb::OK) return std::nullopt;
  return std::string(input->value());
}

}  // namespace ui::fltk
