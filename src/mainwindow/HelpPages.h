// The program's help: one HTML page of the program's data, a topic per context number. The
// page is looked for where a build and an installed copy put it; a missing page is told.
#pragma once

#include <string>

#include "platform/sys/System.h"

class HelpPages : public platform::Help {
 public:
  explicit HelpPages(std::string programFolder) : folder_(std::move(programFolder)) {}
  void ShowContents() override;
  void ShowContext(int context) override;
  void Quit() override {}

  // The help page: "help/pellandor.html" of the program's data (see PictureFile).
  std::string File() const;
  static std::string MissingText(const std::string& file);

 protected:
  // Shows the page at its anchor (empty: the top).
  virtual void display(const std::string& file, const std::string& anchor) = 0;

 private:
  void show(const std::string& anchor);
  std::string folder_;
};
