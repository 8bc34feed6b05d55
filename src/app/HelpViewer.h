// The program's help, shown in FLTK's help viewer.
#pragma once

#include <memory>
#include <string>

#include "mainwindow/HelpPages.h"

class Fl_Help_Dialog;

class HelpViewer : public HelpPages {
 public:
  explicit HelpViewer(std::string programFolder);
  ~HelpViewer() override;
  void Quit() override;

 protected:
  void display(const std::string& file, const std::string& anchor) override;

 private:
  std::unique_ptr<Fl_Help_Dialog> dialog_;
};
