// The program's help, shown in FLTK's help viewer: one HTML page, a topic per context number.
#pragma once

#include <memory>
#include <string>

#include "platform/sys/System.h"

class Fl_Help_Dialog;

class HelpViewer : public platform::Help {
 public:
  explicit HelpViewer(std::string helpFile);
  ~HelpViewer() override;
  void ShowContents() override;
  void ShowContext(int context) override;
  void Quit() override;

 private:
  void show(const std::string& target);
  std::string file_;
  std::unique_ptr<Fl_Help_Dialog> dialog_;
};
