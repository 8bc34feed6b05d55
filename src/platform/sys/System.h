// What the program asks of the system: single instance, folders, metrics, help, sleep.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Holds an exclusive lock on the settings store `storeFile` itself for the life of the
// process: on the file that its path leads to, so every copy that reaches the same store, by
// whatever path or link, meets the same lock. The lock asks for no writing, so a store that
// can only be read is locked as well. A store that does not exist yet is made (empty, which
// the store takes as new); where it cannot be made, the folder it would be in is locked.
// False when another process holds the lock (another copy of the program runs on this
// store); true when no lock can be had at all, or without a store file.
bool AcquireSingleInstance(const std::string& storeFile);
// Once the store is open: when it is a new file in the place of the one locked (a damaged
// store moved aside), the lock is taken on the new one too.
void FollowSingleInstanceLock(const std::string& storeFile);

// The folder of the running executable.
std::string ExecutableFolder();
// The user's data folder for the program ($XDG_DATA_HOME/pellandor); created when missing.
std::string UserDataFolder();
// The installed data folder (pictures, help) for an installed copy.
std::string InstalledDataFolder();
// Creates every missing folder of a path.
bool CreateFolders(const std::string& path);
bool IsWritableFolder(const std::string& path);

// The height of a menu bar, in pixels.
int MenuHeight();

// Help: the program's help file, its contents and its topics by context number.
class Help {
 public:
  virtual ~Help() = default;
  virtual void ShowContents() = 0;
  virtual void ShowContext(int context) = 0;
  virtual void Quit() = 0;
};
Help& CurrentHelp();
void UseHelp(Help* h);

// Records help requests (the default until the program installs its viewer).
class RecordingHelp : public Help {
 public:
  std::vector<int> contexts;  // -1 = contents
  int quits = 0;
  void ShowContents() override { contexts.push_back(-1); }
  void ShowContext(int c) override { contexts.push_back(c); }
  void Quit() override { ++quits; }
};

}  // namespace platform
