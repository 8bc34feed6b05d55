#include "app/HelpViewer.h"

// The model's names first: the X headers that the help view brings would clash with them.
#include "platform/sys/Files.h"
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
// Defined here because the header only declares Fl_Help_Dialog, and unique_ptr needs the full type
// to delete it.
HelpViewer::~HelpViewer() = default;

void HelpViewer::display(const std::string& file, const std::string& anchor) {
  // The page is read here and handed to the viewer as text: FLTK's viewer takes a "#"
  // anywhere in a file's path ("C# Projekte") for the start of an anchor. Its links all lead
  // within the page, so it needs no folder to follow them.
  auto page = platform::files::ReadAll(file);
  if (!page) {
    ui::MsgBox(MissingText(file), ui::mb::OKOnly | ui::mb::Exclamation, std::string("Pellandor Help"));
    return;
  }
  if (!dialog_) dialog_ = std::make_unique<Fl_Help_Dialog>();
  dialog_->value(page->c_str());
  if (!anchor.empty()) dialog_->topline(anchor.c_str());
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
