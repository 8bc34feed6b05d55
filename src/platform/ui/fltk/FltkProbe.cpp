/*
 * Writes a tab-separated picture of the shown windows when a signal asks for it. The signal
 * handler only sets a flag; a timer on FLTK's own loop sees it, builds the text with
 * DescribeWindows and puts it in the file named by g_path. DescribeWindows goes through the
 * windows, maps widgets back to their controls for each form, and walks down the child widgets.
 * Each line starts with a letter for its sort, and a last line END closes the text.
 */
#include "platform/ui/fltk/FltkProbe.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
// (fl_draw.H, which the help view brings, needs the model first.)
#include "platform/ui/fltk/FltkDraw.h"
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/Fl_Window.H>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/ui/Grid.h"
#include "platform/ui/fltk/FltkTray.h"
#include "platform/ui/fltk/FltkWidgets.h"

namespace ui::fltk {

namespace {

// A handler may interrupt the program in the middle of an allocation or a drawing, so it stores
// this flag and leaves the work to Poll. Several signals between two polls make one write.
volatile std::sig_atomic_t g_requested = 0;
std::string g_path;

void OnSignal(int) { g_requested = 1; }

// Tabs and line ends inside a text would break the lines apart.
std::string Clean(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    if (ch == '\t') out += "\\t";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else out += ch;
  }
  return out;
}

std::string NameOf(const Control& c) {
  std::string n = c.name();
  // A negative index adds nothing; index 2 of a control named Choice gives Choice(2).
  if (c.index() >= 0) n += "(" + std::to_string(c.index()) + ")";
  return n;
}

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Label: return "Label";
    case Kind::TextBox: return "TextBox";
    case Kind::ListBox: return "ListBox";
    case Kind::ComboBox: return "ComboBox";
    case Kind::CheckBox: return "CheckBox";
    case Kind::OptionButton: return "OptionButton";
    case Kind::CommandButton: return "CommandButton";
    case Kind::Frame: return "Frame";
    case Kind::PictureBox: return "PictureBox";
    case Kind::Image: return "Image";
    case Kind::Line: return "Line";
    case Kind::Shape: return "Shape";
    case Kind::Timer: return "Timer";
    case Kind::Custom: return "Custom";
  }
  return "?";
}

// What the widget shows as its text.
std::string TextOf(Fl_Widget* w, Control* c) {
  // The widget's live text comes before the control's properties. c may be null, as for FLTK's own
  // widgets: the casts then give null too and the label is used.
  if (auto* area = dynamic_cast<TextAreaWidget*>(w)) return area->text();
  if (auto* in = dynamic_cast<Fl_Input_*>(w)) return in->value() ? in->value() : "";
  if (auto* lc = dynamic_cast<ListControl*>(c)) {  // lists and drop-down lists: their items
    std::string s;
    for (int i = 0; i < lc->ListCount(); ++i) s += (i ? "|" : "") + lc->List(i);
    return s;
  }
  if (auto* t = dynamic_cast<NewsTicker*>(c)) return t->Text.get();
  if (auto* l = dynamic_cast<Label*>(c)) return l->Caption.get();  // drawn by the widget itself
  if (auto* f = dynamic_cast<Frame*>(c)) return f->Caption.get();
  return w->label() ? w->label() : "";
}

// An empty field still gets its tab, so the later columns keep their places.
void Line(std::ostringstream& o, std::initializer_list<std::string> fields) {
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) o << '\t';
    o << f;
    first = false;
  }
  o << '\n';
}

std::string S(int v) { return std::to_string(v); }

// The widgets that show controls, found from the controls (a widget's user data is not always
// a control: the standard boxes, the help viewer and the parts of composite widgets keep other
// things there).
using Peers = std::map<const Fl_Widget*, Control*>;

// Controls without a peer are left out, but the containers among them are still searched.
void CollectPeers(Container& container, Peers& peers) {
  for (Control* c : container.children()) {
    if (c->peer) peers[static_cast<const Fl_Widget*>(c->peer)] = c;
    if (auto* inner = dynamic_cast<Container*>(c)) CollectPeers(*inner, peers);
  }
}

void DescribeWidget(std::ostringstream& o, Fl_Widget* w, const std::string& formName, const Peers& peers) {
  // Returning here also leaves out everything inside a hidden group.
  if (!w->visible()) return;
  auto found = peers.find(w);
  Control* c = found == peers.end() ? nullptr : found->second;
  Fl_Window* top = w->top_window();
  int X = w->x() + (top ? top->x_root() : 0), Y = w->y() + (top ? top->y_root() : 0);
  if (w->as_window() && w->as_window() != top) X = w->as_window()->x_root(), Y = w->as_window()->y_root();
  std::string flags;
  flags += w->active_r() ? 'a' : '-';
  flags += Fl::focus() == w ? 'f' : '-';
  std::string name = c ? NameOf(*c) : std::string("-");
  std::string kind = c ? KindName(c->kind()) : "fltk";
  std::string extra;
  if (auto* b = dynamic_cast<Fl_Button*>(w)) extra = S(b->value());
  if (auto* lc = dynamic_cast<ListControl*>(c)) extra = S(lc->ListIndex);
  if (auto* hb = dynamic_cast<Fl_Hold_Browser*>(w)) extra += "@top=" + S(hb->topline());
  // The help viewer: the page shown (its file, or the title of a page given as text) and how
  // far down it stands (a topic's place).
  if (auto* hv = dynamic_cast<Fl_Help_View*>(w)) {
    extra = "@top=" + S(hv->topline());
    const char* page = hv->filename() && *hv->filename() ? hv->filename() : hv->title();
    Line(o, {"C", formName, name, "HelpView", S(X), S(Y), S(w->w()), S(w->h()), flags, extra, Clean(page ? page : "")});
    // The viewer's inner widgets, such as its scroll bars, get no lines of their own.
    return;
  }
  if (auto* area = dynamic_cast<TextAreaWidget*>(w)) extra = "@top=" + S(area->topLine());
  Line(o, {"C", formName, name, kind, S(X), S(Y), S(w->w()), S(w->h()), flags, extra, Clean(TextOf(w, c))});
  // A picture box's or an image's own picture, then what was drawn on the box.
  if (auto* im = dynamic_cast<Image*>(c); im && !im->PictureProp->empty())
    Line(o, {"P", formName, name, "0", "0", S(w->w()), Clean(im->PictureProp->path)});
  if (auto* p = dynamic_cast<PictureBox*>(c); p && !p->PictureProp->empty())
    Line(o, {"P", formName, name, "0", "0", S(w->w()), Clean(p->PictureProp->path)});
  // Lines follow the display list's order; item types other than text and pictures leave none.
  if (auto* p = dynamic_cast<PictureBox*>(c)) {
    for (const DrawItem& d : p->displayList()) {
      if (d.type == DrawItem::Type::Text)
        Line(o, {"D", formName, name, S(d.x), S(d.y), S(int(d.color)), Clean(d.text)});
      else if (d.type == DrawItem::Type::Picture)
        Line(o, {"P", formName, name, S(d.x), S(d.y), S(d.w), Clean(d.picture.path)});
    }
  }
  if (auto* g = dynamic_cast<Grid*>(c)) {
    Line(o, {"G", formName, name, "size", S(g->Rows), S(g->Cols), "top", S(g->TopRow)});
    const Grid& cg = *g;
    int rows = std::min<int>(g->Rows, 400), cols = std::min<int>(g->Cols, 60);
    std::string widths, heights;
    for (int k = 0; k < cols; ++k) widths += (k ? "|" : "") + S(cg.ColWidth(k) / TwipsPerPixel);
    for (int r = 0; r < rows; ++r) heights += (r ? "|" : "") + S(cg.RowHeight(r) / TwipsPerPixel);
    Line(o, {"X", formName, name, widths, heights, S(g->LeftCol)});
    for (int r = 0; r < rows; ++r) {
      std::string row;
      for (int k = 0; k < cols; ++k) row += (k ? "|" : "") + Clean(cg.TextMatrix(r, k));
      Line(o, {"R", formName, name, S(r), row});
    }
  }
  if (Fl_Group* grp = w->as_group())
    for (int i = 0; i < grp->children(); ++i) DescribeWidget(o, grp->child(i), formName, peers);
}

// T  form  control  x  y  w  h  flags(docked)  tooltip: a tray icon, where the tray host shows it.
void DescribeTray(std::ostringstream& o, Fl_Window* w) {
  Control* c = ControlOf(w);
  Form* f = c ? c->form() : nullptr;
  TrayState s = TrayStateOf(w);
  Line(o, {"T", f ? f->name() : "-", c ? NameOf(*c) : "-", S(s.x), S(s.y), S(s.w), S(s.h), s.docked ? "d" : "-",
           Clean(w->tooltip() ? w->tooltip() : "")});
}

void Write() {
  std::string text = DescribeWindows();
  // The temporary file stands beside the target, so the rename stays within one file system and
  // replaces the old text in one step. If it can't be opened, the earlier file stays as it was.
  std::string tmp = g_path + ".tmp";
  if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::rename(tmp.c_str(), g_path.c_str());
  }
}

void Poll(void*) {
  if (g_requested) {
    // Cleared before writing: a signal that comes during Write sets it again and is served at the
    // next poll.
    g_requested = 0;
    Write();
  }
  // FLTK timeouts fire once, so Poll sets itself up again each time.
  Fl::repeat_timeout(0.05, Poll);
}

}  // namespace

std::string DescribeWindows() {
  std::ostringstream o;
  Fl_Window* focusWin = Fl::focus() ? Fl::focus()->top_window() : nullptr;
  std::set<Fl_Window*> seen;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (w->tooltip_window() || !seen.insert(w).second) continue;
    if (IsTrayWindow(w)) {
      DescribeTray(o, w);
      continue;
    }
    auto* fw = dynamic_cast<FormWindow*>(w);
    // This name also stands on the lines of the window's children; pop-up menus have no form and
    // go under menu.
    std::string formName = fw && fw->form ? fw->form->name() : (w->menu_window() ? "menu" : "-");
    std::string flags;
    flags += w->modal() ? 'm' : '-';
    flags += w == focusWin ? 'f' : '-';
    flags += w->shown() && w->visible() ? 'v' : '-';
    Line(o, {"W", formName, S(w->x_root()), S(w->y_root()), S(w->w()), S(w->h()), flags,
             Clean(w->label() ? w->label() : "")});
    Peers peers;
    // Made anew for each window. Without a form the map stays empty, and the widgets are listed
    // with the name - and the kind fltk.
    if (fw && fw->form) CollectPeers(*fw->form, peers);
    for (int i = 0; i < w->children(); ++i) DescribeWidget(o, w->child(i), formName, peers);
  }
  o << "END\n";
  return o.str();
}

void InstallProbe() {
  const char* path = std::getenv("PELLANDOR_PROBE");
  if (!path || !*path) return;
  // Set before the handler and the timer go in, as Write builds both file names from it.
  g_path = path;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART lets system calls such as a blocked read go on after the signal instead of failing
  // with EINTR.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &sa, nullptr);
  Fl::add_timeout(0.05, Poll);
}

}  // namespace ui::fltk
