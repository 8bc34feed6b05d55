#include "app/HelpViewer.h"

// The model's names first: the X headers that the help view brings would clash with them.
#include "platform/ui/fltk/FltkBackend.h"

#include <FL/Fl.H>
#include <FL/Fl_Help_Dialog.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Window.H>

namespace {

// The dialog's window, once shown: the one that holds a help view.
Fl_Window* HelpWindow() {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    for (int i = 0; i < w->children(); ++i)
      if (dynamic_cast<Fl_Help_View*>(w->child(i))) return w;
  return nullptr;
}

}  // namespace

HelpViewer::HelpViewer(std::string programFolder) : HelpPages(std::move(programFolder)) {}
HelpViewer::~HelpViewer() = default;

void HelpViewer::display(const std::string& file, const std::string& anchor) {
  if (!dialog_) dialog_ = std::make_unique<Fl_Help_Dialog>();
  std::string where = anchor.empty() ? file : file + "#" + anchor;
  dialog_->load(where.c_str());
  Fl_Window* w = dialog_->visible() ? HelpWindow() : nullptr;
  if (!w) {
    // The dialog keeps its window to itself: it is shown to be found, and taken back at once
    // (before anything is drawn) to be shown in its place.
    dialog_->show();
    w = HelpWindow();
    if (!w) return;
    w->hide();
  }
  // Over the window it was asked from, in front, with the keyboard; it gives it back when closed.
  ui::ShowAmongForms(*w);
}

void HelpViewer::Quit() {
  if (dialog_) dialog_->hide();
}
