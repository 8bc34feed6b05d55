#include "app/HelpViewer.h"

#include <FL/Fl_Help_Dialog.H>

#include "platform/sys/Files.h"

HelpViewer::HelpViewer(std::string helpFile) : file_(std::move(helpFile)) {}
HelpViewer::~HelpViewer() = default;

void HelpViewer::show(const std::string& target) {
  if (!platform::files::IsRegularFile(file_)) return;
  if (!dialog_) dialog_ = std::make_unique<Fl_Help_Dialog>();
  std::string where = file_ + target;
  dialog_->load(where.c_str());
  dialog_->show();
}

void HelpViewer::ShowContents() { show(""); }
void HelpViewer::ShowContext(int context) { show("#" + std::to_string(context)); }
void HelpViewer::Quit() {
  if (dialog_) dialog_->hide();
}
