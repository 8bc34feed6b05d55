/*
 * Holds the state of controls, menus and forms without any toolkit, and passes what must be seen
 * to the current Backend. A property write arrives at the object's propertyChanged, which tells
 * the backend and then, for some kinds of control, raises the matching event. Handlers run through
 * Raise, which counts how deep they are nested. A form loads on its first Show; unloading moves it
 * to a list of dead forms, and forms::collect destroys those only when the nesting count is back
 * at zero, so a handler can unload the form it belongs to.
 */
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/sys/Files.h"
#include "platform/sys/PictureFile.h"
#include "platform/ui/Backend.h"

namespace ui {

namespace {
Backend* gBackend = nullptr;
// Handlers and boxes now running, one inside the other; forms::collect does nothing while this is
// above zero.
int gDepth = 0;
std::string gTitle = "Pellandor";
MousePointer gScreenPointer = MousePointer::Default;
Form* gActive = nullptr;  // the form whose window the user brought to the front last

// A backend that shows nothing and answers every box with its default, used until the
// program or a test sets one, so the model never fails for the lack of one.
class NullBackend : public Backend {
 public:
  void showForm(Form&, bool) override {}
  void hideForm(Form&) override {}
  void destroyForm(Form&) override {}
  void formChanged(Form&, PropId) override {}
  void controlChanged(Control&, PropId) override {}
  void controlDestroyed(Control&) override {}
  void focusChanged(Form&, Control*) override {}
  void popupMenu(Form&, Menu&, int, int) override {}
  int msgBox(const std::string&, int flags, const std::string&) override {
    // The low three bits choose the button set. A yes/no set answers No when DefaultButton2 is set
    // and Yes otherwise; other sets answer OK.
    int buttons = flags & 7;
    if (buttons == mb::YesNo || buttons == mb::YesNoCancel) return (flags & mb::DefaultButton2) ? mb::No : mb::Yes;
    return mb::OK;
  }
  std::optional<std::string> inputBox(const std::string&, const std::string&, const std::string&) override {
    // No value means cancelled; the free function InputBox turns it into an empty string.
    return std::nullopt;
  }
  void doEvents() override {}
  void sleep(int) override {}
  // Timer reads an id of 0 as "no timer running", so it will not ask for a stop later.
  int startTimer(int, Timer*) override { return 0; }
  void stopTimer(int) override {}
  ScreenInfo screen() override { return {1024 * TwipsPerPixel, 768 * TwipsPerPixel}; }
  void setScreenPointer(MousePointer) override {}
  int textWidthTwips(const Font& f, const std::string& text) override {
    // A rough measure: 20 twips to a point and six tenths of the font size for each byte. Five
    // bytes at size 8 give 5 * 8 * 20 * 6 / 10 = 480 twips.
    return int(text.size()) * f.size * 20 * 6 / 10;
  }
  int textHeightTwips(const Font& f) override { return f.size * 20 * 12 / 10; }
  [[noreturn]] void endProgram(int code) override { std::exit(code); }
};
NullBackend gNull;
}  // namespace

// Only the pointer is kept, so the backend must outlive its use here; null goes back to the null
// backend.
void SetBackend(Backend* b) { gBackend = b; }
Backend& CurrentBackend() { return gBackend ? *gBackend : gNull; }
bool HasBackend() { return gBackend != nullptr; }

namespace {
// Starts at 1 so that a new Found, whose round is 0, counts as stale at its first lookup.
unsigned gPictureRound = 1;
// What was found at each path, and in which round.
struct Found {
  unsigned round = 0;
  bool file = false;
  // Set once LoadPicture has tried to read the picture, so a file that is there but cannot be read
  // as one is not tried again in the same round.
  bool probed = false;
  Picture picture;
};
std::unordered_map<std::string, Found>& FoundPictures() {
  static std::unordered_map<std::string, Found> found;
  return found;
}
// A file found is taken as there for the rest of the round; one missing is looked for again
// each time, so a file put there shows at once.
Found& FoundAt(const std::string& path) {
  // The map creates a blank record for a new path. The reference stays good while other paths are
  // added, but not past RecheckPictures, which empties the map.
  Found& f = FoundPictures()[path];
  if (f.round != gPictureRound || !f.file) f = {gPictureRound, platform::files::IsRegularFile(path), false, {}};
  return f;
}
}  // namespace

void RecheckPictures() {
  ++gPictureRound;
  FoundPictures().clear();
}
unsigned PictureRound() { return gPictureRound; }

bool PictureFileExists(const std::string& path) { return !path.empty() && FoundAt(path).file; }

Picture LoadPicture(const std::string& path) {
  if (path.empty()) return {};
  Found& f = FoundAt(path);
  if (f.probed) return f.picture;
  f.probed = true;
  // For a missing file the probed mark does not last: FoundAt builds the record anew on the next
  // call, so a file that appears later is still read.
  auto info = f.file ? platform::ProbePicture(path) : std::nullopt;
  if (!info) return f.picture;
  f.picture.path = path;
  f.picture.widthPx = info->width;
  f.picture.heightPx = info->height;
  return f.picture;
}

void Raise(const std::function<void()>& ev) {
  if (!ev) return;
  ++gDepth;
  // The count is lowered in a destructor so that it also comes back down when a handler leaves by
  // an exception, as HeadlessBackend's Ended does.
  struct Guard {
    ~Guard() { --gDepth; }
  } guard;
  ev();
}
int HandlerDepth() { return gDepth; }

// ---- Control ----

Control::Control(Container* parent, Kind kind, std::string name, int index)
    : kind_(kind), name_(std::move(name)), index_(index), parent_(parent) {
  // The parent's child list holds plain pointers and does not own the control.
  if (parent_) parent_->addChild(this);
}

Control::~Control() {
  // Writes to the parent, so the parent must still exist when its children are destroyed.
  if (parent_) parent_->removeChild(this);
  if (HasBackend() && peer) CurrentBackend().controlDestroyed(*this);
}

// Climbs from container to container until one is a form. Gives null when the chain ends without
// one, so callers test the result.
Form* Control::form() const {
  Container* c = parent_;
  while (c) {
    if (Form* f = c->asForm()) return f;
    Control* ctl = c->asControl();
    c = ctl ? ctl->parent() : nullptr;
  }
  return nullptr;
}

// Sets all four values quietly and reports one Geometry change, so the backend does not see the
// control half moved. A negative width or height keeps the present size.
void Control::Move(int left, int top, int width, int height) {
  Left.setQuiet(left);
  Top.setQuiet(top);
  if (width >= 0) Width.setQuiet(width);
  if (height >= 0) Height.setQuiet(height);
  propertyChanged(PropId::Geometry);
}

void Control::SetFontBold(bool b) {
  Font f = FontProp;
  f.bold = b;
  FontProp = f;
}

void Control::SetFontUnderline(bool u) {
  Font f = FontProp;
  f.underline = u;
  FontProp = f;
}

void Control::SetFocus() {
  if (Form* f = form()) f->setActiveControl(this);
}

bool Control::HasFocus() const {
  Form* f = form();
  return f && f->activeControl() == this;
}

// Adds up the offsets of the enclosing controls and stops at the form, whose own position is not
// counted. A control at 100 in a frame at 200 gives 300.
int Control::AbsLeft() const {
  int x = Left;
  Container* c = parent_;
  while (c && !c->asForm()) {
    Control* ctl = c->asControl();
    if (!ctl) break;
    x += ctl->Left;
    c = ctl->parent();
  }
  return x;
}

int Control::AbsTop() const {
  int y = Top;
  Container* c = parent_;
  while (c && !c->asForm()) {
    Control* ctl = c->asControl();
    if (!ctl) break;
    y += ctl->Top;
    c = ctl->parent();
  }
  return y;
}

// The plain report to the backend, with no event. Overrides call it by its qualified name and
// decide themselves whether an event follows.
void Control::propertyChanged(PropId id) {
  if (HasBackend()) CurrentBackend().controlChanged(*this, id);
}

void Control::raise(const std::function<void()>& ev) { Raise(ev); }

void Container::removeChild(Control* c) {
  children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

// ---- controls with behaviour of their own ----

TextBox::TextBox(Container* p, std::string name, int index) : Control(p, Kind::TextBox, std::move(name), index) {
  BackColor.setQuiet(White);
  ForeColor.setQuiet(Black);
}

void TextBox::propertyChanged(PropId id) {
  Control::propertyChanged(id);
  if (id == PropId::Text) raise(Change);
}

void ListControl::AddItem(const std::string& item, int at) {
  if (at < 0 || at > ListCount()) at = ListCount();
  // items_ and data_ run in parallel, so every insertion and removal must touch both at the same
  // index.
  items_.insert(items_.begin() + at, item);
  data_.insert(data_.begin() + at, 0);
  // Keeps the same item selected without a Click: with index 2 selected, an insertion at 1 makes
  // it 3, while one at 3 leaves it alone.
  if (ListIndex >= at && ListIndex >= 0) ListIndex.setQuiet(ListIndex + 1);
  Control::propertyChanged(PropId::List);
}

void ListControl::RemoveItem(int at) {
  if (at < 0 || at >= ListCount()) return;
  items_.erase(items_.begin() + at);
  data_.erase(data_.begin() + at);
  // Losing the selected item clears the selection; losing an earlier one moves the index down.
  // Neither raises Click.
  if (ListIndex == at) ListIndex.setQuiet(-1);
  else if (ListIndex > at) ListIndex.setQuiet(ListIndex - 1);
  Control::propertyChanged(PropId::List);
}

void ListControl::ClearList() {
  items_.clear();
  data_.clear();
  ListIndex.setQuiet(-1);
  Control::propertyChanged(PropId::List);
}

void ListControl::propertyChanged(PropId id) {
  // A change of ListIndex is reported as Value. An index outside the list becomes -1 before the
  // backend hears of it, and -1 raises no Click: in a list of three items, setting 3 ends as -1.
  if (id == PropId::Value) {
    if (ListIndex < -1 || ListIndex >= ListCount()) ListIndex.setQuiet(-1);
    Control::propertyChanged(id);
    if (ListIndex >= 0) raise(Click);
    return;
  }
  Control::propertyChanged(id);
}

void CheckBox::propertyChanged(PropId id) {
  Control::propertyChanged(id);
  if (id == PropId::Value) raise(Click);
}

void OptionButton::propertyChanged(PropId id) {
  if (id == PropId::Value && Value) {
    // One choice per container: the others go off without an event of their own.
    if (Container* c = parent()) {
      for (Control* sib : c->children()) {
        if (sib != this && sib->kind() == Kind::OptionButton) {
          auto* o = static_cast<OptionButton*>(sib);
          if (o->Value) {
            o->Value.setQuiet(false);
            // The qualified call skips OptionButton's own override and only informs the backend.
            o->Control::propertyChanged(PropId::Value);
          }
        }
      }
    }
    // Comes after the others are off, and Click comes last, so the handler sees a single choice
    // and is free to change the container's children now that the loop is over.
    Control::propertyChanged(id);
    raise(Click);
    return;
  }
  Control::propertyChanged(id);
}

void ComboBox::DropDown() {
  if (HasBackend()) CurrentBackend().dropDown(*this);
}

void CommandButton::Press() {
  if (!Enabled || !Visible) return;
  raise(Click);
}

// ---- picture boxes ----

PictureBox::PictureBox(Container* p, std::string name, int index)
    : Control(p, Kind::PictureBox, std::move(name), index) {}

void PictureBox::SetPicture(const Picture& p) { PictureProp = p; }

void PictureBox::propertyChanged(PropId id) {
  // The new size is set and reported before the picture itself. Width and Height are in twips
  // whatever PixelScale says; an empty picture leaves the size as it was.
  if (id == PropId::Picture && AutoSize && !PictureProp->empty()) {
    Width.setQuiet(PictureProp->widthPx * TwipsPerPixel);
    Height.setQuiet(PictureProp->heightPx * TwipsPerPixel);
    Control::propertyChanged(PropId::Geometry);
  }
  Control::propertyChanged(id);
}

int PictureBox::ScaleWidth() const { return PixelScale ? Width / TwipsPerPixel : Width.get(); }
int PictureBox::ScaleHeight() const { return PixelScale ? Height / TwipsPerPixel : Height.get(); }

void PictureBox::add(DrawItem item) {
  // Drawing is kept as a list of items that grows until Cls; nothing is painted here, the backend
  // is just told that the list changed.
  drawn_.push_back(std::move(item));
  Control::propertyChanged(PropId::Drawing);
}

void PictureBox::Cls() {
  drawn_.clear();
  CurrentX = CurrentY = 0;
  Control::propertyChanged(PropId::Drawing);
}

void PictureBox::Print(const std::string& text, bool stayOnLine) {
  DrawItem d;
  d.type = DrawItem::Type::Text;
  d.x = CurrentX;
  d.y = CurrentY;
  d.text = text;
  d.color = ForeColor;
  d.font = FontProp;
  d.w = TextWidth(text);
  d.h = TextHeight(text);
  add(std::move(d));
  // Staying on the line moves the pen right by the text's width; otherwise it returns to the left
  // edge and goes down by one text height.
  if (stayOnLine) {
    CurrentX += TextWidth(text);
  } else {
    CurrentX = 0;
    CurrentY += TextHeight(text);
  }
}

void PictureBox::PaintPicture(const Picture& pic, int x, int y, int w, int h) {
  if (pic.empty()) return;
  int scale = PixelScale ? 1 : TwipsPerPixel;
  DrawItem d;
  d.type = DrawItem::Type::Picture;
  d.x = x;
  d.y = y;
  // A negative width or height means the picture's own size in the box's units: a picture 32
  // pixels wide gives 32 with PixelScale, and 32 * TwipsPerPixel without.
  d.w = w >= 0 ? w : pic.widthPx * scale;
  d.h = h >= 0 ? h : pic.heightPx * scale;
  d.picture = pic;
  add(std::move(d));
}

void PictureBox::DrawLine(int x1, int y1, int x2, int y2, std::optional<Color> color) {
  DrawItem d;
  d.type = DrawItem::Type::Line;
  d.x = x1;
  d.y = y1;
  // For a line, w and h hold the end point and not a size, so code reading the items must look at
  // the type first.
  d.w = x2;
  d.h = y2;
  d.color = color.value_or(ForeColor);
  add(std::move(d));
  CurrentX = x2;
  CurrentY = y2;
}

void PictureBox::DrawBox(int x1, int y1, int x2, int y2, Color color, bool filled) {
  DrawItem d;
  d.type = filled ? DrawItem::Type::FilledBox : DrawItem::Type::Box;
  // The corners may come in any order: (50, 40) and (10, 20) give x 10, y 20, w 40, h 20. Unlike
  // DrawLine, this leaves the pen where it was.
  d.x = std::min(x1, x2);
  d.y = std::min(y1, y2);
  d.w = std::abs(x2 - x1);
  d.h = std::abs(y2 - y1);
  d.color = color;
  add(std::move(d));
}

int PictureBox::TextWidth(const std::string& text) const {
  // Backends measure in twips; the result is brought to the box's units, dropping any part of a
  // pixel.
  int tw = CurrentBackend().textWidthTwips(FontProp, text);
  return PixelScale ? tw / TwipsPerPixel : tw;
}

int PictureBox::TextHeight(const std::string&) const {
  int th = CurrentBackend().textHeightTwips(FontProp);
  return PixelScale ? th / TwipsPerPixel : th;
}

std::vector<std::string> PictureBox::printedTexts() const {
  std::vector<std::string> out;
  for (const auto& d : drawn_)
    if (d.type == DrawItem::Type::Text) out.push_back(d.text);
  return out;
}

// ---- timers ----

Timer::Timer(Container* p, std::string name, int index) : Control(p, Kind::Timer, std::move(name), index) {
  Visible.setQuiet(false);
}

Timer::~Timer() {
  // Stops the backend's timer first, since the backend was given a plain pointer to this object.
  if (timerId_) CurrentBackend().stopTimer(timerId_);
}

void Timer::propertyChanged(PropId id) {
  Control::propertyChanged(id);
  if (id != PropId::Interval && id != PropId::Enabled) return;
  // Any change of Interval or Enabled ends the running timer and starts a new one, so the wait
  // begins again. At most one backend timer belongs to this object.
  if (timerId_) {
    CurrentBackend().stopTimer(timerId_);
    timerId_ = 0;
  }
  if (Enabled && Interval > 0) timerId_ = CurrentBackend().startTimer(Interval, this);
}

void Timer::fire() {
  // Tested again here so that a tick arriving after the timer was switched off is dropped.
  if (Enabled && Interval > 0) Raise(OnTimer);
}

// ---- menus ----

Menu::Menu(Form* form, Menu* parent, std::string name, std::string caption, int index)
    : Caption(std::move(caption)), form_(form), parent_(parent), name_(std::move(name)), index_(index) {}

Menu& Menu::add(std::string name, std::string caption, int index) {
  // Each entry is allocated on its own, so the reference returned stays good while more entries
  // are added.
  owned_.push_back(std::make_unique<Menu>(form_, this, std::move(name), std::move(caption), index));
  children_.push_back(owned_.back().get());
  return *children_.back();
}

void Menu::Choose() {
  if (!Enabled || !Visible || isSeparator()) return;
  Raise(Click);
}

// ---- forms ----

Form::Form(std::string name) : name_(std::move(name)) {}

Form::~Form() {
  // Done before the children go, so that forms::active never returns a form being destroyed.
  if (gActive == this) gActive = nullptr;
  // Children were made after their containers: destroy them first.
  while (!controls_.empty()) controls_.pop_back();
  if (HasBackend() && peer) CurrentBackend().destroyForm(*this);
}

void Form::SetCaption(const std::string& c) {
  caption_ = c;
  formChanged(PropId::Caption);
}

void Form::Move(int left, int top) {
  Left = left;
  Top = top;
  formChanged(PropId::Geometry);
}

void Form::SetPointer(MousePointer p) {
  Pointer = p;
  formChanged(PropId::MousePointer);
}

void Form::SetWindowState(int state) {
  if (state == windowState_) return;
  windowState_ = state;
  formChanged(PropId::WindowState);
}

void Form::formChanged(PropId id) {
  if (HasBackend()) CurrentBackend().formChanged(*this, id);
}

Menu& Form::menu(std::string name, std::string caption, int index) {
  ownedMenus_.push_back(std::make_unique<Menu>(this, nullptr, std::move(name), std::move(caption), index));
  menus_.push_back(ownedMenus_.back().get());
  return *menus_.back();
}

Control* Form::findControl(std::string_view name, int index) const {
  for (const auto& c : controls_)
    if (c->name() == name && c->index() == index) return c.get();
  return nullptr;
}

void Form::Load() {
  if (loaded_) return;
  // Marked before the handler runs, so an OnLoad that calls Show or Load does not start loading
  // again.
  loaded_ = true;
  Raise(OnLoad);
}

void Form::Show(ShowMode mode, Form* owner) {
  Load();
  // OnLoad may have unloaded the form; one already handed to forms::release must not be shown.
  if (unloading_) return;
  owner_ = owner;
  bool wasVisible = visible_;
  visible_ = true;
  // A form that is already visible is shown again without blocking, even when Modal is asked for.
  if (mode == ShowMode::Modal && !wasVisible) {
    modal_ = true;
    CurrentBackend().showForm(*this, true);  // returns once hidden again
    // Touches the form after the modal wait, which may have unloaded it. This relies on release
    // setting the form aside instead of destroying it.
    modal_ = false;
    return;
  }
  CurrentBackend().showForm(*this, false);
}

void Form::Hide() {
  if (!visible_) return;
  // Cleared before the backend is called, so a Hide called again from there returns at once.
  visible_ = false;
  if (gActive == this) gActive = nullptr;  // shown again, it is activated again
  CurrentBackend().hideForm(*this);
}

void Form::Unload() {
  if (unloading_) return;
  int cancel = 0;
  if (OnQueryUnload) Raise([&] { OnQueryUnload(cancel); });
  if (cancel) return;
  // Set before OnUnload, so a Show or Unload from that handler does nothing. A form with
  // KeptWhenUnloaded has the mark cleared below and can load again, raising OnLoad anew; any other
  // goes to release with it still set.
  unloading_ = true;
  if (OnUnload) Raise([&] { OnUnload(cancel); });
  Hide();
  loaded_ = false;
  if (KeptWhenUnloaded) {
    unloading_ = false;
    return;
  }
  forms::release(this);
}

void Form::CloseBox() {
  if (ControlBox) Unload();
}

void Form::Refresh() { formChanged(PropId::Drawing); }

void Form::PopupMenu(Menu& m, int x, int y) {
  Raise(m.Click);  // the menu's own Click: it is opening
  CurrentBackend().popupMenu(*this, m, x, y);
}

void Form::setActiveControl(Control* c) {
  if (focus_ == c) return;
  Control* old = focus_;
  // A control whose GotFocus has not come yet (a LostFocus handler gives the focus back
  // before it arrived) never had the focus, so it does not lose it either.
  bool oldArrived = old && old != arriving_;
  focus_ = c;
  // Both are set before LostFocus, whose handler may move the focus. Say A has it and B is asked
  // for: if A's LostFocus gives it back to A, the inner call finds B still arriving and raises no
  // LostFocus for it, then A gets GotFocus. The outer call sees that the focus is no longer B and
  // stops, so B gets neither event.
  arriving_ = c;
  if (oldArrived) Raise(old->LostFocus);
  if (focus_ != c) return;  // a LostFocus handler moved the focus on
  arriving_ = nullptr;
  CurrentBackend().focusChanged(*this, c);
  if (c) Raise(c->GotFocus);
}

namespace forms {
namespace {
// Finds a form by its type without owning it; owned() holds the live forms and dead() those
// released but not yet destroyed.
std::map<std::type_index, Form*>& instances() {
  static std::map<std::type_index, Form*> m;
  return m;
}
std::vector<std::unique_ptr<Form>>& owned() {
  static std::vector<std::unique_ptr<Form>> v;
  return v;
}
std::vector<std::unique_ptr<Form>>& dead() {
  static std::vector<std::unique_ptr<Form>> v;
  return v;
}
}  // namespace

void adopt(std::type_index t, std::unique_ptr<Form> f) {
  // A second form of the same type takes over the entry; the earlier one stays owned but is no
  // longer found by type.
  instances()[t] = f.get();
  owned().push_back(std::move(f));
}

Form* find(std::type_index t) {
  auto it = instances().find(t);
  return it == instances().end() ? nullptr : it->second;
}

// Owned like an adopted form, but find cannot reach it.
void keepAlive(std::unique_ptr<Form> f) { owned().push_back(std::move(f)); }

void activated(Form* f) {
  if (f == gActive) return;
  Form* before = gActive;
  gActive = f;
  if (before && before->OnDeactivate) Raise(before->OnDeactivate);
  // The second test matters because OnDeactivate may have activated another form or hidden this
  // one; then OnActivate is skipped.
  if (f && gActive == f && f->OnActivate) Raise(f->OnActivate);
}

Form* active() { return gActive; }

void release(Form* f) {
  if (gActive == f) gActive = nullptr;  // an unloaded form is deactivated no more
  for (auto it = instances().begin(); it != instances().end(); ++it)
    if (it->second == f) {
      instances().erase(it);
      break;
    }
  auto& o = owned();
  for (auto it = o.begin(); it != o.end(); ++it)
    if (it->get() == f) {
      // Moved and not destroyed, because one of the form's own handlers may still be running
      // further up the stack.
      dead().push_back(std::move(*it));
      o.erase(it);
      break;
    }
}

void collect() {
  if (gDepth > 0) return;
  // The list is emptied before the destructors run, so a form released meanwhile goes into a fresh
  // list and waits for the next collect.
  auto graves = std::move(dead());
  dead().clear();
  graves.clear();
}

void closeAll() {
  // Destroys every form at once, without the unload events and without looking at the handler
  // depth, so no handler of a form may be running. Forgetting the types first makes find return
  // null while the destructors run.
  instances().clear();
  auto a = std::move(owned());
  owned().clear();
  a.clear();
  auto d = std::move(dead());
  dead().clear();
  d.clear();
}

std::vector<Form*> all() {
  std::vector<Form*> v;
  for (auto& f : owned()) v.push_back(f.get());
  return v;
}
}  // namespace forms

// ---- program-wide ----

ScreenInfo Screen() { return CurrentBackend().screen(); }

void SetScreenPointer(MousePointer p) {
  gScreenPointer = p;
  CurrentBackend().setScreenPointer(p);
}

MousePointer ScreenPointer() { return gScreenPointer; }

int MsgBox(const std::string& prompt, int flags, const std::optional<std::string>& title) {
  // Counts as a running handler, so a collect called while the box is open does not destroy the
  // form that opened it.
  ++gDepth;
  int r = CurrentBackend().msgBox(prompt, flags, title.value_or(gTitle));
  --gDepth;
  return r;
}

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) {
  ++gDepth;
  // An empty title falls back to the program's, whereas MsgBox does so only when no title is
  // given. The caller cannot tell Cancel from an empty answer.
  auto r = CurrentBackend().inputBox(prompt, title.empty() ? gTitle : title, defaultText);
  --gDepth;
  return r.value_or(std::string());
}

void DoEvents() { CurrentBackend().doEvents(); }
void Sleep(int ms) { CurrentBackend().sleep(ms); }
void EndProgram(int code) {
  CurrentBackend().endProgram(code);
  std::exit(code);  // a backend that returned
}
const std::string& AppTitle() { return gTitle; }
void SetAppTitle(const std::string& t) { gTitle = t; }

}  // namespace ui
