#include "platform/ui/fltk/FltkWidgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <cstring>

#include "platform/sys/PointerPictures.h"
#include "platform/ui/fltk/FltkDraw.h"
#include "platform/ui/fltk/FltkGrid.h"
#include "platform/ui/fltk/FltkX11.h"

namespace ui::fltk {

namespace {

// Labels and picture boxes: what they show is noted when drawn (see RedrawWhenShownChanged).
void Drawn(const Fl_Widget* w);
void Forget(const Fl_Widget* w);

// Twips per pixel of the control's own coordinates.
int ScaleOf(const Control& c) {
  // The same choice of unit as in PictureWidget::draw, so that a mouse position given to the
  // program fits the coordinates it draws with.
  if (c.kind() == Kind::PictureBox && static_cast<const PictureBox&>(c).PixelScale) return 1;
  return TwipsPerPixel;
}

// x and y come in pixels and leave in the handler's unit: with a scale of 1 they pass unchanged,
// otherwise they are multiplied up to twips. An empty handler costs nothing.
void RaiseMouse(const MouseHandler& handler, int scale, int x, int y, int button) {
  if (!handler) return;
  MouseHandler h = handler;  // the handler may replace itself
  int shift = ShiftState();
  Raise([&] { h(button, shift, x * scale, y * scale); });
}

// FLTK gives the mouse relative to the window, the handlers want it relative to the control: a
// mouse at 130 on a widget at 100 is reported as 30 pixels. In a drag that leaves the widget the
// values can be negative or beyond its size.
void RaiseControlMouse(Control& c, Fl_Widget* w, const MouseHandler& h, int button) {
  RaiseMouse(h, ScaleOf(c), Fl::event_x() - w->x(), Fl::event_y() - w->y(), button);
}

// Null for a widget that stands in no window, and for one whose top window is not a form's.
FormWindow* FormWindowOf(Fl_Widget* w) {
  if (!w) return nullptr;
  Fl_Window* win = w->top_window();
  return dynamic_cast<FormWindow*>(win);
}

// A control that has no widget yet is judged by its own flags alone. With a widget, visible_r()
// also asks its parents, so a button in a hidden frame does not count as shown.
bool ShowsWidget(const Control& c) {
  auto* w = static_cast<Fl_Widget*>(c.peer);
  return c.Visible && c.Enabled && (!w || w->visible_r());
}

// The first match in the order of the form's controls wins. Hidden and disabled buttons are passed
// over, so Enter and Escape cannot press a button the user could not click.
CommandButton* FindButton(Form& f, bool cancel) {
  for (const auto& up : f.controls()) {
    if (up->kind() != Kind::CommandButton) continue;
    auto* b = static_cast<CommandButton*>(up.get());
    if ((cancel ? b->CancelButton.get() : b->Default.get()) && ShowsWidget(*b)) return b;
  }
  return nullptr;
}

// The kinds that can be the form's active control. When the focus goes to any other kind in the
// same window, FocusLeft leaves the form without an active control.
bool Focusable(Kind k) {
  switch (k) {
    case Kind::TextBox: case Kind::ListBox: case Kind::ComboBox: case Kind::CheckBox:
    case Kind::OptionButton: case Kind::CommandButton:
      return true;
    default:
      return false;
  }
}

void FocusArrived(Control& c) {
  Form* f = c.form();
  if (f && f->activeControl() != &c) f->setActiveControl(&c);
}

// FLTK sends FL_FOCUS to the new widget before FL_UNFOCUS to the old one, and Fl::focus() already
// names the new one here. So the active control is cleared only if it is still c and no focusable
// control has followed.
void FocusLeft(Control& c, Fl_Widget* w) {
  Fl_Widget* now = Fl::focus();
  // Another window (or none) has the keyboard: the form keeps its active control.
  if (!now || now->top_window() != w->top_window()) return;
  Control* next = ControlOf(now);
  if (next && Focusable(next->kind())) return;  // the next control took over as it got the focus
  Form* f = c.form();
  if (f && f->activeControl() == &c) f->setActiveControl(nullptr);
}

// The character a key stands for, as the program's key handlers know it; -1 for none.
int KeyAscii() {
  switch (Fl::event_key()) {
    case FL_BackSpace: return 8;
    case FL_Enter: case FL_KP_Enter: return 13;
    case FL_Escape: return 27;
    case FL_Tab: return -1;
    default: break;
  }
  // Text of more than one byte has no code here: an accented letter is two bytes in UTF-8 and
  // gives -1. A zero byte gives -1 too, which keeps 0 free for a KeyPress handler to say that it
  // took the key.
  if (Fl::event_length() != 1) return -1;
  int ch = static_cast<unsigned char>(Fl::event_text()[0]);
  return ch > 0 && ch < 128 ? ch : -1;
}

// Tells which widgets leave some of their area unpainted. Redrawing such a widget alone would put
// the new picture on top of the old one, so SyncWidget has the window behind it drawn again. For
// check boxes and option buttons the answer depends on the box SyncWidget has just set.
bool SeeThrough(const Control& c, const Fl_Widget& w) {
  switch (c.kind()) {
    case Kind::Label: return c.Transparent;
    case Kind::Image: case Kind::Line: case Kind::Shape: return true;
    case Kind::CheckBox: case Kind::OptionButton: return w.box() == FL_NO_BOX;
    default: return false;
  }
}

// ---- callbacks of the standard widgets ----

void InputChanged(Fl_Widget* w, void*) {
  auto* t = dynamic_cast<TextBox*>(ControlOf(w));
  if (!t) return;
  std::string v = static_cast<Fl_Input*>(w)->value();
  if (v == t->Text.get()) return;
  // The model takes the text before Change is raised, so a handler that reads Text finds what the
  // user has typed.
  t->Text.setQuiet(v);
  Raise(t->Change);
}

void ListPicked(Fl_Widget* w, void*) {
  auto* l = dynamic_cast<ListControl*>(ControlOf(w));
  if (!l) return;
  int index = l->kind() == Kind::ComboBox ? static_cast<Fl_Choice*>(w)->value()
                                          : static_cast<Fl_Browser*>(w)->value() - 1;
  if (auto* lw = dynamic_cast<ListWidget*>(w)) lw->showOnly(index + 1);
  if (index != l->ListIndex) l->ListIndex = index;  // raises Click
}

void CheckClicked(Fl_Widget* w, void*) {
  auto* c = dynamic_cast<CheckBox*>(ControlOf(w));
  // FLTK has switched the button before it calls back, so value() is the new state.
  if (c) c->Value = static_cast<Fl_Button*>(w)->value() ? 1 : 0;
}

void OptionClicked(Fl_Widget* w, void*) {
  auto* o = dynamic_cast<OptionButton*>(ControlOf(w));
  if (!o) return;
  // A click on an option that is already on changes no value, so Click has to be raised by hand.
  // The callback comes in that case because MakeWidget asks for FL_WHEN_RELEASE_ALWAYS.
  if (o->Value) Raise(o->Click);
  else o->Value = true;  // raises Click and clears the others
}

void ButtonClicked(Fl_Widget* w, void*) {
  if (auto* b = dynamic_cast<CommandButton*>(ControlOf(w))) b->Press();
}

void NoCallback(Fl_Widget*, void*) {}

// The base for widgets without handling of their own. Its 0 does not lose mouse events:
// HandleControlEvent answers 1 for them whatever the base returned.
int NoBase(int) { return 0; }

}  // namespace

// The user data is cast unchecked, so a widget passed in here must keep either its Control or null
// there. Null comes back for an unbound widget and for a form window, whose user data is null.
Control* ControlOf(const Fl_Widget* w) {
  if (!w) return nullptr;
  // A text area's own scroll bars keep the text area in their user data.
  if (w->parent() && dynamic_cast<const TextAreaWidget*>(w->parent())) return nullptr;
  return static_cast<Control*>(w->user_data());
}

// With a null control the widget is cut loose: events then go to FLTK's handling alone and the
// callback does nothing. Binding a control again later does not bring the old callback back.
void Bind(Fl_Widget& w, Control* c) {
  w.user_data(c);
  if (!c) w.callback(NoCallback, nullptr);
}

// A single mark goes, a doubled one stays as one character: "&Save" gives "Save", "A && B" gives
// "A & B". A mark at the very end is dropped.
std::string StripAccessMarks(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

// ---- pointers ----

void SetWindowPointer(Fl_Window* win, MousePointer p, const Picture* icon) {
  // A window that is not shown has no X window yet that could carry a pointer.
  if (!win || !win->shown()) return;
  switch (int(p)) {
    case 2: win->cursor(FL_CURSOR_CROSS); return;
    case 3: win->cursor(FL_CURSOR_INSERT); return;
    case 5: case 15: win->cursor(FL_CURSOR_MOVE); return;
    case 6: win->cursor(FL_CURSOR_NESW); return;
    case 7: win->cursor(FL_CURSOR_NS); return;
    case 8: win->cursor(FL_CURSOR_NWSE); return;
    case 9: win->cursor(FL_CURSOR_WE); return;
    case 11: case 13: win->cursor(FL_CURSOR_WAIT); return;
    case 14: win->cursor(FL_CURSOR_HELP); return;
    case int(MousePointer::Custom): {
      if (icon && !icon->empty()) {
        if (Fl_RGB_Image* img = RgbPicture(icon->path)) {
          // The program's own pointer pictures say where they point; others point with their
          // top-left corner.
          int hx = 0, hy = 0;
          std::string name = icon->path.substr(icon->path.find_last_of('/') + 1);
          for (const auto& known : {platform::kLinkPointer, platform::kGridPointer})
            if (name == known.file) hx = known.hotX, hy = known.hotY;
          // The hot spot must lie inside the picture: in one 16 pixels wide it is moved to 15 at
          // most.
          win->cursor(img, std::min(hx, img->w() - 1), std::min(hy, img->h() - 1));
          return;
        }
      }
      // A Custom pointer without a picture, or with one that cannot be read, ends up here.
      win->cursor(FL_CURSOR_HAND);
      return;
    }
    default: win->cursor(FL_CURSOR_DEFAULT); return;
  }
}

// The first pointer that is not Default wins: the screen's, then the control's own, then the
// form's. If all three are Default, a text box is left alone and anything else gets FLTK's default
// pointer.
void PointAt(Fl_Widget* w) {
  FormWindow* fw = FormWindowOf(w);
  if (!fw || !fw->form) return;
  MousePointer p = ScreenPointer();
  const Picture* icon = nullptr;
  Control* c = w == fw ? nullptr : ControlOf(w);
  if (p == MousePointer::Default && c && c->Pointer != MousePointer::Default) {
    p = c->Pointer;
    // Only a control's own pointer brings a picture along. A Custom pointer of the screen or the
    // form leaves icon null, and SetWindowPointer shows the hand.
    icon = &c->MouseIcon;
  }
  if (p == MousePointer::Default) p = fw->form->Pointer;
  // A text box shows FLTK's text pointer unless the program chose one.
  if (p == MousePointer::Default && c && c->kind() == Kind::TextBox) return;
  SetWindowPointer(fw, p, icon);
}

// ---- the model's events ----

int HandleControlEvent(Fl_Widget* w, Glue& g, int e, const std::function<int(int)>& base) {
  // base is the widget's own FLTK handling, and an unbound widget gets just that. The order of
  // base and the program's handler differs by event: a press or release reaches the program first,
  // a move or drag reaches FLTK first. The widget itself must outlive the handlers, as it is asked
  // for its control afterwards.
  Control* c = ControlOf(w);
  if (!c) return base(e);
  switch (e) {
    case FL_ENTER:
      base(e);
      PointAt(w);
      RaiseControlMouse(*c, w, c->MouseMove, HeldButtons());
      return 1;
    case FL_MOVE:
      base(e);
      RaiseControlMouse(*c, w, c->MouseMove, HeldButtons());
      return 1;
    case FL_LEAVE:
      base(e);
      return 1;
    case FL_PUSH: {
      int b = PressedButton();
      // event_clicks() is 0 for a first press and above 0 for a press that follows quickly on the
      // same spot. Widgets with dblClicks off get a MouseDown for these presses as well.
      bool dbl = g.dblClicks && b == LeftButton && Fl::event_clicks() > 0;
      // With ownClick the Click is raised in this function and not by a widget callback. A double
      // click then runs as MouseDown, MouseUp, Click, DblClick, MouseUp; dblPending keeps the
      // second release from raising another Click.
      if (dbl && g.ownClick) {
        // The second press of a double click is the DblClick (no MouseDown of its own).
        g.dblPending = true;
        Raise(c->DblClick);
      } else {
        RaiseControlMouse(*c, w, c->MouseDown, b);
      }
      if (!ControlOf(w)) return 1;
      base(e);
      // Widgets without ownClick get the MouseDown too, and their DblClick only after FLTK has
      // dealt with the press.
      if (dbl && !g.ownClick && ControlOf(w)) Raise(c->DblClick);
      return 1;
    }
    case FL_DRAG:
      base(e);
      RaiseControlMouse(*c, w, c->MouseMove, HeldButtons());
      return 1;
    case FL_RELEASE: {
      int b = PressedButton();
      // Button and position are read before MouseUp is raised: a handler that lets other events
      // through, for instance by showing a dialog, would change FLTK's current event.
      bool inside = Fl::event_inside(w);
      RaiseControlMouse(*c, w, c->MouseUp, b);
      if (!ControlOf(w)) return 1;
      base(e);
      bool click = g.ownClick && b == LeftButton && inside && !g.dblPending;
      g.dblPending = false;
      if (click && ControlOf(w)) Raise(c->Click);
      return 1;
    }
    case FL_FOCUS: {
      int r = base(e);
      // A widget that refuses the focus returns 0 and does not become the active control.
      if (r && Focusable(c->kind())) FocusArrived(*c);
      return r;
    }
    case FL_UNFOCUS: {
      int r = base(e);
      if (Focusable(c->kind())) FocusLeft(*c, w);
      return r;
    }
    default:
      return base(e);
  }
}

// The children are offered presses and moves first, through base; what they leave counts as the
// container's own event.
int HandleContainerEvent(Fl_Group* g, Glue& glue, int e, const std::function<int(int)>& base) {
  Control* c = ControlOf(g);
  if (!c) return base(e);
  switch (e) {
    case FL_PUSH:
      if (base(e)) return 1;  // one of its children took it
      // The 1 returned here makes the container FLTK's pushed widget. FLTK sends the following
      // drags and the release straight to that widget, which is why these need not be offered to
      // the children.
      return HandleControlEvent(g, glue, e, NoBase);
    case FL_ENTER:
    case FL_MOVE: {
      Fl_Widget* before = Fl::belowmouse();
      int r = base(e);
      // base has passed the event down and moved belowmouse() to a child if there is one under the
      // mouse. The container gets its MouseMove only on its bare ground, and sets the pointer only
      // on arriving there, from outside or from a child.
      if (Fl::belowmouse() == g) {
        if (before != g) PointAt(g);
        RaiseControlMouse(*c, g, c->MouseMove, HeldButtons());
      }
      return r;
    }
    case FL_DRAG:
    case FL_RELEASE:
      return HandleControlEvent(g, glue, e, NoBase);
    case FL_SHORTCUT:
      // Enter is for the window's default button, not for moving the focus on.
      if (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) return 0;
      return base(e);
    default:
      return base(e);
  }
}

// ---- form windows ----

FormWindow::FormWindow(Form& f, int w, int h) : Fl_Double_Window(w, h), form(&f) {
  // Ends the group the constructor has opened, so that widgets made later do not become children
  // of this window by accident.
  end();
  box(FL_FLAT_BOX);
  // Without a resizable FLTK leaves the children where they are when the window changes size;
  // their places come from the model.
  resizable(nullptr);
  user_data(nullptr);
  callback(OnClose);
}

FormWindow::~FormWindow() = default;

namespace {
void NoteFrameDrawn();

// Where the marked controls of a group stand: those marked themselves whole, and for a group
// with marked controls inside, theirs; a group marked inside with no marked control draws a
// part of its own (a grid's cells), and counts whole.
void CollectMarked(Fl_Group& g, std::vector<PxRect>& out) {
  for (int i = 0; i < g.children(); ++i) {
    Fl_Widget* c = g.child(i);
    if (!c->damage() || !c->visible() || c->as_window() || c->w() <= 0 || c->h() <= 0) continue;
    const size_t before = out.size();
    if (Fl_Group* inner = c->as_group(); inner && c->damage() == FL_DAMAGE_CHILD) CollectMarked(*inner, out);
    if (out.size() == before) out.push_back({c->x(), c->y(), c->w(), c->h()});
  }
}
}  // namespace

void FormWindow::flush() {
  NoteFrameDrawn();
  if (damage() == FL_DAMAGE_CHILD) {
    std::vector<PxRect> marked;
    CollectMarked(*this, marked);
    if (!marked.empty()) LimitNextDrawing(this, marked.data(), int(marked.size()));
  }
  Fl_Double_Window::flush();
}

void FormWindow::OnClose(Fl_Widget* w, void*) {
  auto* fw = static_cast<FormWindow*>(w);
  // Escape closes nothing; a window's Cancel button is for that.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  if (!fw->form) {
    fw->hide();
    return;
  }
  // A dialog without a control box closes only through its buttons: a close that the window
  // manager sends anyway is its Cancel.
  if (!fw->form->ControlBox) {
    if (CommandButton* b = FindButton(*fw->form, true)) b->Press();
    return;
  }
  fw->form->CloseBox();  // a QueryUnload may keep it open
}

namespace {

// A plain letter, digit or sign typed (no Alt, Ctrl or Meta held).
bool PlainCharacter() {
  if (Fl::event_state() & (FL_ALT | FL_CTRL | FL_META)) return false;
  const char* t = Fl::event_text();
  return Fl::event_length() > 0 && static_cast<unsigned char>(t[0]) > ' ' && t[0] != 0x7f;
}

// Alt and a button's underlined letter press the button (check box, option): of the window's
// buttons that have it, the first as the window reads, from the top left (FLTK would ask the
// one under the mouse first).
bool PressAccessKey(Form& f) {
  if (!(Fl::event_state() & FL_ALT)) return false;
  Fl_Widget* first = nullptr;
  for (const auto& c : f.controls()) {
    Kind k = c->kind();
    if (k != Kind::CommandButton && k != Kind::CheckBox && k != Kind::OptionButton) continue;
    auto* w = static_cast<Fl_Widget*>(c->peer);
    if (!w || !ShowsWidget(*c) || !w->active_r() || !w->test_shortcut()) continue;
    if (!first || w->y() < first->y() || (w->y() == first->y() && w->x() < first->x())) first = w;
  }
  return first && first->handle(FL_SHORTCUT);
}

}  // namespace

int FormWindow::handle(int e) {
  if (!form) return Fl_Double_Window::handle(e);
  switch (e) {
    case FL_PUSH:
      if (Fl_Double_Window::handle(e)) return 1;
      pressed_ = true;
      return 1;
    case FL_DRAG:
      if (!pressed_) return Fl_Double_Window::handle(e);
      RaiseMouse(form->OnMouseMove, TwipsPerPixel, Fl::event_x(), Fl::event_y(), HeldButtons());
      return 1;
    case FL_RELEASE:
      if (!pressed_) return Fl_Double_Window::handle(e);
      pressed_ = false;
      if (Fl::event_button() == FL_LEFT_MOUSE && Fl::event_inside(0, 0, w(), h())) Raise(form->OnClick);
      return 1;
    case FL_ENTER:
    case FL_MOVE: {
      Fl_Widget* before = Fl::belowmouse();
      int r = Fl_Double_Window::handle(e);
      if (form && Fl::belowmouse() == this) {
        if (before != this) PointAt(this);
        RaiseMouse(form->OnMouseMove, TwipsPerPixel, Fl::event_x(), Fl::event_y(), HeldButtons());
      }
      return r;
    }
    case FL_SHORTCUT: {
      // FLTK offers a key to the window under the mouse too: only the window that has the
      // keyboard acts on it.
      if (Fl_Window* to = KeyEventWindow(); to && to != this) return 0;
      int key = Fl::event_key();
      // An access key acts with Alt only: a plain letter typed outside a text box does nothing.
      if (PlainCharacter()) return 0;
      // Enter is the default button's (FLTK's groups would move the focus on with it).
      bool enter = key == FL_Enter || key == FL_KP_Enter;
      if (!enter && PressAccessKey(*form)) return 1;
      if (!enter && Fl_Double_Window::handle(e)) return 1;  // a menu's shortcut
      if (enter) {
        // Enter presses the button that has the focus, else the window's default button.
        CommandButton* b = nullptr;
        if (Control* focused = ControlOf(Fl::focus()); focused && focused->kind() == Kind::CommandButton &&
                                                       Fl::focus()->top_window() == this)
          b = static_cast<CommandButton*>(focused);
        if (!b) b = FindButton(*form, false);
        if (!b) return 0;
        b->Press();
        return 1;
      }
      if (key == FL_Escape) {
        if (CommandButton* b = FindButton(*form, true)) b->Press();
        // A window beside the main ones (no minimize button) with no Cancel button closes.
        else if (form->ControlBox && !form->MinButton && !form->modal()) form->CloseBox();
        return 1;
      }
      return 0;
    }
    // Unmapped while still shown: the user minimized the window; mapped: it is back.
    case FL_HIDE:
      if (shown()) form->noteWindowState(Form::Minimized);
      return Fl_Double_Window::handle(e);
    case FL_SHOW:
      // (FLTK's own hints went with the map just now, before the manager reads them.)
      SetWindowButtons(this, *form);
      form->noteWindowState(Form::Normal);
      return Fl_Double_Window::handle(e);
    default:
      return Fl_Double_Window::handle(e);
  }
}

void FormWindow::resize(int X, int Y, int W, int H) {
  bool sized = W != w() || H != h();
  Fl_Double_Window::resize(X, Y, W, H);
  // While OnResize runs, a further change of size goes to FLTK only. A handler that sizes its own
  // window would otherwise call itself again and again.
  if (!form || resizing_) return;
  form->Left = X * TwipsPerPixel;
  form->Top = Y * TwipsPerPixel;
  // A window that was merely moved gets its new Left and Top but no OnResize.
  if (!sized) return;
  form->Width = W * TwipsPerPixel;
  form->Height = H * TwipsPerPixel;
  resizing_ = true;
  Raise(form->OnResize);
  resizing_ = false;
}

// ---- labels, images, lines, shapes ----

int LabelWidget::handle(int e) { return HandleControlEvent(this, glue, e, NoBase); }

void LabelWidget::draw() {
  auto* l = dynamic_cast<Label*>(ControlOf(this));
  if (!l) return;
  Drawn(this);
  fl_push_clip(x(), y(), w(), h());
  if (!l->Transparent) fl_rectf(x(), y(), w(), h(), ToFl(l->BackColor));
  int inset = l->BorderStyle ? room::LabelBorder : 0;
  UseFont(l->FontProp);
  Fl_Color fg = ToFl(l->ForeColor);
  fl_color(active_r() ? fg : fl_inactive(fg));
  Fl_Align a = l->Alignment == 1 ? FL_ALIGN_RIGHT : l->Alignment == 2 ? FL_ALIGN_CENTER : FL_ALIGN_LEFT;
  DrawTextBlock(l->Caption.get(), x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset, a, true,
                l->FontProp->underline);
  if (l->BorderStyle) fl_draw_box(FL_THIN_DOWN_FRAME, x(), y(), w(), h(), ToFl(l->BackColor));
  fl_pop_clip();
}

int ImageWidget::handle(int e) { return HandleControlEvent(this, glue, e, NoBase); }

void ImageWidget::draw() {
  auto* im = dynamic_cast<Image*>(ControlOf(this));
  if (!im || im->PictureProp->empty()) return;
  const std::string& path = im->PictureProp->path;
  Fl_Image* img = im->Stretch ? ScaledPicture(path, w(), h()) : PictureImage(path);
  if (!img) return;
  fl_push_clip(x(), y(), w(), h());
  img->draw(x(), y());
  fl_pop_clip();
}

void LineWidget::draw() {
  auto* l = dynamic_cast<LineControl*>(ControlOf(this));
  if (!l) return;
  // X1 to Y2 count from the line's container, and the difference is the container's origin in the
  // window. With AbsLeft 1500 and Left 300 the origin is 1200, so X1 = 300 lies at 1500 twips.
  // RectOf adds it in the same way before rounding, so that the line stays inside its widget.
  int ox = l->AbsLeft() - l->Left, oy = l->AbsTop() - l->Top;
  fl_color(ToFl(l->BorderColor));
  fl_line_style(FL_SOLID, 1);
  fl_line(Px(ox + l->X1), Px(oy + l->Y1), Px(ox + l->X2), Px(oy + l->Y2));
  // The line style is shared by all FLTK drawing and has to be set back.
  fl_line_style(0);
}

void ShapeWidget::draw() {
  auto* s = dynamic_cast<Shape*>(ControlOf(this));
  if (!s) return;
  int X = x(), Y = y(), W = w(), H = h();
  int type = s->ShapeType;
  // These types use the largest square that fits, in the middle: in 100 x 60 the side is 60 and
  // the shape starts 20 pixels in from the left.
  if (type == Shape::Square || type == Shape::Circle || type == 5) {
    int side = std::min(W, H);
    X += (W - side) / 2;
    Y += (H - side) / 2;
    W = H = side;
  }
  if (W <= 0 || H <= 0) return;
  bool fill = !s->FillTransparent;
  Fl_Color border = ToFl(s->BorderColor), inside = ToFl(s->BackColor);
  switch (type) {
    case Shape::Oval:
    case Shape::Circle:
      if (fill) {
        fl_color(inside);
        fl_pie(X, Y, W, H, 0, 360);
      }
      fl_color(border);
      fl_arc(X, Y, W, H, 0, 360);
      break;
    case Shape::RoundedRectangle:
    case 5: {
      // The corner radius is a quarter of the shorter side, kept between 2 and 12: a 100 x 20
      // shape gets 5, a 200 x 100 one gets 12 instead of 25. Two crossing bars and four quarter
      // discs fill the area; straight lines and arcs then follow the same corners.
      int r = std::clamp(std::min(W, H) / 4, 2, 12), d = 2 * r;
      if (fill) {
        fl_color(inside);
        fl_rectf(X + r, Y, W - d, H);
        fl_rectf(X, Y + r, W, H - d);
        fl_pie(X, Y, d, d, 90, 180);
        fl_pie(X + W - d, Y, d, d, 0, 90);
        fl_pie(X, Y + H - d, d, d, 180, 270);
        fl_pie(X + W - d, Y + H - d, d, d, 270, 360);
      }
      fl_color(border);
      fl_xyline(X + r, Y, X + W - 1 - r);
      fl_xyline(X + r, Y + H - 1, X + W - 1 - r);
      fl_yxline(X, Y + r, Y + H - 1 - r);
      fl_yxline(X + W - 1, Y + r, Y + H - 1 - r);
      fl_arc(X, Y, d, d, 90, 180);
      fl_arc(X + W - d, Y, d, d, 0, 90);
      fl_arc(X, Y + H - d, d, d, 180, 270);
      fl_arc(X + W - d, Y + H - d, d, d, 270, 360);
      break;
    }
    default:
      if (fill) fl_rectf(X, Y, W, H, inside);
      fl_color(border);
      fl_rect(X, Y, W, H);
      break;
  }
}

// ---- picture boxes and frames ----

PictureWidget::PictureWidget(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  end();
  resizable(nullptr);
  box(FL_NO_BOX);
}

int PictureWidget::handle(int e) {
  return HandleContainerEvent(this, glue, e, [this](int ev) { return Fl_Group::handle(ev); });
}

void PictureWidget::draw() {
  auto* p = dynamic_cast<PictureBox*>(ControlOf(this));
  if (!p) return;
  bool full = damage() & ~FL_DAMAGE_CHILD;
  fl_push_clip(x(), y(), w(), h());
  if (full) {
    Drawn(this);
    fl_rectf(x(), y(), w(), h(), ToFl(p->BackColor));
    if (Fl_Image* img = PictureImage(p->PictureProp->path)) img->draw(x(), y());
    bool pixels = p->PixelScale;
    auto len = [pixels](int v) { return pixels ? v : Px(v); };
    auto px = [&](int v) { return x() + len(v); };
    auto py = [&](int v) { return y() + len(v); };
    for (const DrawItem& d : p->displayList()) {
      switch (d.type) {
        case DrawItem::Type::Picture:
          if (Fl_Image* img = ScaledPicture(d.picture.path, len(d.w), len(d.h))) img->draw(px(d.x), py(d.y));
          break;
        case DrawItem::Type::Text:
          UseFont(d.font);
          fl_color(ToFl(d.color));
          DrawTextBlock(d.text, px(d.x), py(d.y), 1 << 20, std::max(0, y() + h() - py(d.y)), FL_ALIGN_LEFT, false,
                        d.font.underline);
          break;
        case DrawItem::Type::Line:
          fl_color(ToFl(d.color));
          fl_line(px(d.x), py(d.y), px(d.w), py(d.h));
          break;
        case DrawItem::Type::Box:
          fl_color(ToFl(d.color));
          fl_rect(px(d.x), py(d.y), len(d.w) + 1, len(d.h) + 1);
          break;
        case DrawItem::Type::FilledBox:
          fl_rectf(px(d.x), py(d.y), len(d.w) + 1, len(d.h) + 1, ToFl(d.color));
          break;
      }
    }
  }
  draw_children();
  if (full && p->BorderStyle) fl_draw_box(FL_DOWN_FRAME, x(), y(), w(), h(), FL_BACKGROUND_COLOR);
  fl_pop_clip();
}

FrameWidget::FrameWidget(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  end();
  resizable(nullptr);
  box(FL_NO_BOX);
}

int FrameWidget::handle(int e) {
  return HandleContainerEvent(this, glue, e, [this](int ev) { return Fl_Group::handle(ev); });
}

void FrameWidget::draw() {
  auto* f = dynamic_cast<Frame*>(ControlOf(this));
  if (!f) return;
  bool full = damage() & ~FL_DAMAGE_CHILD;
  fl_push_clip(x(), y(), w(), h());
  if (full) {
    Fl_Color bg = ToFl(f->BackColor);
    fl_rectf(x(), y(), w(), h(), bg);
    UseFont(f->FontProp);
    int th = fl_height();
    // The frame's upper line runs through the middle of the caption: with a font 16 pixels high it
    // lies 8 pixels down, and a 100 pixel control has a frame 92 high. The patch of background
    // under the caption then breaks the line.
    int top = y() + th / 2;
    fl_draw_box(FL_ENGRAVED_FRAME, x(), top, w(), h() - (top - y()), bg);
    std::string caption = StripAccessMarks(f->Caption.get());
    if (!caption.empty()) {
      int tw = int(fl_width(caption.c_str()) + 0.5);
      int left = x() + room::FrameCaptionLeft;
      fl_rectf(left - room::FrameCaptionPad, y(), tw + 2 * room::FrameCaptionPad, th, bg);
      Fl_Color fg = ToFl(f->ForeColor);
      fl_color(active_r() ? fg : fl_inactive(fg));
      fl_draw(caption.c_str(), left, y() + th - fl_descent());
    }
  }
  draw_children();
  fl_pop_clip();
}

// ---- the news strip ----

namespace {
constexpr int kItemGap = 36;

// The ticker's frames: at most 15 a second, whatever its scroll delay. Each frame wakes the
// program and the display, which is nearly all a frame costs; 15 a second is every fourth
// picture of a 60 Hz screen, so each frame stands on the screen equally long.
constexpr double kTickerFrameSeconds = 1.0 / 15;
// The ticker's two delays in seconds; a control without its model scrolls 40 pixels a second.
double StepSeconds(const NewsTicker* t) { return (t ? std::max(1, t->ScrollDelay.get()) : 25) / 1000.0; }
double PauseSeconds(const NewsTicker* t) { return (t ? std::max(0, t->PauseDelay.get()) : 0) / 1000.0; }

double Now();

// The strips that scroll now (their frames' timer set).
std::unordered_set<TickerWidget*>& Scrolling() {
  static std::unordered_set<TickerWidget*> scrolling;
  return scrolling;
}
}  // namespace

double TickerFrameSeconds(double step) { return std::max(step, kTickerFrameSeconds); }

int TickerPixels(double& owed, double gone, double step) {
  // A strip held up (a long handler) goes on from where it stood rather than jump.
  owed += std::clamp(gone, 0.0, 2 * TickerFrameSeconds(step)) / step;
  const int pixels = int(owed + 1e-9);
  owed = std::max(0.0, owed - pixels);
  return pixels;
}

bool KeepsTickerBeat(double timerSeconds, double step) {
  // A beat of whole frames: the frames laid on one tick fall on the next ones as well.
  const double frame = TickerFrameSeconds(step);
  return timerSeconds >= frame - 1e-9 && std::fabs(std::remainder(timerSeconds, frame)) < 1e-6;
}

void TakeTickerFrames(double timerSeconds) {
  std::vector<TickerWidget*> now(Scrolling().begin(), Scrolling().end());
  for (TickerWidget* t : now) t->takeFrame(timerSeconds);
}

void TickerWidget::takeFrame(double timerSeconds) {
  if (!Scrolling().count(this) || standing_ || !KeepsTickerBeat(timerSeconds, StepSeconds(dynamic_cast<NewsTicker*>(ControlOf(this)))))
    return;
  Fl::remove_timeout(Tick, this);
  Tick(this);
}

TickerWidget::TickerWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) { glue.dblClicks = false; }

TickerWidget::~TickerWidget() {
  Fl::remove_timeout(Tick, this);
  Scrolling().erase(this);
  dropStrip();
}

void TickerWidget::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  items_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t semi = text.find(';', start);
    if (semi == std::string::npos) semi = text.size();
    items_.push_back(text.substr(start, semi - start));
    start = semi + 1;
  }
  measured_ = false;
  dropStrip();
  offset_ = due_ = 0;
  hover_ = pressed_ = -1;
  startTicking();
  redraw();
}

void TickerWidget::startTicking() {
  if (items_.empty() || !Scrolling().insert(this).second) return;  // already scrolling
  standing_ = false;
  lastFrame_ = Now();
  Fl::add_timeout(StepSeconds(dynamic_cast<NewsTicker*>(ControlOf(this))), Tick, this);
}

void TickerWidget::Tick(void* self) {
  auto* t = static_cast<TickerWidget*>(self);
  // Out of sight or under the mouse the strip stands, without a timer: showing it again
  // (FL_SHOW, a drawing) or the mouse leaving it starts it again.
  Fl_Window* win = t->window();
  if (t->items_.empty() || !t->visible_r() || !win || !win->shown() || Fl::belowmouse() == t) {
    Scrolling().erase(t);
    return;
  }
  const auto* model = dynamic_cast<NewsTicker*>(ControlOf(t));
  // A pixel each scroll delay, shown in frames of several pixels when the delay is shorter
  // than a frame. The pixels due are counted from the time gone by, with their fraction, so
  // the text keeps its speed exactly (a delay of 10 ms: 6, 7 and 7 pixels a frame); a frame
  // taken early moves fewer. After a stand the text starts again with a step.
  const double step = StepSeconds(model);
  const double frame = TickerFrameSeconds(step);
  const double now = Now();
  int pixels = TickerPixels(t->due_, t->standing_ ? step : now - t->lastFrame_, step);
  t->standing_ = false;
  t->lastFrame_ = now;
  // An item about to reach the left edge ends the frame there and stands for the pause.
  bool arrived = false;
  if (t->measured_)
    for (int start : t->starts_) {
      int to = t->stripLeft() + start - t->x();
      if (to > 0 && to <= pixels) {
        pixels = to;
        arrived = true;
      }
    }
  t->offset_ += pixels;
  if (t->measured_ && t->stripLeft() + t->total_ < t->x()) t->offset_ = 0;  // round again from the right
  const double pause = PauseSeconds(model);
  if (arrived) {
    t->due_ = 0;  // the frame cut short
    t->standing_ = pause > 0;
  }
  Fl::repeat_timeout(arrived ? (pause > 0 ? pause : pixels * step) : frame, Tick, self);
  if (pixels > 0 && !t->copyInView()) t->redraw();
}

void TickerWidget::measure() {
  auto* t = dynamic_cast<NewsTicker*>(ControlOf(this));
  UseFont(t ? t->FontProp.get() : Font());
  starts_.clear();
  widths_.clear();
  int pos = 0;
  for (const auto& item : items_) {
    starts_.push_back(pos);
    int w = int(fl_width(item.c_str()) + 0.5);
    widths_.push_back(w);
    // The gap follows each item, the last one too. Widths of 50 and 30 give starts of 0 and 86 and
    // a total of 152.
    pos += w + kItemGap;
  }
  total_ = pos;
  measured_ = true;
}

// A position in a gap belongs to no item: with widths 50 and 30, 60 pixels into the strip gives -1
// and 90 gives item 1. Before the first drawing nothing is measured and the answer is -1.
int TickerWidget::itemAt(int mouseX) const {
  if (!measured_) return -1;
  int rel = mouseX - stripLeft();
  for (size_t i = 0; i < starts_.size(); ++i)
    if (rel >= starts_[i] && rel < starts_[i] + widths_[i]) return int(i);
  return -1;
}

int TickerWidget::handle(int e) {
  return HandleControlEvent(this, glue, e, [this](int ev) {
    switch (ev) {
      case FL_SHOW:
        startTicking();
        return 0;
      case FL_ENTER:
      case FL_MOVE: {
        int at = itemAt(Fl::event_x());
        if (at != hover_) {
          hover_ = at;
          redraw();
        }
        return 1;
      }
      case FL_LEAVE:
        hover_ = -1;
        redraw();
        startTicking();
        return 1;
      case FL_PUSH:
        pressed_ = Fl::event_button() == FL_LEFT_MOUSE ? itemAt(Fl::event_x()) : -1;
        redraw();
        return 1;
      case FL_RELEASE: {
        int at = itemAt(Fl::event_x()), was = pressed_;
        pressed_ = -1;
        redraw();
        auto* t = dynamic_cast<NewsTicker*>(ControlOf(this));
        if (t && at >= 0 && at == was && t->ItemClick) {
          auto h = t->ItemClick;
          Raise([&] { h(at + 1); });  // the program counts items from 1
        }
        return 1;
      }
      default:
        return 0;
    }
  });
}

namespace {
// The strip's own colours unless the program gave some: light text on dark grey.
Fl_Color TickerBack(const NewsTicker* t) {
  Color c = t ? t->BackColor.get() : SystemButtonFace;
  return c >= SystemColorBase ? fl_rgb_color(64, 64, 64) : ToFl(c);
}
Fl_Color TickerFore(const NewsTicker* t) {
  Color c = t ? t->ForeColor.get() : SystemWindowText;
  return c >= SystemColorBase ? fl_rgb_color(235, 235, 235) : ToFl(c);
}
// The widest picture X makes.
constexpr int kWidestStrip = 32767;
}  // namespace

// The items with their left edge at `left`, in the strip `top` high; with `bands`, the item
// pressed and the item under the mouse on a band of their colour. Items out of the clip
// are left out.
void TickerWidget::drawItems(int left, int top, bool bands) {
  auto* t = dynamic_cast<NewsTicker*>(ControlOf(this));
  UseFont(t ? t->FontProp.get() : Font());
  int base = top + (h() + fl_height()) / 2 - fl_descent();
  for (size_t i = 0; i < items_.size(); ++i) {
    int ix = left + starts_[i];
    if (fl_not_clipped(ix - 4, top, widths_[i] + kItemGap + 8, h()) == 0) continue;
    int at = int(i);
    if (bands && t && (at == pressed_ || at == hover_)) {
      Color band = at == pressed_ ? t->ClickColor.get() : t->HighlightColor.get();
      fl_rectf(ix - 4, top + 2, widths_[i] + 8, h() - 4, ToFl(band));
    }
    fl_color(TickerFore(t));
    fl_draw(items_[i].c_str(), ix, base);
    if (bands && at == hover_) fl_xyline(ix, base + 2, ix + widths_[i]);
    fl_color(fl_rgb_color(150, 150, 150));
    fl_pie(ix + widths_[i] + kItemGap / 2 - 2, top + h() / 2 - 2, 5, 5, 0, 360);
  }
}

void TickerWidget::dropStrip() {
  if (strip_) fl_delete_offscreen(Fl_Offscreen(strip_));
  strip_ = 0;
  stripKey_.clear();
}

bool TickerWidget::stripReady() {
  auto* t = dynamic_cast<NewsTicker*>(ControlOf(this));
  const Font f = t ? t->FontProp.get() : Font();
  std::string key = std::to_string(w()) + "x" + std::to_string(h()) + " " + std::to_string(TickerBack(t)) + " " +
                    std::to_string(TickerFore(t)) + " " + f.name + " " + std::to_string(f.size) + " " +
                    std::to_string(f.bold) + std::to_string(f.italic) + std::to_string(f.underline);
  if (strip_ && key == stripKey_) return true;
  dropStrip();
  measure();
  const int width = total_ + 2 * w();
  if (items_.empty() || w() <= 0 || h() <= 0 || width > kWidestStrip || !fl_window) return false;
  Fl_Offscreen pix = fl_create_offscreen(width, h());
  if (!pix) return false;
  fl_begin_offscreen(pix);
  fl_push_no_clip();
  fl_rectf(0, 0, width, h(), TickerBack(t));
  drawItems(w(), 0, false);
  fl_pop_clip();
  fl_end_offscreen();
  strip_ = pix;
  stripKey_ = key;
  return true;
}

bool TickerWidget::copyInView() {
  if (!strip_ || hover_ >= 0 || pressed_ >= 0 || damage() || !measured_) return false;
  return CopyOntoWindow(window(), strip_, x() - stripLeft() + w(), 0, w(), h(), x(), y());
}

void TickerWidget::draw() {
  auto* t = dynamic_cast<NewsTicker*>(ControlOf(this));
  startTicking();  // shown again: a minimized window brought back, a control made visible
  fl_push_clip(x(), y(), w(), h());
  if (hover_ < 0 && pressed_ < 0 && stripReady()) {
    fl_copy_offscreen(x(), y(), w(), h(), strip_, x() - stripLeft() + w(), 0);
  } else {
    fl_rectf(x(), y(), w(), h(), TickerBack(t));
    measure();
    drawItems(stripLeft(), y(), true);
  }
  fl_pop_clip();
}

// ---- text boxes ----

int AlignedInput::shift() {
  // The distance the text is moved to the right; 0 leaves everything to FLTK. For a field 100 wide
  // with 4 for the box and a text of 40, 54 pixels are free: the shift is 52 on the right and 27
  // in the centre.
  if (alignment == 0 || input_type() == FL_MULTILINE_INPUT) return 0;
  fl_font(textfont(), textsize());
  // FLTK starts the text a pixel into the field; on the right the cursor needs its room.
  int room = w() - Fl::box_dw(box()) - 2 - int(fl_width(value(), size()) + 0.5);
  if (alignment == 1) room -= 2;
  if (room <= 0) return 0;  // a text wider than the box scrolls as in any box
  return alignment == 1 ? room : room / 2;
}

void AlignedInput::draw() {
  if (input_type() == FL_HIDDEN_INPUT) return;
  int s = shift();
  // A moved text is drawn whole: FLTK would draw only what changed, where it was.
  if (s != 0 || s != drawnShift_) clear_damage(uchar(damage() | FL_DAMAGE_ALL));
  // Kept for the next drawing: when a shift goes back to 0, the text has to be drawn whole once
  // more to clear it from its old place.
  drawnShift_ = s;
  Fl_Boxtype b = box();
  if (damage() & FL_DAMAGE_ALL) draw_box(b, color());
  drawtext(x() + Fl::box_dx(b) + s, y() + Fl::box_dy(b), w() - Fl::box_dw(b) - s, h() - Fl::box_dh(b));
}

int AlignedInput::handle(int e) {
  switch (e) {
    case FL_PUSH: case FL_DRAG: case FL_RELEASE: case FL_DND_DRAG: case FL_DND_RELEASE: {
      // The mouse as FLTK's input reads it: relative to the text where FLTK would draw it.
      int s = shift();
      // e_x is FLTK's own record of the mouse, shared by all widgets, so it is put back right
      // after the call.
      Fl::e_x -= s;
      int r = Fl_Input::handle(e);
      Fl::e_x += s;
      return r;
    }
    default:
      return Fl_Input::handle(e);
  }
}

TextAreaWidget::TextAreaWidget(int x, int y, int w, int h) : Fl_Text_Editor(x, y, w, h) {
  Fl_Text_Editor::buffer(&textBuffer);
  textBuffer.add_modify_callback(Modified, this);
  scrollbar_width(16);
  setWrapping(true);
}

void TextAreaWidget::setWrapping(bool wrap) {
  // Setting the wrap mode makes FLTK lay out the text again, so it is done only on a change.
  if (int(wrap) == wrapping_) return;
  wrapping_ = wrap;
  wrap_mode(wrap ? WRAP_AT_BOUNDS : WRAP_NONE, 0);
}

TextAreaWidget::~TextAreaWidget() { textBuffer.remove_modify_callback(Modified, this); }

std::string TextAreaWidget::text() const {
  char* t = const_cast<Fl_Text_Buffer&>(textBuffer).text();
  std::string s = t ? t : "";
  // The buffer hands out a copy made with malloc, which belongs to the caller.
  std::free(t);
  return s;
}

void TextAreaWidget::setText(const std::string& text) {
  // SyncWidget brings the model's text back after the user's own edits too. Setting an equal text
  // would throw the cursor and the view to the top while typing.
  if (text == this->text()) return;
  // Keeps Modified from taking the model's text for an edit by the user and raising Change for it.
  setting_ = true;
  textBuffer.text(text.c_str());
  setting_ = false;
  insert_position(0);
  scroll(1, 0);
}

void TextAreaWidget::Modified(int, int inserted, int deleted, int, const char*, void* p) {
  auto* self = static_cast<TextAreaWidget*>(p);
  // FLTK also reports changes of style or selection, with nothing inserted and nothing deleted.
  if (self->setting_ || (inserted == 0 && deleted == 0)) return;
  auto* t = dynamic_cast<TextBox*>(ControlOf(self));
  if (!t) return;
  // The model keeps Windows line ends.
  std::string v;
  // "a\nb" becomes "a\r\nb". SyncWidget takes the '\r' out again, so the text survives the round
  // trip unchanged.
  for (char ch : self->text()) {
    if (ch == '\n') v += '\r';
    v += ch;
  }
  if (v == t->Text.get()) return;
  t->Text.setQuiet(v);
  Raise(t->Change);
}

int TextAreaWidget::handle(int e) {
  // Pasting, keys that carry text, and the two delete keys are swallowed. Keys without text, such
  // as the arrows, still get through to move about in the box.
  if (locked && (e == FL_PASTE || (e == FL_KEYBOARD && (Fl::event_length() > 0 || Fl::event_key() == FL_Delete ||
                                                        Fl::event_key() == FL_BackSpace))))
    return 1;  // a locked box is read, not written
  return HandleControlEvent(this, glue, e, [this](int ev) { return Fl_Text_Editor::handle(ev); });
}

// ---- standard widgets ----

InputWidget::InputWidget(int x, int y, int w, int h) : Bound<AlignedInput>(x, y, w, h, false, true) {
  when(FL_WHEN_CHANGED);
  callback(InputChanged);
}

int InputWidget::handle(int e) {
  auto* t = dynamic_cast<TextBox*>(ControlOf(this));
  // The program sees the key before FLTK does and can let it pass, take it or change it.
  if (t && e == FL_KEYBOARD && Fl::focus() == this && t->KeyPress) {
    int key = KeyAscii();
    // Enter belongs to the window's default button when it has one.
    if (key == 13 && t->form() && FindButton(*t->form(), false)) key = -1;
    if (key >= 0) {
      int ascii = key;
      auto h = t->KeyPress;
      Raise([&] { h(ascii); });
      if (!ControlOf(this)) return 1;
      if (ascii == 0) return 1;  // the handler took the key
      // A handler that turns 'a' (97) into 'A' (65) gets the 'A' entered here, and FLTK never sees
      // the key typed. A changed code outside 32 to 126 is not entered; the key then goes on as it
      // was typed.
      if (ascii != key && ascii >= 32 && ascii < 127 && !readonly()) {
        char ch = char(ascii);
        // Replaces the selected text; with nothing selected cursor and mark are equal and the
        // character is inserted there.
        replace(position(), mark(), &ch, 1);
        return 1;
      }
    }
  }
  return Bound<AlignedInput>::handle(e);
}

ListWidget::ListWidget(int x, int y, int w, int h) : Bound<Fl_Hold_Browser>(x, y, w, h, false, true) {
  format_char(0);  // items are shown as they are: no '@' formats
  when(FL_WHEN_RELEASE);
  callback(ListPicked);
}

void ListWidget::showOnly(int line) {
  bool stray = value() != line;
  for (int i = 1; i <= size() && !stray; ++i) stray = (selected(i) != 0) != (i == line);
  if (!stray) return;
  // A single-choice browser clears only the line it holds as its choice; the marks of every
  // line are set as a multiple-choice one, then the choice is given back.
  type(FL_MULTI_BROWSER);
  for (int i = 1; i <= size(); ++i)
    if ((selected(i) != 0) != (i == line)) select(i, i == line ? 1 : 0);
  type(FL_HOLD_BROWSER);
  if (line > 0) select(line);
  else deselect();
  redraw();
}

// A letter typed in the list chooses the next item that begins with it (after the chosen one,
// round to the top again).
int ListWidget::handle(int e) {
  if (e != FL_KEYBOARD || Fl::focus() != this || !PlainCharacter() || !ControlOf(this))
    return Bound<Fl_Hold_Browser>::handle(e);
  auto lower = [](char ch) { return char(std::tolower(static_cast<unsigned char>(ch))); };
  char typed = lower(Fl::event_text()[0]);
  int n = size();
  for (int step = 1; step <= n; ++step) {
    int line = (value() + step - 1) % n + 1;
    const char* item = text(line);
    if (!item || lower(item[0]) != typed) continue;
    if (line != value()) {
      deselect();
      select(line);
      make_visible(line);
      do_callback();
    }
    break;
  }
  return 1;
}

ChoiceWidget::ChoiceWidget(int x, int y, int w, int h) : Bound<Fl_Choice>(x, y, w, h, false, false) {
  callback(ListPicked);
  // Gives the choice a menu with nothing but its end mark, so an empty list is the same case as
  // one that was never filled.
  setItems({}, FL_HELVETICA, FL_NORMAL_SIZE);
}

void ChoiceWidget::dropDown() {
  if (!menu() || !menu()->text) return;
  take_focus();
  // Runs the menu until the user picks an entry or closes it, and returns null in the second case.
  const Fl_Menu_Item* v = menu()->pulldown(x(), y(), w(), h(), mvalue(), this);
  if (!v || v->submenu()) return;
  if (v != mvalue()) redraw();
  // Stores the choice and runs the callback, so ListPicked brings it to the model. It has to come
  // after the comparison with mvalue(), which it changes.
  picked(v);
}

void ChoiceWidget::setItems(const std::vector<std::string>& items, Fl_Font face, int size) {
  // FLTK keeps pointers to these strings and to the menu array, not copies. Both are built aside
  // and given to FLTK before the old ones are swapped out and freed at the end. Swapping leaves
  // the elements where they are, so the pointers stay good.
  std::deque<std::string> labels(items.begin(), items.end());
  // One entry more than there are items: the empty last one ends the menu.
  std::vector<Fl_Menu_Item> menu(items.size() + 1, Fl_Menu_Item{});
  for (size_t i = 0; i < items.size(); ++i) {
    menu[i].text = labels[i].c_str();
    menu[i].labeltype_ = kLiteralLabel;
    menu[i].labelfont_ = face;
    menu[i].labelsize_ = size;
  }
  Fl_Choice::menu(menu.data());
  labels_.swap(labels);
  menu_.swap(menu);
  shown = items;
}

// ---- making and updating ----

int LayerOf(const Control& c) {
  switch (c.kind()) {
    case Kind::Label: case Kind::Image: return 0;
    case Kind::Line: case Kind::Shape: return 1;
    default: return 2;
  }
}

PxRect RectOf(const Control& c) {
  if (c.kind() == Kind::Line) {
    auto& l = static_cast<const LineControl&>(c);
    int ox = l.AbsLeft() - l.Left, oy = l.AbsTop() - l.Top;
    int x1 = Px(ox + l.X1), x2 = Px(ox + l.X2), y1 = Px(oy + l.Y1), y2 = Px(oy + l.Y2);
    // Both end points belong to the line: from 10 to 20 it is 11 pixels wide, and a level line is
    // still 1 pixel high. A width of 0 would leave nothing to draw or to damage.
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1};
  }
  PxRect r = PxSpan(c.AbsLeft(), c.AbsTop(), c.Width, c.Height);
  if (c.kind() == Kind::Image) {
    auto& im = static_cast<const Image&>(c);
    // An unstretched image is as large as its picture, whatever size the model gives; without a
    // readable picture the model's size stands.
    if (!im.Stretch)
      if (Fl_Image* img = PictureImage(im.PictureProp->path)) r.w = img->w(), r.h = img->h();
  }
  return r;
}

Fl_Widget* MakeWidget(Control& c) {
  // A new widget joins the group that is current, so there must be none: the caller decides where
  // the widget goes.
  Fl_Group::current(nullptr);
  PxRect r = RectOf(c);
  Fl_Widget* w = nullptr;
  switch (c.kind()) {
    case Kind::Label: w = new LabelWidget(r.x, r.y, r.w, r.h); break;
    case Kind::TextBox:
      if (static_cast<TextBox&>(c).MultiLine) {
        auto* area = new TextAreaWidget(r.x, r.y, r.w, r.h);
        area->glue.ownClick = false;
        w = area;
      } else {
        w = new InputWidget(r.x, r.y, r.w, r.h);
      }
      break;
    case Kind::ListBox: w = new ListWidget(r.x, r.y, r.w, r.h); break;
    case Kind::ComboBox: w = new ChoiceWidget(r.x, r.y, r.w, r.h); break;
    case Kind::CheckBox: {
      auto* b = new CheckWidget(r.x, r.y, r.w, r.h, false, false);
      b->callback(CheckClicked);
      w = b;
      break;
    }
    case Kind::OptionButton: {
      auto* b = new OptionWidget(r.x, r.y, r.w, r.h, false, false);
      b->type(FL_RADIO_BUTTON);
      b->when(FL_WHEN_RELEASE_ALWAYS);
      b->callback(OptionClicked);
      w = b;
      break;
    }
    case Kind::CommandButton: {
      auto* b = new ButtonWidget(r.x, r.y, r.w, r.h, false, false);
      b->callback(ButtonClicked);
      w = b;
      break;
    }
    case Kind::Frame: w = new FrameWidget(r.x, r.y, r.w, r.h); break;
    case Kind::PictureBox: w = new PictureWidget(r.x, r.y, r.w, r.h); break;
    case Kind::Image: w = new ImageWidget(r.x, r.y, r.w, r.h); break;
    case Kind::Line: w = new LineWidget(r.x, r.y, r.w, r.h); break;
    case Kind::Shape: w = new ShapeWidget(r.x, r.y, r.w, r.h); break;
    // A timer has nothing to show, so callers have to expect null for it.
    case Kind::Timer: return nullptr;
    case Kind::Custom:
      if (dynamic_cast<NewsTicker*>(&c)) w = new TickerWidget(r.x, r.y, r.w, r.h);
      else if (auto* grid = dynamic_cast<Grid*>(&c)) w = MakeGridWidget(*grid, r);
      // The tray icon is no widget of its form's window but a window of its own (FltkTray).
      break;
  }
  if (!w) return nullptr;
  Fl_Group::current(nullptr);
  // From here on ControlOf finds the control; events and drawing before this would find none.
  w->user_data(&c);
  return w;
}

void SyncWidget(Control& c, Fl_Widget& w) {
  PxRect r = RectOf(c);
  if (r.x != w.x() || r.y != w.y() || r.w != w.w() || r.h != w.h()) {
    DamageBehind(w);
    // Only the widget itself: its children are placed from the model one by one.
    if (w.as_group() && dynamic_cast<Container*>(&c)) w.Fl_Widget::resize(r.x, r.y, r.w, r.h);
    else w.resize(r.x, r.y, r.w, r.h);
  }
  if (c.Visible && !w.visible()) w.show();
  if (!c.Visible && w.visible()) {
    DamageBehind(w);
    w.hide();
  }
  if (c.Enabled && !w.active()) w.activate();
  if (!c.Enabled && w.active()) w.deactivate();
  const std::string& tip = c.ToolTipText.get();
  if (tip.empty() ? w.tooltip() != nullptr : (!w.tooltip() || tip != w.tooltip()))
    w.copy_tooltip(tip.empty() ? nullptr : tip.c_str());

  Fl_Font face = FaceOf(c.FontProp);
  int size = PxSizeOf(c.FontProp);
  // Lists and text boxes stand on the window colour unless the program gave another.
  auto fieldColor = [&](Color bg) { return ToFl(bg == SystemButtonFace ? SystemWindow : bg); };
  auto setCaption = [&](const std::string& caption) {
    if (!w.label() || caption != w.label()) w.copy_label(caption.c_str());
    w.labeltype(kAccessLabel);
    w.labelfont(face);
    w.labelsize(size);
    w.labelcolor(ToFl(c.ForeColor));
  };
  switch (c.kind()) {
    case Kind::TextBox: {
      auto& t = static_cast<TextBox&>(c);
      // The model keeps Windows line ends; the field shows plain line breaks.
      std::string shown = t.Text.get();
      shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
      if (auto* area = dynamic_cast<TextAreaWidget*>(&w)) {
        area->setText(shown);
        area->locked = t.Locked;
        area->setWrapping((t.ScrollBars & 1) == 0);
        area->color(fieldColor(t.BackColor));
        area->textcolor(ToFl(t.ForeColor));
        area->textfont(face);
        area->textsize(size);
        area->cursor_color(ToFl(t.ForeColor));
        break;
      }
      auto& in = static_cast<InputWidget&>(w);
      in.type(FL_NORMAL_INPUT);
      in.alignment = t.Alignment;
      if (shown != in.value()) in.value(shown.c_str());
      in.readonly(t.Locked ? 1 : 0);
      in.color(fieldColor(t.BackColor));
      in.textcolor(ToFl(t.ForeColor));
      in.textfont(face);
      in.textsize(size);
      break;
    }
    case Kind::ListBox: {
      auto& l = static_cast<ListControl&>(c);
      auto& lw = static_cast<ListWidget&>(w);
      if (lw.shown != l.items()) {
        lw.clear();
        for (const auto& item : l.items()) lw.add(item.c_str());
        lw.shown = l.items();
      }
      // While a press on the list goes on, the list's own choice stands; its release gives
      // it to the model.
      int want = l.ListIndex + 1;
      bool moved = lw.value() != want;
      if (Fl::pushed() != &lw) lw.showOnly(want);
      if (moved && want > 0 && Fl::pushed() != &lw) lw.make_visible(want);
      lw.color(fieldColor(l.BackColor));
      lw.textcolor(ToFl(l.ForeColor));
      lw.textfont(face);
      lw.textsize(size);
      break;
    }
    case Kind::ComboBox: {
      auto& l = static_cast<ListControl&>(c);
      auto& cw = static_cast<ChoiceWidget&>(w);
      if (cw.shown != l.items() || cw.textfont() != face || cw.textsize() != size) {
        cw.textfont(face);
        cw.textsize(size);
        cw.setItems(l.items(), face, size);
      }
      if (cw.value() != l.ListIndex) {
        if (l.ListIndex >= 0) cw.value(l.ListIndex.get());
        else cw.value(static_cast<const Fl_Menu_Item*>(nullptr));
      }
      // FLTK's own choice box, whatever colours the program gave: its arrow is drawn in the
      // text colour on the box colour, so other colours can hide it (black on black).
      cw.color(FL_BACKGROUND_COLOR);
      cw.textcolor(FL_FOREGROUND_COLOR);
      cw.labelcolor(FL_FOREGROUND_COLOR);
      break;
    }
    case Kind::CheckBox:
    case Kind::OptionButton: {
      auto& b = static_cast<Fl_Button&>(w);
      bool on = c.kind() == Kind::CheckBox ? static_cast<CheckBox&>(c).Value != 0
                                           : static_cast<OptionButton&>(c).Value.get();
      setCaption(c.kind() == Kind::CheckBox ? static_cast<CheckBox&>(c).Caption.get()
                                            : static_cast<OptionButton&>(c).Caption.get());
      b.value(on ? 1 : 0);
      // A caption longer than the control's width goes on in a second line where the control
      // is tall enough for it.
      b.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
      // On the face colour they show what is beneath them, as on any background.
      if (c.BackColor == SystemButtonFace) {
        b.box(FL_NO_BOX);
      } else {
        b.box(FL_FLAT_BOX);
        b.color(ToFl(c.BackColor));
      }
      break;
    }
    case Kind::CommandButton:
      setCaption(static_cast<CommandButton&>(c).Caption.get());
      w.color(ToFl(c.BackColor));
      break;
    case Kind::Custom:
      if (auto* t = dynamic_cast<NewsTicker*>(&c)) static_cast<TickerWidget&>(w).setText(t->Text.get());
      break;
    default:
      break;
  }
  RedrawWhenShownChanged(c, w);
}

// ---- drawing again only what changed ------------------------------------------------------

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

// What a label or a picture box shows, as text; empty for the other controls, which are not
// kept track of.
std::string ShownBy(const Control& c, const Fl_Widget& w) {
  std::string out;
  auto add = [&out](const auto&... parts) { ((out += std::to_string(parts), out += ','), ...); };
  auto addText = [&out](const std::string& t) {
    out += std::to_string(t.size());
    out += ':';
    out += t;
  };
  auto addFont = [&](const Font& f) {
    addText(f.name);
    add(f.size, f.bold, f.italic, f.underline);
  };
  add(w.x(), w.y(), w.w(), w.h(), w.active_r());
  if (c.kind() == Kind::Label) {
    auto& l = static_cast<const Label&>(c);
    out += 'L';
    add(l.Transparent.get(), l.BackColor.get(), l.ForeColor.get(), l.BorderStyle.get(), l.Alignment.get());
    addFont(l.FontProp);
    addText(l.Caption);
    return out;
  }
  if (c.kind() != Kind::PictureBox) return {};
  auto& p = static_cast<const PictureBox&>(c);
  out += 'P';
  add(p.BackColor.get(), p.PixelScale.get(), p.BorderStyle.get(), PictureRound());
  addText(p.PictureProp->path);
  for (const DrawItem& d : p.displayList()) {
    add(int(d.type), d.x, d.y, d.w, d.h, d.color);
    addText(d.text);
    addText(d.picture.path);
    addFont(d.font);
  }
  return out;
}

struct Marked {
  std::string drawn;  // what the widget showed when last drawn
  bool pending = false;
};
std::unordered_map<const Fl_Widget*, Marked>& Tracked() {
  static std::unordered_map<const Fl_Widget*, Marked> tracked;
  return tracked;
}
int gPending = 0;
double gLastFrame = -1;  // Now() when a form's window was last drawn
bool gFrameAwaited = false;

double Now() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void NoteFrameDrawn() { gLastFrame = Now(); }

void DrawChanged() {
  for (auto& [widget, m] : Tracked()) {
    if (!m.pending) continue;
    m.pending = false;
    auto* w = const_cast<Fl_Widget*>(widget);
    Control* c = ControlOf(w);
    if (!c || ShownBy(*c, *w) == m.drawn) continue;
    if (SeeThrough(*c, *w)) DamageBehind(*w);
    else w->redraw();
  }
  gPending = 0;
}

void OnFrame(void*) { gFrameAwaited = false; }

// Before each bringing up to date of the display: the marks, once a frame has passed since
// the windows were last drawn.
void OnCheck(void*) {
  if (gPending == 0) return;
  double wait = gLastFrame + kFrameSeconds - Now();
  if (wait <= 0) {
    DrawChanged();
  } else if (!gFrameAwaited) {
    gFrameAwaited = true;
    Fl::add_timeout(wait, OnFrame);  // wakes the loop when the frame is due
  }
}

// What the widget shows now is what it is drawing, when it is drawn whole; drawn in part
// (the rest clipped), it shows something unknown, and the next change draws it again.
void Drawn(const Fl_Widget* w) {
  auto it = Tracked().find(w);
  if (it == Tracked().end()) return;
  Control* c = ControlOf(const_cast<Fl_Widget*>(w));
  it->second.drawn = c && fl_not_clipped(w->x(), w->y(), w->w(), w->h()) == 1 ? ShownBy(*c, *w) : std::string();
}

void Forget(const Fl_Widget* w) {
  auto it = Tracked().find(w);
  if (it == Tracked().end()) return;
  if (it->second.pending) --gPending;
  Tracked().erase(it);
}

}  // namespace

void RedrawWhenShownChanged(Control& c, Fl_Widget& w) {
  const bool kept = c.kind() == Kind::Label || c.kind() == Kind::PictureBox;
  if (!kept || !w.visible_r()) {
    if (kept) Forget(&w);
    if (SeeThrough(c, w)) DamageBehind(w);
    else w.redraw();
    return;
  }
  static const bool checking = (Fl::add_check(OnCheck), true);
  (void)checking;
  auto [it, added] = Tracked().try_emplace(&w);
  if (added) {
    // Not drawn yet as far as is known: drawn now.
    if (SeeThrough(c, w)) DamageBehind(w);
    else w.redraw();
    return;
  }
  if (!it->second.pending) {
    it->second.pending = true;
    ++gPending;
  }
}

void DrawChangedNow() {
  if (gPending > 0) DrawChanged();
}

bool FrameDue() { return Now() - gLastFrame >= kFrameSeconds; }

LabelWidget::~LabelWidget() { Forget(this); }
PictureWidget::~PictureWidget() { Forget(this); }

// Marks a part of the window, in window pixels, to be drawn again with everything that lies there.
// A window not yet shown will be drawn whole anyway.
void DamageArea(Fl_Window* win, const PxRect& r) {
  if (!win || !win->shown() || r.w <= 0 || r.h <= 0) return;
  win->damage(FL_DAMAGE_ALL, r.x, r.y, r.w, r.h);
}

// Takes the widget's present rectangle, so the call must come before a move to clear the old place
// and after it to draw the new one. For a window of its own nothing lies behind, and nothing is
// done.
void DamageBehind(Fl_Widget& w) {
  Fl_Window* win = w.as_window() ? nullptr : w.window();
  DamageArea(win, {w.x(), w.y(), w.w(), w.h()});
}

}  // namespace ui::fltk
