#include "platform/sys/Shell.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform {

namespace {
Shell gDefault;
Shell* gShell = nullptr;

// Every child started is waited for by a thread of its own, so that it is reaped the moment it
// ends, whatever the program is doing then. Only these children are waited for: a child
// started elsewhere, and waited for there, is left alone. The end of a child that someone may
// still ask about (the opener) is kept until asked. Never destroyed: a child may end while
// the program exits.
struct Ended {
  std::mutex m;
  std::condition_variable changed;
  std::map<pid_t, int> status;  // children that ended, not yet asked about
};
Ended& ended() {
  static Ended* e = new Ended;
  return *e;
}

void WaitFor(pid_t pid) {
  Ended& e = ended();
  {
    std::lock_guard lock(e.m);
    e.status.erase(pid);  // a number used again: what is kept is of an earlier child
  }
  // Without a thread to spare the child is left unreaped; it still runs as asked.
  try {
    std::thread([pid] {
      int status = 0;
      pid_t r;
      do r = ::waitpid(pid, &status, 0);
      while (r < 0 && errno == EINTR);
      Ended& e = ended();
      std::lock_guard lock(e.m);
      if (r == pid) e.status[pid] = status;
      // A few are kept at most: nobody asks about a child long after it ended.
      while (e.status.size() > 16) e.status.erase(e.status.begin());
      e.changed.notify_all();
    }).detach();
  } catch (const std::system_error&) {
  }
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
  Ended& e = ended();
  std::unique_lock lock(e.m);
  if (!e.changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return e.status.count(pid) != 0; }))
    return false;
  int status = e.status[pid];
  e.status.erase(pid);
  return OpenerFailed(status);
}

bool startsWithNoCase(std::string_view s, const char* prefix) {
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
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = start(exe, argv.data());
  if (pid <= 0) return false;
  WaitFor(pid);
  gLastStarted = pid;
  return true;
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

bool IsWebAddress(std::string_view address) {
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
