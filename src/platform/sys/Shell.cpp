#include "platform/sys/Shell.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace platform {

namespace {
Shell gDefault;
Shell* gShell = nullptr;

std::vector<pid_t>& children() {
  static std::vector<pid_t> v;
  return v;
}

pid_t gLastStarted = 0;  // the child of the program's own last start
std::function<void()> gTellOpenFailure;
bool gOpenFailureTold = false;

void OpenFailed() {
  if (gOpenFailureTold || !gTellOpenFailure) return;
  gOpenFailureTold = true;
  auto tell = gTellOpenFailure;
  tell();
}

// xdg-open's own answers for "no program found for it" and "the program failed".
bool OpenerFailed(int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 4); }

// The opener usually hands the address on and ends at once: a failure shows within a moment.
// One that runs on (a browser started in its place) is taken as a success.
bool OpenerEndsInFailure(pid_t pid) {
  for (int waited = 0; waited < 200; waited += 10) {
    int status;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      auto& v = children();
      for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == pid) {
          v.erase(v.begin() + long(i));
          break;
        }
      return OpenerFailed(status);
    }
    if (r < 0) return false;
    ::usleep(10 * 1000);
  }
  return false;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= s.size() || std::tolower((unsigned char)s[i]) != prefix[i]) return false;
  return true;
}
}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    size_t colon = p.find(':', start);
    std::string dir = p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) {
      std::string full = dir + "/" + name;
      struct stat st;
      if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return {};
}

namespace {

// Programs started get the standard descriptors only: input from /dev/null, the program's
// own output and error; no file, socket or pipe of the program's (a transfer's connection,
// the settings store) is handed on, whether opened close-on-exec or not. (The C library of
// every Debian release the program is built on, glibc 2.34 or later, closes them for us.)
pid_t start(const std::string& exe, char* const argv[]) {
  pid_t pid = -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

}  // namespace

bool Shell::Spawn(const std::string& program, const std::vector<std::string>& args) {
  std::string exe = FindProgram(program);
  if (exe.empty()) return false;
  ReapChildren();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = start(exe, argv.data());
  if (pid <= 0) return false;
  children().push_back(pid);
  gLastStarted = pid;
  return true;
}

void ReapChildren() {
  auto& v = children();
  for (size_t i = 0; i < v.size();) {
    int status;
    pid_t r = ::waitpid(v[i], &status, WNOHANG);
    if (r == v[i] || r < 0) v.erase(v.begin() + long(i));
    else ++i;
  }
}

bool Shell::Open(const std::string& target) {
  if (target.empty()) return false;
  gLastStarted = 0;
  bool started = Spawn("xdg-open", {target});
  // A start of the program's own (not a recording shell's) left its child to watch.
  if (started && gLastStarted > 0 && OpenerEndsInFailure(gLastStarted)) started = false;
  if (!started) OpenFailed();
  return started;
}

void OnOpenFailure(std::function<void()> tell) {
  gTellOpenFailure = std::move(tell);
  gOpenFailureTold = false;
}

Shell& CurrentShell() { return gShell ? *gShell : gDefault; }
void UseShell(Shell* s) { gShell = s; }

bool IsWebAddress(const std::string& address) {
  if (!(startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://"))) return false;
  size_t hostStart = address.find("//") + 2;
  if (hostStart >= address.size() || address[hostStart] == '/') return false;
  for (unsigned char c : address)
    if (c < 0x21 || c == 0x7F) return false;
  return true;
}

bool OpenWebAddress(const std::string& address) { return IsWebAddress(address) && CurrentShell().Open(address); }

bool OpenMail(const std::string& mailto) {
  if (!startsWithNoCase(mailto, "mailto:")) return false;
  for (unsigned char c : mailto)
    if (c < 0x20 || c == 0x7F) return false;
  return CurrentShell().Open(mailto);
}

bool OpenFile(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  return CurrentShell().Open(path);
}

}  // namespace platform
