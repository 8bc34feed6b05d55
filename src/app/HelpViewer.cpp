#include "app/HelpViewer.h"

// (the model before FLTK, whose X headers bring macros of the model's names)
#include "platform/sys/Files.h"
#include "platform/ui/Ui.h"

#include <FL/Fl_Help_Dialog.H>

HelpViewer::HelpViewer(std::string programFolder) : HelpPages(std::move(programFolder)) {}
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
  dialog_->show();
}

void HelpViewer::Quit() {
  if (dialog_) dialog_->hide();
}
