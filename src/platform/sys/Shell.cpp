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

bool Shell::Spawn(const std::string& program, const std::vector<std::string>& args) {
  std::string exe = FindProgram(program);
  if (exe.empty()) return false;
  ReapChildren();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc == 0) children().push_back(pid);
  return rc == 0;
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
  return Spawn("xdg-open", {target});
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
