/*
 * Sends both kinds of help request down one path: the page is looked up and tested afresh at each
 * request, then handed to the derived class with its anchor, or a message names the path expected.
 */
#include "mainwindow/HelpPages.h"

#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Files.h"
#include "platform/ui/Ui.h"

std::string HelpPages::File() const { return PictureFile(folder_, "help/pellandor.html"); }

std::string HelpPages::MissingText(const std::string& file) {
  return "Pellandor Help cannot be found. It should be the file " + file + ".";
}

void HelpPages::show(const std::string& anchor) {
  std::string file = File();
  if (!platform::files::IsRegularFile(file)) {
    ui::MsgBox(MissingText(file), ui::mb::OKOnly | ui::mb::Exclamation, std::string("Pellandor Help"));
    return;
  }
  display(file, anchor);
}

void HelpPages::ShowContents() { show(""); }
void HelpPages::ShowContext(int context) { show(std::to_string(context)); }
