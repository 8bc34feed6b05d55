/*
 * Shows help pages in one FLTK dialog, made at the first display and reused after that; Quit only
 * hides it.
 */
#include "app/HelpViewer.h"

#include <FL/Fl_Help_Dialog.H>

HelpViewer::HelpViewer(std::string programFolder) : HelpPages(std::move(programFolder)) {}
// Defined here because the header only declares Fl_Help_Dialog, and unique_ptr needs the full type
// to delete it.
HelpViewer::~HelpViewer() = default;

void HelpViewer::display(const std::string& file, const std::string& anchor) {
  if (!dialog_) dialog_ = std::make_unique<Fl_Help_Dialog>();
  std::string where = anchor.empty() ? file : file + "#" + anchor;
  dialog_->load(where.c_str());
  dialog_->show();
}

void HelpViewer::Quit() {
  if (dialog_) dialog_->hide();
}
