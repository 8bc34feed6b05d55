// Pellandor: the program's entry. Sets up the windows, the settings store, the site table
// and the help viewer, then hands over to the start procedure.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/HelpViewer.h"
#include "mainwindow/Form1.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/store/SettingsStore.h"
#include "platform/sys/System.h"
#include "platform/ui/fltk/FltkBackend.h"
#include "settings/ProductInfo.h"
#include "settings/Startup.h"
#include "settings/mdlRegistry.h"
#include "update/Sites.h"

namespace {
// The settings store lives as long as the process, so every way out closes it with its log
// folded in: a return from main, and the exit() of the commands that end the program at once.
std::unique_ptr<platform::SettingsStore> gStore;
}  // namespace

int main() {
  ui::FltkBackend backend;
  ui::SetBackend(&backend);
  ui::SetAppTitle(ProductName);

  // A program folder named outright (a portable copy, the window tests).
  if (const char* f = std::getenv("PELLANDOR_PROGRAM_FOLDER"); f && *f == '/') {
    platform::CreateFolders(f);
    SetProgramFolder(f);
  }

  std::unique_ptr<HelpViewer> help;
  StartupHooks hooks;
  hooks.firstCopy = [&] {
    const std::string file = platform::SettingsStore::defaultFile();
    auto opened = platform::SettingsStore::open(file);
    platform::FollowSingleInstanceLock(file);
    gStore = std::move(opened.store);
    gStore->onWriteFailure(
        [](const std::string& notice) { ui::MsgBox(notice, ui::mb::Exclamation, std::string("Pellandor Settings")); });
    UseSettingsStore(gStore.get());
    std::string folder = ProgramFolder();
    SetProgramFolder(folder);
    LoadSites(folder);
    help = std::make_unique<HelpViewer>(folder);
    platform::UseHelp(help.get());
    TellOnceWhenNothingOpens();
    if (!opened.notice.empty()) ui::MsgBox(opened.notice, ui::mb::Exclamation, std::string("Pellandor Settings"));
  };
  SetStartupHooks(hooks);

  Main();
  if (!gStore) return 0;  // another copy runs
  int code = backend.run();
  UseSettingsStore(nullptr);
  gStore.reset();
  return code;
}
