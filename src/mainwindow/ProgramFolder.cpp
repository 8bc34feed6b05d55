/*
 * Settles the folder the program works from and finds its pictures, trying that folder first. A
 * folder that was set wins over the search; setting an empty one brings the search back.
 */
#include "mainwindow/ProgramFolder.h"

#include "platform/sys/Files.h"
#include "platform/sys/System.h"
#include "platform/ui/Ui.h"

namespace {
std::string gFolder;
}

std::string ProgramFolder() {
  if (!gFolder.empty()) return gFolder;
  std::string exe = platform::ExecutableFolder();
  if (platform::files::Exists(exe + "/B1.kep") && platform::IsWritableFolder(exe)) return exe;
  std::string data = platform::UserDataFolder();
  // Without a user data folder the executable's folder serves after all, even if it failed the
  // test above.
  return data.empty() ? exe : data;
}

void SetProgramFolder(const std::string& folder) {
  gFolder = folder;
  ui::RecheckPictures();
}

std::string PictureFile(const std::string& programFolder, const std::string& name) {
  std::string p = platform::files::Join(programFolder, name);
  if (ui::PictureFileExists(p)) return p;
  for (const std::string& dir : {platform::ExecutableFolder(), platform::InstalledDataFolder()}) {
    std::string other = platform::files::Join(dir, name);
    if (ui::PictureFileExists(other)) return other;
  }
  return p;
}
