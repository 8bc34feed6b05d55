#include "platform/ui/fltk/FltkBackend.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/Fl_Tooltip.H>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>
#include <vector>

#include "platform/ui/fltk/FltkDialogs.h"
#include "platform/ui/fltk/FltkProbe.h"
#include "platform/ui/fltk/FltkSupport.h"
#include "platform/ui/fltk/FltkTray.h"
#include "platform/ui/fltk/FltkWidgets.h"
#include "platform/ui/fltk/FltkX11.h"
#include "platform/ui/fltk/FltkDraw.h"

namespace ui {

using namespace fltk;

namespace {

Fl_Widget* WidgetOf(const Control& c) { return static_cast<Fl_Widget*>(c.peer); }

bool AnyWindowShown() {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (!w->tooltip_window() && !w->menu_window() && !IsTrayWindow(w)) return true;
  return false;
}

// ---- popup menus ----

struct MenuBuild {
  std::deque<std::string> labels;
  std::vector<Fl_Menu_Item> items;
};

bool HasVisibleEntries(const Menu& m) {
  for (const Menu* e : m.children())
    if (e->Visible && !e->isSeparator()) return true;
  return false;
}

// A menu's visible entries; a separator draws as a line under the entry before it, and only
// between two entries.
void AddEntries(MenuBuild& b, const Menu& m) {
  int previous = -1;
  bool line = false;
  for (Menu* e : m.children()) {
    if (!e->Visible) continue;
    if (e->isSeparator()) {
      line = previous >= 0;
      continue;
    }
    if (line) b.items[size_t(previous)].flags |= FL_MENU_DIVIDER;
    line = false;
    bool sub = HasVisibleEntries(*e);
    b.labels.push_back(e->Caption);
    Fl_Menu_Item item{};
    item.text = b.labels.back().c_str();
    item.labeltype_ = e->Checked ? kMenuCheckedLabel : kMenuLabel;
    item.user_data_ = e;
    if (!e->Enabled) item.flags |= FL_MENU_INACTIVE;
    if (sub) item.flags |= FL_SUBMENU;
    previous = int(b.items.size());
    b.items.push_back(item);
    if (sub) {
      AddEntries(b, *e);
      b.items.push_back(Fl_Menu_Item{});
    }
  }
}

// Puts a window (not shown yet) in the middle of another one, or of the screen, and wholly on
// the screen where it can be.
void CentreOver(Fl_Window& w, const Fl_Window* over) {
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_work_area(sx, sy, sw, sh);
  int X = sx + (sw - w.w()) / 2, Y = sy + (sh - w.h()) / 2;
  if (over) X = over->x() + (over->w() - w.w()) / 2, Y = over->y() + (over->h() - w.h()) / 2;
  w.position(std::max(sx, std::min(X, sx + sw - w.w())), std::max(sy, std::min(Y, sy + sh - w.h())));
}

// Where a popup menu opens whole on the screen, so that FLTK neither moves it as it opens nor
// scrolls it once the mouse comes near the screen's edge: its top-left corner at the point
// (x, y); with no room below, its bottom above avoidTop (the tray icon's top); with no room to
// the right, its right edge at avoidLeft (the icon's left). The menu is measured as FLTK lays
// it out.
PxRect MenuPlace(const Fl_Menu_Item* menu, int x, int y, int avoidLeft, int avoidTop) {
  constexpr int kLeading = 4;
  int itemH = 1, width = 0, count = 0;
  for (const Fl_Menu_Item* m = menu; m && m->text; m = m->next(), ++count) {
    int h = 0;
    int w = m->measure(&h, nullptr);
    if (m->flags & (FL_SUBMENU | FL_SUBMENU_POINTER)) w += 14;
    itemH = std::max(itemH, h + kLeading);
    width = std::max(width, w);
  }
  int border = Fl::box_dx(FL_UP_BOX);
  int W = width + 2 * border + 7, H = (count ? itemH * count - kLeading : 0) + 2 * border + 3;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_work_area(sx, sy, sw, sh, x, y);
  // FLTK scrolls a menu whose last entry ends less than a few pixels above the bottom of the
  // screen (it counts the entries from 3 pixels lower than it draws them): kept clear of that.
  int bottom = sy + sh - (4 - border);
  int X = x, Y = y;
  if (Y + H > bottom) Y = std::min(avoidTop, bottom) - H;
  if (X + W > sx + sw) X = std::min(avoidLeft, x) - W;
  X = std::max(sx, std::min(X, sx + sw - W));
  Y = std::max(sy, std::min(Y, bottom - H));
  return {X, Y, W, H};
}

// The submenus' own Click: raised as the menu opens, so that they can set their entries.
void RaiseOpenings(Menu& m) {
  for (Menu* e : m.children()) {
    if (!e->Visible || e->children().empty()) continue;
    Raise(e->Click);
    RaiseOpenings(*e);
  }
}

// Every event passes here first: a window that gets the keyboard focus from the window
// manager makes its form the program's active one (Activate, and Deactivate of the one before).
// What the display tells that FLTK makes no event of (the note of each change of a window's
// properties: every new caption brings one) would be offered to each widget of the window in
// turn, none of which takes it: it goes no further.
int Dispatch(int e, Fl_Window* w) {
  if (e == FL_NO_EVENT) return 0;
  int r = Fl::handle_(e, w);
  if (e == FL_FOCUS)
    if (auto* fw = dynamic_cast<FormWindow*>(w); fw && fw->form && fw->form->visible()) forms::activated(fw->form);
  return r;
}

}  // namespace

// ---- timers ----

struct FltkBackend::TimerSlot {
  FltkBackend* backend;
  int id;
  Timer* timer;
  double seconds;
  bool running = false;
};

void FltkBackend::OnTimer(void* p) {
  auto* slot = static_cast<TimerSlot*>(p);
  Fl::repeat_timeout(slot->seconds, OnTimer, p);
  // A tick that comes while the handler of the last one still runs (it let events run) is
  // dropped rather than run inside it.
  if (slot->running) return;
  slot->running = true;
  FltkBackend* backend = slot->backend;
  int id = slot->id;
  const double seconds = slot->seconds;  // the handler may stop the timer
  slot->timer->fire();
  auto it = backend->timers_.find(id);  // the handler may have stopped or restarted it
  if (it != backend->timers_.end()) it->second->running = false;
  TakeTickerFrames(seconds);
}

int FltkBackend::startTimer(int intervalMs, Timer* t) {
  int id = nextTimer_++;
  auto slot = std::make_unique<TimerSlot>(TimerSlot{this, id, t, std::max(1, intervalMs) / 1000.0});
  Fl::add_timeout(slot->seconds, OnTimer, slot.get());
  timers_[id] = std::move(slot);
  return id;
}

void FltkBackend::stopTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Fl::remove_timeout(OnTimer, it->second.get());
  timers_.erase(it);
}

// ---- the backend ----

namespace {

// SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C in a terminal, the end of the session) end the
// program as its Shut Down does, from the event loop, so that what the end closes (the
// settings store) is closed. The handler only passes the signal on; a second one, while the
// program is too busy to take the first, ends it at once as the system would. A signal that
// the program was started ignoring (nohup, a job started in the background) stays ignored.
int gEndSignals[2] = {-1, -1};

void OnEndSignal(int signal) {
  char c = char(signal);
  int saved = errno;
  (void)!::write(gEndSignals[1], &c, 1);
  errno = saved;
}

void OnEndSignalPassed(int fd, void*) {
  char c = 0;
  if (::read(fd, &c, 1) == 1) EndProgram(128 + c);
}

void EndOnSignals() {
  if (gEndSignals[0] >= 0 || ::pipe2(gEndSignals, O_CLOEXEC | O_NONBLOCK) != 0) return;
  Fl::add_fd(gEndSignals[0], FL_READ, OnEndSignalPassed);
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction was {};
    if (::sigaction(signal, nullptr, &was) == 0 && was.sa_handler != SIG_IGN) ::sigaction(signal, &sa, nullptr);
  }
}

}  // namespace

FltkBackend::FltkBackend() {
  fl_open_display();
  Fl::scheme("gtk+");
  Fl::background(236, 236, 236);
  Fl::background2(255, 255, 255);
  Fl::foreground(0, 0, 0);
  Fl::set_color(FL_SELECTION_COLOR, 51, 122, 212);
  // The program's texts were laid out for Windows' faces: their measures, which the system's
  // font configuration gives to metric twins where the faces themselves are missing. The
  // first letter of an Xft name is its style: regular, bold, italic, bold italic.
  static const char* const kFaces[3][4] = {
      {" Arial", "BArial", "IArial", "PArial"},
      {" Courier New", "BCourier New", "ICourier New", "PCourier New"},
      {" Times New Roman", "BTimes New Roman", "ITimes New Roman", "PTimes New Roman"}};
  const Fl_Font kBase[3] = {FL_HELVETICA, FL_COURIER, FL_TIMES};
  for (int family = 0; family < 3; ++family)
    for (int style = 0; style < 4; ++style) Fl::set_font(Fl_Font(kBase[family] + style), kFaces[family][style]);
  FL_NORMAL_SIZE = 12;
  Fl_Tooltip::size(12);
  Fl_Tooltip::color(fl_rgb_color(255, 255, 225));
  Fl_Tooltip::textcolor(FL_BLACK);
  Fl_Image::RGB_scaling(FL_RGB_SCALING_BILINEAR);
  Fl_Window::default_xclass("pellandor");
  fl_register_images();
  RegisterLabelTypes();
  InstallProbe();
  EndOnSignals();
  Fl::event_dispatch(Dispatch);
}

FltkBackend::~FltkBackend() {
  Fl::remove_timeout(OnPendingFocus, this);
  Fl::remove_timeout(OnPendingDrop, this);
  for (auto& [id, slot] : timers_) Fl::remove_timeout(OnTimer, slot.get());
  timers_.clear();
  deleteDoomed();
}

int FltkBackend::run() {
  for (;;) {
    forms::collect();
    deleteDoomed();
    if (!AnyWindowShown()) break;
    Fl::wait();
  }
  forms::collect();
  deleteDoomed();
  return 0;
}

FormWindow* FltkBackend::windowOf(const Form& f) const { return static_cast<FormWindow*>(f.peer); }

FormWindow* FltkBackend::ensureWindow(Form& f) {
  if (FormWindow* w = windowOf(f)) return w;
  Fl_Group::current(nullptr);
  auto* w = new FormWindow(f, std::max(1, Px(f.Width)), std::max(1, Px(f.Height)));
  f.peer = w;
  syncForm(f, *w);
  buildChildren(f, *w);
  return w;
}

void FltkBackend::syncForm(Form& f, FormWindow& w) {
  std::string caption = f.Caption();
  if (!w.label() || caption != w.label()) w.copy_label(caption.c_str());
  w.color(ToFl(f.BackColor));
  int W = std::max(1, Px(f.Width)), H = std::max(1, Px(f.Height));
  if (W != w.w() || H != w.h()) {
    w.size(W, H);
    w.sizeRange[0] = -1;  // FLTK fixes the size range of a window it resizes: given again
  }
  bool framed = f.BorderStyle != 0;
  if (bool(w.border()) != framed) w.border(framed ? 1 : 0);
  // (FLTK tells the window manager anew at each size range: only when it changes.)
  int range[4] = {W, H, W, H};
  if (f.BorderStyle == 2) range[0] = std::min(W, 120), range[1] = std::min(H, 60), range[2] = range[3] = 0;
  if (!std::equal(range, range + 4, w.sizeRange)) {
    std::copy(range, range + 4, w.sizeRange);
    w.size_range(range[0], range[1], range[2], range[3]);
    SetWindowButtons(&w, f);  // which FLTK's own hints have just replaced
  }
  if (!f.Icon.empty() && f.Icon.path != w.iconPath)
    if (Fl_RGB_Image* img = RgbPicture(f.Icon.path)) {
      w.icon(img);
      w.iconPath = f.Icon.path;
    }
}

void FltkBackend::place(Form& f, FormWindow& w) {
  switch (f.StartUpPosition) {
    case 1: {
      FormWindow* ow = f.owner() ? windowOf(*f.owner()) : nullptr;
      CentreOver(w, ow && ow->shown() ? ow : nullptr);
      break;
    }
    case 2:
      CentreOver(w, nullptr);
      break;
    case 3:
      break;  // where the window manager puts it
    default:
      w.position(Px(f.Left), Px(f.Top));
      break;
  }
}

void FltkBackend::insertWidget(Control& c, Fl_Widget& w, Fl_Group& group) {
  int layer = LayerOf(c);
  int at = group.children();
  for (int i = 0; i < group.children(); ++i) {
    Control* other = ControlOf(group.child(i));
    if (other && LayerOf(*other) > layer) {
      at = i;
      break;
    }
  }
  group.insert(w, at);
}

// The tray icon is a window of its own, outside its form's.
Fl_Widget* FltkBackend::ensureTray(TrayIcon& t) {
  if (!t.peer) t.peer = MakeTrayWindow(t);
  SyncTray(t, *WidgetOf(t));
  return WidgetOf(t);
}

void FltkBackend::buildChildren(Container& container, Fl_Group& group) {
  for (Control* c : container.children()) {
    if (auto* t = dynamic_cast<TrayIcon*>(c)) {
      ensureTray(*t);
      continue;
    }
    Fl_Widget* w = WidgetOf(*c);
    if (!w) {
      w = MakeWidget(*c);
      if (!w) continue;
      c->peer = w;
    }
    if (w->parent() != &group) insertWidget(*c, *w, group);
    SyncWidget(*c, *w);
    if (auto* inner = dynamic_cast<Container*>(c))
      if (Fl_Group* g = w->as_group()) buildChildren(*inner, *g);
  }
}

Fl_Widget* FltkBackend::ensureWidget(Control& c) {
  if (Fl_Widget* w = WidgetOf(c)) return w;
  Form* f = c.form();
  FormWindow* win = f ? windowOf(*f) : nullptr;
  if (!win) return nullptr;  // made with its window, when the form is first shown
  if (auto* t = dynamic_cast<TrayIcon*>(&c)) return ensureTray(*t);
  Fl_Group* group = win;
  if (Control* pc = c.parent() ? c.parent()->asControl() : nullptr) {
    Fl_Widget* pw = ensureWidget(*pc);
    if (!pw || !pw->as_group()) return nullptr;
    if (Fl_Widget* w = WidgetOf(c)) return w;  // made with its container just now
    group = pw->as_group();
  }
  Fl_Widget* w = MakeWidget(c);
  if (!w) return nullptr;
  c.peer = w;
  insertWidget(c, *w, *group);
  SyncWidget(c, *w);
  if (auto* inner = dynamic_cast<Container*>(&c))
    if (Fl_Group* g = w->as_group()) buildChildren(*inner, *g);
  return w;
}

void FltkBackend::layoutChildren(Container& container) {
  for (Control* c : container.children()) {
    Fl_Widget* w = WidgetOf(*c);
    if (!w || dynamic_cast<TrayIcon*>(c)) continue;
    SyncWidget(*c, *w);
    if (auto* inner = dynamic_cast<Container*>(c)) layoutChildren(*inner);
  }
}

void FltkBackend::showForm(Form& f, bool modal) {
  FormWindow* w = ensureWindow(f);
  syncForm(f, *w);
  if (!w->placed) {
    place(f, *w);
    w->placed = true;
  }
  bool first = !w->shown();
  if (first) {
    if (modal) w->set_modal();
    else w->clear_modal_states();
  }
  w->show();
  if (first)
    if (Form* o = f.owner()) SetOwnerWindow(w, windowOf(*o));
  if (!f.ShowInTaskbar) KeepOffTaskbar(w);
  if (first)
    if (Control* active = f.activeControl())
      if (Fl_Widget* aw = WidgetOf(*active); aw && aw->visible_r()) aw->take_focus();
  // A window a command shows comes to the front with the keyboard.
  ActivateWindow(w);
  if (!modal) return;
  // The program waits here until the form is hidden (or unloaded); events go on meanwhile.
  while (f.visible() && w->shown()) Fl::wait();
  if (f.visible()) f.Hide();
}

void FltkBackend::hideForm(Form& f) {
  if (FormWindow* w = windowOf(f)) w->hide();
}

void FltkBackend::destroyForm(Form& f) {
  FormWindow* w = windowOf(f);
  f.peer = nullptr;
  if (!w) return;
  w->form = nullptr;
  w->hide();
  deleteLater(w);
}

void FltkBackend::formChanged(Form& f, PropId id) {
  FormWindow* w = windowOf(f);
  if (!w) return;
  switch (id) {
    case PropId::Geometry: {
      syncForm(f, *w);
      int X = Px(f.Left), Y = Px(f.Top);
      if (X != w->x() || Y != w->y()) w->position(X, Y);
      w->placed = true;
      break;
    }
    case PropId::MousePointer:
      if (w->shown()) {
        Fl_Widget* below = Fl::belowmouse();
        if (below && below->top_window() == w) PointAt(below);
        else SetWindowPointer(w, ScreenPointer() != MousePointer::Default ? ScreenPointer() : f.Pointer);
        Fl::flush();
      }
      break;
    case PropId::WindowState:
      if (!w->shown()) break;
      if (f.WindowState() == Form::Minimized) w->iconize();
      else w->show();  // mapped again: out of its icon, in front
      break;
    case PropId::Drawing:  // Refresh: drawn now
      DrawChangedNow();
      syncForm(f, *w);
      w->redraw();
      if (w->shown()) w->wait_for_expose();
      Fl::flush();
      break;
    default: {
      const Fl_Color before = w->color();
      syncForm(f, *w);
      // The caption is shown by the window manager: a new one leaves the window's inside as
      // it is (it changes with every page of an update run).
      if (id != PropId::Caption || w->color() != before) w->redraw();
      break;
    }
  }
}

void FltkBackend::controlChanged(Control& c, PropId id) {
  if (auto* t = dynamic_cast<TrayIcon*>(&c); t && t->peer) {
    ensureTray(*t);
    return;
  }
  Fl_Widget* w = WidgetOf(c);
  if (!w) {
    ensureWidget(c);  // a control that came after its form was shown
    return;
  }
  SyncWidget(c, *w);
  if (id == PropId::Geometry)
    if (auto* inner = dynamic_cast<Container*>(&c)) layoutChildren(*inner);
  if (id == PropId::MousePointer && Fl::belowmouse() == w) PointAt(w);
}

void FltkBackend::controlDestroyed(Control& c) {
  if (pendingFocus_ == &c) pendingFocus_ = nullptr;
  if (pendingDrop_ == &c) pendingDrop_ = nullptr;
  Fl_Widget* w = WidgetOf(c);
  c.peer = nullptr;
  if (!w) return;
  if (IsTrayWindow(w->as_window())) w->hide();  // out of the tray at once
  // Its children's widgets go with their own controls.
  if (Fl_Group* g = w->as_group(); g && dynamic_cast<Container*>(&c))
    while (g->children() > 0) g->remove(g->child(g->children() - 1));
  Bind(*w, nullptr);
  DamageBehind(*w);
  if (Fl_Group* parent = w->parent()) parent->remove(w);
  deleteLater(w);
}

// Widgets are deleted by the main loop between events, never inside FLTK's own event wait:
// deleting one moves the focus and the pointer, which raises the program's handlers, and a
// handler that lets events run (DoEvents) must not find a deletion under way.
void FltkBackend::deleteLater(Fl_Widget* w) { doomed_.push_back(w); }

void FltkBackend::deleteDoomed() {
  while (!doomed_.empty()) {
    std::vector<Fl_Widget*> now;
    now.swap(doomed_);
    for (Fl_Widget* w : now) delete w;
  }
}

void FltkBackend::focusChanged(Form& f, Control* c) {
  if (!c) return;
  Fl_Widget* w = WidgetOf(*c);
  FormWindow* win = windowOf(f);
  if (!w || !win || !win->shown() || !w->visible_r()) return;
  if (Fl::focus() != w) w->take_focus();
  // A handler that runs while the focus moves (a LostFocus that gives the focus back) is
  // overruled by FLTK ending that move: the focus is given once more after it.
  if (!pendingFocus_) Fl::add_timeout(0, OnPendingFocus, this);
  pendingFocus_ = c;
}

void FltkBackend::OnPendingFocus(void* p) {
  auto* self = static_cast<FltkBackend*>(p);
  Control* c = self->pendingFocus_;
  self->pendingFocus_ = nullptr;
  if (!c) return;
  Form* f = c->form();
  Fl_Widget* w = WidgetOf(*c);
  FormWindow* win = f ? self->windowOf(*f) : nullptr;
  if (!w || !win || !win->shown() || f->activeControl() != c || Fl::focus() == w || !w->visible_r()) return;
  w->take_focus();
}

void FltkBackend::dropDown(ComboBox& c) {
  if (!WidgetOf(c)) return;  // not shown: nothing to drop
  if (!pendingDrop_) Fl::add_timeout(0, OnPendingDrop, this);
  pendingDrop_ = &c;
}

void FltkBackend::OnPendingDrop(void* p) {
  auto* self = static_cast<FltkBackend*>(p);
  ComboBox* c = self->pendingDrop_;
  self->pendingDrop_ = nullptr;
  if (!c) return;
  auto* w = dynamic_cast<ChoiceWidget*>(WidgetOf(*c));
  if (w && w->visible_r() && w->active_r()) w->dropDown();
}

void FltkBackend::popupMenu(Form& f, Menu& m, int xTwips, int yTwips) {
  RaiseOpenings(m);
  MenuBuild b;
  AddEntries(b, m);
  if (b.items.empty()) return;
  b.items.push_back(Fl_Menu_Item{});

  FormWindow* w = windowOf(f);
  int rootX = Fl::event_x_root(), rootY = Fl::event_y_root();
  // What the menu must not cover when it opens above or left of the point: the tray icon.
  int avoidTop = rootY, avoidLeft = rootX;
  if (w && w->shown() && !InTrayEvent()) {
    rootX = avoidLeft = w->x_root() + Px(xTwips);
    rootY = avoidTop = w->y_root() + Px(yTwips);
  } else if (InTrayEvent()) {
    avoidLeft = Fl::event_x_root() - Fl::event_x();
    avoidTop = Fl::event_y_root() - Fl::event_y();
  }
  PxRect at = MenuPlace(b.items.data(), rootX, rootY, avoidLeft, avoidTop);
  // FLTK counts a popup's place from the window of the last event.
  int X = at.x - (Fl::event_x_root() - Fl::event_x());
  int Y = at.y - (Fl::event_y_root() - Fl::event_y());
  const Fl_Menu_Item* picked = b.items.front().popup(X, Y);
  if (picked && picked->user_data()) static_cast<Menu*>(picked->user_data())->Choose();
}

int FltkBackend::msgBox(const std::string& prompt, int flags, const std::string& title) {
  return RunMessageBox(prompt, flags, title);
}

std::optional<std::string> FltkBackend::inputBox(const std::string& prompt, const std::string& title,
                                                 const std::string& defaultText) {
  return RunInputBox(prompt, title, defaultText);
}

// The events that came (input, timers) are handled at every call; what the program changed
// meanwhile is drawn, and its requests sent to the display, once a frame has passed since the
// windows were last drawn. (A task that lets events run after each small step would otherwise
// have the windows drawn after each, and talk to the display each time.) What the events
// themselves change is drawn at once, and the main loop draws whatever is still marked
// before it waits.
void FltkBackend::doEvents() {
  if (FrameDue()) {
    Fl::check();
    return;
  }
  if (!Fl::ready()) return;
  const int held = Fl::damage();
  Fl::damage(0);
  Fl::check();
  Fl::damage(held | Fl::damage());
}

void FltkBackend::exposeShownWindows() {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (dynamic_cast<FormWindow*>(w)) w->wait_for_expose();
}

void FltkBackend::sleep(int milliseconds) {
  // What was shown before the pause stays on the screen through it.
  DrawChangedNow();
  exposeShownWindows();
  Fl::flush();
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ScreenInfo FltkBackend::screen() { return {Fl::w() * TwipsPerPixel, Fl::h() * TwipsPerPixel}; }

void FltkBackend::setScreenPointer(MousePointer p) {
  for (Fl_Window* win = Fl::first_window(); win; win = Fl::next_window(win)) {
    auto* fw = dynamic_cast<FormWindow*>(win);
    if (!fw || !fw->form) continue;
    Fl_Widget* below = Fl::belowmouse();
    if (p == MousePointer::Default && below && below->top_window() == fw) PointAt(below);
    else SetWindowPointer(fw, p != MousePointer::Default ? p : fw->form->Pointer);
  }
  Fl::flush();
}

int FltkBackend::textWidthTwips(const Font& f, const std::string& text) {
  UseFont(f);
  return int(std::lround(CurrentWidth(text) * TwipsPerPixel));
}

int FltkBackend::textHeightTwips(const Font& f) {
  UseFont(f);
  return fl_height() * TwipsPerPixel;
}

void FltkBackend::endProgram(int code) {
  Fl::flush();
  std::fflush(nullptr);
  // The forms are not unloaded; with no backend their destruction at exit touches no window.
  SetBackend(nullptr);
  std::exit(code);
}

namespace {

// The windows ShowAmongForms showed, and the form window each came from.
std::map<Fl_Window*, Fl_Window*> g_cameFrom;

bool StillShown(Fl_Window* w) {
  for (Fl_Window* s = Fl::first_window(); s; s = Fl::next_window(s))
    if (s == w) return true;
  return false;
}

// The form window that has the keyboard (else the modal one).
Fl_Window* WorkingWindow() {
  Fl_Window* w = Fl::focus() ? Fl::focus()->top_window() : nullptr;
  if (!dynamic_cast<FormWindow*>(w)) w = Fl::modal();
  return dynamic_cast<FormWindow*>(w);
}

void OnCompanionClosed(Fl_Widget* widget, void*) {
  auto* w = static_cast<Fl_Window*>(widget);
  w->hide();
  auto it = g_cameFrom.find(w);
  Fl_Window* from = it == g_cameFrom.end() ? nullptr : it->second;
  if (from && StillShown(from)) ActivateWindow(from);
}

}  // namespace

void ShowAmongForms(Fl_Window& w) {
  Fl_Window* from = WorkingWindow();
  if (from) g_cameFrom[&w] = from;
  else if (auto it = g_cameFrom.find(&w); it != g_cameFrom.end() && StillShown(it->second)) from = it->second;
  // FLTK takes a window's modality when it maps it.
  bool modal = Fl::modal() && Fl::modal() != &w;
  if (w.shown() && bool(w.modal()) != modal) w.hide();
  if (modal) w.set_modal();
  else if (!w.shown()) w.clear_modal_states();
  if (!w.shown()) {
    CentreOver(w, from);
    w.callback(OnCompanionClosed);
    w.show();
  }
  SetOwnerWindow(&w, from);
  ActivateWindow(&w);
}

int RunFltk(const std::function<void()>& start) {
  FltkBackend backend;
  SetBackend(&backend);
  if (start) start();
  int code = backend.run();
  forms::closeAll();
  SetBackend(nullptr);
  return code;
}

}  // namespace ui
