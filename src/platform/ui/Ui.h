// The window toolkit the program is written against: a retained model of forms and controls
// with VB-like properties, methods and events. Measures are twips (15 to a pixel) unless a
// picture box is switched to pixel scale; colours are red-green-blue values.
//
// The model does the work that is the same for every backend (property values, the Click
// that a change from code raises, option-button groups, display lists of picture boxes,
// form instances); a Backend (headless for tests, FLTK for real windows) shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace ui {

constexpr int TwipsPerPixel = 15;

// 0xRRGGBB; the values at and above SystemColorBase stand for the system's colours.
using Color = uint32_t;
constexpr Color RGB(int r, int g, int b) { return (Color(r & 255) << 16) | (Color(g & 255) << 8) | Color(b & 255); }
constexpr Color SystemColorBase = 0x80000000u;
constexpr Color SystemWindow = 0x80000005u;      // the window background
constexpr Color SystemWindowText = 0x80000008u;
constexpr Color SystemButtonFace = 0x8000000Fu;
constexpr Color Black = 0x000000, White = 0xFFFFFF;
inline int RedOf(Color c) { return (c >> 16) & 255; }
inline int GreenOf(Color c) { return (c >> 8) & 255; }
inline int BlueOf(Color c) { return c & 255; }

enum class MousePointer { Default = 0, Arrow = 1, Hourglass = 11, Custom = 99 };

// Message box flags and answers, with the values the program's texts are written against.
namespace mb {
constexpr int OKOnly = 0, OKCancel = 1, YesNoCancel = 3, YesNo = 4;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int OK = 1, Cancel = 2, Yes = 6, No = 7;
}  // namespace mb

enum class Kind {
  Label, TextBox, ListBox, ComboBox, CheckBox, OptionButton, CommandButton, Frame,
  PictureBox, Image, Line, Shape, Timer, Custom
};

enum class PropId {
  Geometry, Visible, Enabled, Caption, Text, ToolTip, ForeColor, BackColor, BackStyle, Font,
  Alignment, BorderStyle, MousePointer, Value, List, Picture, Drawing, Interval, Style, Focus,
  Checked, ZOrder, WindowState, Other
};

class Form;
class Control;
class Container;
class Menu;
class Backend;

// A picture loaded from a file. The format is recognised by the file's content.
struct Picture {
  std::string path;
  int widthPx = 0, heightPx = 0;
  bool empty() const { return path.empty(); }
  bool operator==(const Picture& o) const { return path == o.path; }
};
// An empty picture when the file is missing or is no picture: callers never fail on it.
Picture LoadPicture(const std::string& path);
// Picture files are looked at once and what was found is kept (also by the toolkit, which
// keeps the pixels): a file is looked at again only after RecheckPictures(), which the program
// calls once per drawing of all its rows, so a file changed on disk shows from then on (a
// file missing is looked for each time).
void RecheckPictures();
// How many times the pictures were rechecked: what was found in an earlier round is stale.
unsigned PictureRound();
// Whether a regular file is at path, as found in this round.
bool PictureFileExists(const std::string& path);

// A property: reads like its value; an assignment that changes the value tells the owner.
template <class T>
class Prop {
 public:
  Prop(Control* owner, PropId id, T init = T()) : v_(std::move(init)), owner_(owner), id_(id) {}
  Prop(const Prop&) = delete;
  Prop& operator=(const Prop& o) { return *this = o.v_; }
  Prop& operator=(const T& nv);
  operator const T&() const { return v_; }
  const T& get() const { return v_; }
  const T* operator->() const { return &v_; }
  bool operator==(const T& o) const { return v_ == o; }
  // Sets the value without telling anybody (for the backend mirroring what the user did).
  void setQuiet(const T& nv) { v_ = nv; }

 private:
  T v_;
  Control* owner_;
  PropId id_;
};
inline bool operator==(const Prop<std::string>& p, const char* s) { return p.get() == s; }

struct Font {
  std::string name = "Sans";
  int size = 8;  // points
  bool bold = false, italic = false, underline = false;
  bool operator==(const Font& o) const {
    return name == o.name && size == o.size && bold == o.bold && italic == o.italic && underline == o.underline;
  }
};

using MouseHandler = std::function<void(int button, int shift, int x, int y)>;
constexpr int LeftButton = 1, RightButton = 2, MiddleButton = 4;
constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;

class Control {
 public:
  Control(Container* parent, Kind kind, std::string name, int index = -1);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int index() const { return index_; }
  Container* parent() const { return parent_; }
  Form* form() const;

  Prop<int> Left{this, PropId::Geometry}, Top{this, PropId::Geometry};
  Prop<int> Width{this, PropId::Geometry}, Height{this, PropId::Geometry};
  Prop<bool> Visible{this, PropId::Visible, true};
  Prop<bool> Enabled{this, PropId::Enabled, true};
  Prop<std::string> ToolTipText{this, PropId::ToolTip};
  Prop<Color> ForeColor{this, PropId::ForeColor, SystemWindowText};
  Prop<Color> BackColor{this, PropId::BackColor, SystemButtonFace};
  Prop<bool> Transparent{this, PropId::BackStyle, false};  // BackStyle 0
  Prop<Font> FontProp{this, PropId::Font};
  Prop<MousePointer> Pointer{this, PropId::MousePointer, MousePointer::Default};
  Picture MouseIcon;  // the picture of a Custom pointer
  std::string Tag;

  void Move(int left, int top, int width = -1, int height = -1);
  void SetFontBold(bool b);
  void SetFontUnderline(bool u);
  void SetFocus();
  bool HasFocus() const;
  // Absolute position in the form's client area, in twips.
  int AbsLeft() const;
  int AbsTop() const;

  // Events.
  std::function<void()> Click, DblClick, GotFocus, LostFocus, Change;
  MouseHandler MouseDown, MouseMove, MouseUp;
  std::function<void(int& keyAscii)> KeyPress;

  // Called by the properties; backends learn of changes from here.
  virtual void propertyChanged(PropId id);
  // The backend's own data for this control.
  void* peer = nullptr;

 protected:
  // Raises an event with the handler depth counted (so destroyed forms wait until it is safe).
  void raise(const std::function<void()>& ev);

 private:
  Kind kind_;
  std::string name_;
  int index_;
  Container* parent_;
};

// A control that holds other controls: a form, a picture box or a frame.
class Container {
 public:
  virtual ~Container() = default;
  const std::vector<Control*>& children() const { return children_; }
  virtual Form* asForm() { return nullptr; }
  virtual Control* asControl() { return nullptr; }
  void addChild(Control* c) { children_.push_back(c); }
  void removeChild(Control* c);

 private:
  std::vector<Control*> children_;
};

class Label : public Control {
 public:
  Label(Container* p, std::string name, int index = -1) : Control(p, Kind::Label, std::move(name), index) {
    Transparent.setQuiet(false);
  }
  Prop<std::string> Caption{this, PropId::Caption};
  Prop<int> Alignment{this, PropId::Alignment, 0};     // 0 left, 1 right, 2 centre
  Prop<int> BorderStyle{this, PropId::BorderStyle, 0};  // 0 none, 1 fixed single
  Prop<bool> WordWrap{this, PropId::Style, true};
};

class TextBox : public Control {
 public:
  TextBox(Container* p, std::string name, int index = -1);
  Prop<std::string> Text{this, PropId::Text};
  Prop<int> Alignment{this, PropId::Alignment, 0};
  Prop<bool> Locked{this, PropId::Style, false};
  Prop<bool> MultiLine{this, PropId::Style, false};  // lines kept, CR LF between them
  Prop<int> ScrollBars{this, PropId::Style, 0};      // 0 none, 1 horizontal, 2 vertical, 3 both
  void propertyChanged(PropId id) override;
};

class ListControl : public Control {
 public:
  ListControl(Container* p, Kind k, std::string name, int index) : Control(p, k, std::move(name), index) {}
  void AddItem(const std::string& item, int at = -1);
  void RemoveItem(int at);
  void ClearList();  // Clear
  int ListCount() const { return int(items_.size()); }
  std::string List(int i) const { return i >= 0 && i < ListCount() ? items_[i] : std::string(); }
  const std::vector<std::string>& items() const { return items_; }
  long ItemData(int i) const { return i >= 0 && i < ListCount() ? data_[i] : 0; }
  void SetItemData(int i, long v) {
    if (i >= 0 && i < ListCount()) data_[i] = v;
  }
  std::string SelectedText() const { return List(ListIndex); }
  Prop<int> ListIndex{this, PropId::Value, -1};  // a change from code raises Click
  void propertyChanged(PropId id) override;

 private:
  std::vector<std::string> items_;
  std::vector<long> data_;
};

class ListBox : public ListControl {
 public:
  ListBox(Container* p, std::string name, int index = -1) : ListControl(p, Kind::ListBox, std::move(name), index) {}
};

class ComboBox : public ListControl {
 public:
  // Style 2: a drop-down list the user chooses from only.
  ComboBox(Container* p, std::string name, int index = -1) : ListControl(p, Kind::ComboBox, std::move(name), index) {}
  Prop<int> Style{this, PropId::Style, 2};
  // Drops the list open, as the F4 key does: once the handler running now has returned.
  void DropDown();
};

class CheckBox : public Control {
 public:
  CheckBox(Container* p, std::string name, int index = -1) : Control(p, Kind::CheckBox, std::move(name), index) {}
  Prop<std::string> Caption{this, PropId::Caption};
  Prop<int> Value{this, PropId::Value, 0};  // 0 unchecked, 1 checked; a change raises Click
  void propertyChanged(PropId id) override;
};

class OptionButton : public Control {
 public:
  OptionButton(Container* p, std::string name, int index = -1)
      : Control(p, Kind::OptionButton, std::move(name), index) {}
  Prop<std::string> Caption{this, PropId::Caption};
  Prop<bool> Value{this, PropId::Value, false};  // true clears the others of its container; raises Click
  void propertyChanged(PropId id) override;
};

class CommandButton : public Control {
 public:
  CommandButton(Container* p, std::string name, int index = -1)
      : Control(p, Kind::CommandButton, std::move(name), index) {}
  Prop<std::string> Caption{this, PropId::Caption};  // "&" marks the access key
  Prop<bool> Default{this, PropId::Style, false};    // Enter
  Prop<bool> CancelButton{this, PropId::Style, false};  // Escape
  // What the user's press does: the Click.
  void Press();
};

class Frame : public Control, public Container {
 public:
  Frame(Container* p, std::string name, int index = -1) : Control(p, Kind::Frame, std::move(name), index) {}
  Prop<std::string> Caption{this, PropId::Caption};
  Control* asControl() override { return this; }
};

// One thing drawn on a picture box, kept so it can be drawn again and checked.
struct DrawItem {
  enum class Type { Picture, Text, Line, Box, FilledBox } type = Type::Text;
  int x = 0, y = 0, w = 0, h = 0;  // in the box's scale (x2/y2 for lines in w/h)
  std::string text;
  Picture picture;
  Color color = 0;
  Font font;
};

class PictureBox : public Control, public Container {
 public:
  PictureBox(Container* p, std::string name, int index = -1);
  Control* asControl() override { return this; }

  Prop<Picture> PictureProp{this, PropId::Picture};
  Prop<bool> AutoRedraw{this, PropId::Other, false};
  Prop<bool> AutoSize{this, PropId::Geometry, false};  // sized to its picture
  Prop<bool> PixelScale{this, PropId::Drawing, false};  // ScaleMode pixels instead of twips
  Prop<int> BorderStyle{this, PropId::BorderStyle, 1};
  Prop<int> FillStyle{this, PropId::Other, 1};  // 0 solid, 1 transparent
  Prop<Color> FillColor{this, PropId::Other, Black};
  int CurrentX = 0, CurrentY = 0;

  void SetPicture(const Picture& p);
  int ScaleWidth() const;
  int ScaleHeight() const;
  // Drawing, kept as the display list.
  void Cls();
  void Print(const std::string& text, bool stayOnLine = false);
  void PaintPicture(const Picture& pic, int x, int y, int w = -1, int h = -1);
  void DrawLine(int x1, int y1, int x2, int y2, std::optional<Color> color = {});
  void DrawBox(int x1, int y1, int x2, int y2, Color color, bool filled);
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;
  const std::vector<DrawItem>& displayList() const { return drawn_; }
  std::vector<std::string> printedTexts() const;
  void propertyChanged(PropId id) override;

 private:
  void add(DrawItem item);
  std::vector<DrawItem> drawn_;
};

class Image : public Control {
 public:
  Image(Container* p, std::string name, int index = -1) : Control(p, Kind::Image, std::move(name), index) {}
  Prop<Picture> PictureProp{this, PropId::Picture};
  Prop<bool> Stretch{this, PropId::Style, false};
  void SetPicture(const Picture& p) { PictureProp = p; }
};

class LineControl : public Control {
 public:
  LineControl(Container* p, std::string name, int index = -1) : Control(p, Kind::Line, std::move(name), index) {}
  Prop<int> X1{this, PropId::Geometry}, Y1{this, PropId::Geometry}, X2{this, PropId::Geometry}, Y2{this, PropId::Geometry};
  Prop<Color> BorderColor{this, PropId::ForeColor, Black};
};

class Shape : public Control {
 public:
  enum { Rectangle = 0, Square = 1, Oval = 2, Circle = 3, RoundedRectangle = 4 };
  Shape(Container* p, std::string name, int index = -1) : Control(p, Kind::Shape, std::move(name), index) {}
  Prop<int> ShapeType{this, PropId::Style, RoundedRectangle};
  Prop<Color> BorderColor{this, PropId::ForeColor, Black};
  Prop<bool> FillTransparent{this, PropId::Style, true};
};

class Timer : public Control {
 public:
  Timer(Container* p, std::string name, int index = -1);
  ~Timer() override;
  Prop<int> Interval{this, PropId::Interval, 0};  // milliseconds, 0 = off
  std::function<void()> OnTimer;
  void propertyChanged(PropId id) override;
  void fire();  // the backend's clock calls this

 private:
  int timerId_ = 0;
};

// A scrolling text of ";"-separated items; reports the item clicked.
class NewsTicker : public Control {
 public:
  NewsTicker(Container* p, std::string name, int index = -1) : Control(p, Kind::Custom, std::move(name), index) {}
  Prop<std::string> Text{this, PropId::Text};
  // The band behind the item pressed, and behind the item under the mouse.
  Prop<Color> ClickColor{this, PropId::Other, RGB(255, 0, 0)};
  Prop<Color> HighlightColor{this, PropId::Other, RGB(70, 110, 170)};
  // Milliseconds the text stands still each time an item reaches the left edge (0: never),
  // and between two steps of one pixel.
  Prop<int> PauseDelay{this, PropId::Other, 0};
  Prop<int> ScrollDelay{this, PropId::Other, 25};
  std::function<void(int item)> ItemClick;
};

// The notification-area icon with its tool tip; its DblClick and MouseDown are the Control's.
class TrayIcon : public Control {
 public:
  TrayIcon(Container* p, std::string name, int index = -1) : Control(p, Kind::Custom, std::move(name), index) {}
  Prop<Picture> Icon{this, PropId::Picture};
};

// A menu entry; a top-level entry with children is a menu. Captions with "&" access keys;
// "-" is a separator.
class Menu {
 public:
  Menu(Form* form, Menu* parent, std::string name, std::string caption, int index = -1);
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  const std::string& name() const { return name_; }
  int index() const { return index_; }
  Form* form() const { return form_; }
  Menu* parent() const { return parent_; }
  const std::vector<Menu*>& children() const { return children_; }

  std::string Caption;
  bool Checked = false, Enabled = true, Visible = true;
  bool isSeparator() const { return Caption == "-"; }
  std::function<void()> Click;  // for a menu with children: raised when it opens

  Menu& add(std::string name, std::string caption, int index = -1);
  // What the user's choice of this entry does.
  void Choose();

 private:
  Form* form_;
  Menu* parent_;
  std::string name_;
  int index_;
  std::vector<Menu*> children_;
  std::vector<std::unique_ptr<Menu>> owned_;
};

// A control array: members by index, gaps allowed.
template <class T>
class Array {
 public:
  T& operator()(int i) const { return *items_.at(i); }
  T* find(int i) const {
    auto it = items_.find(i);
    return it == items_.end() ? nullptr : it->second;
  }
  void set(int i, T* c) { items_[i] = c; }
  int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
  int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
  int Count() const { return int(items_.size()); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::map<int, T*> items_;
};

enum class ShowMode { Modeless = 0, Modal = 1 };

class Form : public Container {
 public:
  explicit Form(std::string name);
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  Form* asForm() override { return this; }
  const std::string& name() const { return name_; }

  // Properties (size is the client area, in twips).
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  int Left = 0, Top = 0, Width = 4800, Height = 3600;
  void Move(int left, int top);
  int ScaleWidth() const { return Width; }
  int ScaleHeight() const { return Height; }
  int BorderStyle = 2;        // 0 none, 1 fixed single, 2 sizable, 3 fixed dialog
  bool ControlBox = true, MinButton = true, MaxButton = true, ShowInTaskbar = true;
  int StartUpPosition = 0;    // 0 manual, 1 centre owner, 2 centre screen
  Color BackColor = SystemButtonFace;
  MousePointer Pointer = MousePointer::Default;
  void SetPointer(MousePointer p);
  Picture Icon;
  // Normal or minimized, as the window is shown (the backend notes what the user does to it);
  // SetWindowState asks the window to become so.
  static constexpr int Normal = 0, Minimized = 1;
  int WindowState() const { return windowState_; }
  void SetWindowState(int state);
  void noteWindowState(int state) { windowState_ = state; }

  // Controls, made by the window's constructor; the form owns them.
  template <class T, class... A>
  T& make(Container* parent, std::string name, int index = -1, A&&... args) {
    auto c = std::make_unique<T>(parent ? parent : this, std::move(name), index, std::forward<A>(args)...);
    T& ref = *c;
    controls_.push_back(std::move(c));
    return ref;
  }
  Menu& menu(std::string name, std::string caption, int index = -1);
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  const std::vector<Menu*>& menus() const { return menus_; }
  Control* findControl(std::string_view name, int index = -1) const;

  // Events.
  std::function<void()> OnLoad, OnClick, OnResize, OnActivate, OnDeactivate;
  std::function<void(int& cancel)> OnQueryUnload, OnUnload;
  MouseHandler OnMouseMove;

  // Life.
  bool loaded() const { return loaded_; }
  bool visible() const { return visible_; }
  bool modal() const { return modal_; }
  void Load();                 // runs the Load event once
  void Show(ShowMode mode = ShowMode::Modeless, Form* owner = nullptr);
  void Hide();
  void Unload();               // the Unload event; then hidden and gone (destroyed when safe)
  // A form whose window-wide values outlive its unloading: Unload hides it and the next Show
  // loads it again, the same instance.
  bool KeptWhenUnloaded = false;
  // What the close box of the window's title bar (or the window manager's close) does: Unload,
  // unless the form has no control box.
  void CloseBox();
  void Refresh();
  Form* owner() const { return owner_; }
  void PopupMenu(Menu& menu, int x, int y);  // synchronous: returns after the menu closed
  Control* activeControl() const { return focus_; }
  void setActiveControl(Control* c);  // moves the focus: LostFocus, then GotFocus

  void* peer = nullptr;  // the backend's own data
  void formChanged(PropId id);

 private:
  std::string name_, caption_;
  bool loaded_ = false, visible_ = false, modal_ = false, unloading_ = false;
  int windowState_ = Normal;
  Form* owner_ = nullptr;
  Control* focus_ = nullptr;
  Control* arriving_ = nullptr;  // has the focus, its GotFocus not raised yet
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<std::unique_ptr<Menu>> ownedMenus_;
  std::vector<Menu*> menus_;
};

// Program-wide instances: one per window class, made and loaded on first use.
namespace forms {
void adopt(std::type_index t, std::unique_ptr<Form> f);
Form* find(std::type_index t);
void release(Form* f);  // the form was unloaded: forget it, destroy it when safe
void keepAlive(std::unique_ptr<Form> f);  // a window of which many may be open
void collect();         // destroys unloaded forms when no handler runs
void closeAll();        // at the end: every form destroyed
// The user brought a form's window to the front: the form that was the program's active one
// gets its Deactivate, the new one its Activate. (Boxes and the help do not count.)
void activated(Form* f);
Form* active();
std::vector<Form*> all();
}  // namespace forms

template <class T>
T& Instance() {
  Form* f = forms::find(typeid(T));
  if (!f) {
    auto made = std::make_unique<T>();
    f = made.get();
    forms::adopt(typeid(T), std::move(made));
  }
  f->Load();  // once; again after an unloading that kept the instance
  return static_cast<T&>(*f);
}
template <class T>
bool IsLoaded() {
  Form* f = forms::find(typeid(T));
  return f && f->loaded();
}
template <class T>
T* Existing() {
  return static_cast<T*>(forms::find(typeid(T)));
}
// A window of which every use opens a new one.
template <class T, class... A>
T& NewInstance(A&&... args) {
  auto made = std::make_unique<T>(std::forward<A>(args)...);
  T& ref = *made;
  forms::keepAlive(std::move(made));
  ref.Load();
  return ref;
}

// The screen.
struct ScreenInfo {
  int widthTwips, heightTwips;
};
ScreenInfo Screen();
void SetScreenPointer(MousePointer p);
MousePointer ScreenPointer();

// The standard boxes.
// No title: the program's title; an empty title stays empty.
int MsgBox(const std::string& prompt, int flags = mb::OKOnly, const std::optional<std::string>& title = std::nullopt);
std::string InputBox(const std::string& prompt, const std::string& title = "", const std::string& defaultText = "");
void DoEvents();
void Sleep(int milliseconds);
// "End": the program stops at once, closing nothing.
[[noreturn]] void EndProgram(int code = 0);
// The program's title, for boxes without one.
const std::string& AppTitle();
void SetAppTitle(const std::string& t);
// Raises an event handler; counts handler depth.
void Raise(const std::function<void()>& ev);
int HandlerDepth();

}  // namespace ui

namespace ui {
template <class T>
Prop<T>& Prop<T>::operator=(const T& nv) {
  if (v_ == nv) return *this;
  v_ = nv;
  if (owner_) owner_->propertyChanged(id_);
  return *this;
}
}  // namespace ui
