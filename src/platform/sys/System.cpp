#include "platform/sys/System.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {

// The folder part of a file's path.
std::string FolderOf(const std::string& file) {
  auto slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

// The file or folder whose lock this process holds.
struct stat gLocked {};

}  // namespace

bool AcquireSingleInstance(const std::string& storeFile) {
  if (storeFile.empty()) return true;
  // Opening follows every link to the file itself; reading is all the lock needs.
  int fd = ::open(storeFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = ::open(storeFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) fd = ::open(FolderOf(storeFile).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // no lock can be had: better to run than to refuse
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
  }
  // The descriptor stays open, and the lock held, until the process ends. It is never closed
  // early: the store's own locks on the file would go with it.
  ::fstat(fd, &gLocked);
  return true;
}

void FollowSingleInstanceLock(const std::string& storeFile) {
  struct stat now {};
  if (storeFile.empty() || ::stat(storeFile.c_str(), &now) != 0) return;
  if (now.st_dev == gLocked.st_dev && now.st_ino == gLocked.st_ino) return;
  int fd = ::open(storeFile.c_str(), O_RDONLY | O_CLOEXEC);
  // Kept open whatever the outcome: the store has the file open by now.
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::fstat(fd, &gLocked);
}

std::string ExecutableFolder() {
  // The running program does not move: it is looked up once.
  static const std::string folder = [] {
    char buf[PATH_MAX];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string(".");
    std::string p(buf, size_t(n));
    auto slash = p.rfind('/');
    // "/usr/bin/app" gives "/usr/bin", while "/app" keeps its slash and gives "/".
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash == 0 ? 1 : slash);
  }();
  return folder;
}

bool CreateFolders(const std::string& path) {
  if (path.empty()) return false;
  std::string cur;
  size_t i = 0;
  if (path[0] == '/') {
    cur = "/";
    i = 1;
  }
  // "/a//b" visits "/a", skips the empty part between the slashes, then visits "/a/b". Folders
  // made before a failure stay.
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    std::string part = path.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
    if (!part.empty()) {
      if (!cur.empty() && cur.back() != '/') cur += '/';
      cur += part;
      struct stat st;
      if (::stat(cur.c_str(), &st) != 0) {
        if (::mkdir(cur.c_str(), 0755) != 0) return false;
      } else if (!S_ISDIR(st.st_mode)) {
        return false;
      }
    }
    if (slash == std::string::npos) break;
    i = slash + 1;
  }
  return true;
}

std::string UserDataFolder() {
  const char* x = std::getenv("XDG_DATA_HOME");
  std::string base;
  // A relative XDG_DATA_HOME is ignored and HOME decides instead.
  if (x && *x == '/') base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.local/share";
  else return {};
  std::string dir = base + "/pellandor";
  CreateFolders(dir);
  return dir;
}

std::string InstalledDataFolder() {
  std::string exe = ExecutableFolder();
  auto slash = exe.rfind('/');
  // "/opt/x/bin" leaves "/opt/x", so the share folder is a sibling of the program's folder.
  std::string prefix = slash == std::string::npos ? exe : exe.substr(0, slash);
  return prefix + "/share/pellandor";
}

bool IsWritableFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
}

int MenuHeight() { return 20; }

namespace {
RecordingHelp gDefaultHelp;
Help* gHelp = nullptr;
}  // namespace
// UseHelp takes no ownership, so the object must outlive its use; a null pointer brings the
// default back.
Help& CurrentHelp() { return gHelp ? *gHelp : gDefaultHelp; }
void UseHelp(Help* h) { gHelp = h; }

}  // namespace platform
