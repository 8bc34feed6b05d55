#include "platform/sys/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace platform::files {

namespace {
bool statOf(const std::string& path, struct stat& st) { return !path.empty() && ::stat(path.c_str(), &st) == 0; }

// write may take fewer bytes than asked, so the loop moves past what went out: of 10 bytes with 4
// taken, data advances by 4 and n falls to 6.
bool writeFd(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      // The signal came before any byte was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= size_t(w);
  }
  return true;
}
}  // namespace

bool Exists(const std::string& path) {
  struct stat st;
  return statOf(path, st);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return statOf(path, st) && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return statOf(path, st) && S_ISREG(st.st_mode);
}

std::optional<long long> Length(const std::string& path) {
  struct stat st;
  if (!statOf(path, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return (long long)st.st_size;
}

bool CreateFolder(const std::string& path) { return !path.empty() && ::mkdir(path.c_str(), 0755) == 0; }

bool Delete(const std::string& path) { return IsRegularFile(path) && ::unlink(path.c_str()) == 0; }

namespace {
// Deletes the regular files of `folder` whose names `chosen` picks; returns how many.
template <typename Chosen>
int deleteChosen(const std::string& folder, Chosen chosen) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != ".." && chosen(name)) names.push_back(name);
  }
  ::closedir(d);
  // The folder is read to its end and closed before the first unlink, so the deletions cannot
  // disturb the listing.
  int n = 0;
  for (const auto& name : names) {
    std::string p = Join(folder, name);
    struct stat st;
    // lstat: only regular files go; a link or a folder stays.
    if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(p.c_str()) == 0) ++n;
  }
  return n;
}

// The process id in the name of a WriteAll temporary file, or 0 when the name is not one.
pid_t partOwner(const std::string& name) {
  // For "a.txt.part4321" the last ".part" is at 5 and the digits start at 10, giving 4321. A name
  // that begins with its only ".part" gives 0.
  size_t at = name.rfind(".part");
  if (at == std::string::npos || at == 0) return 0;
  std::string digits = name.substr(at + 5);
  // Nine digits at most keep the value within a 32-bit pid_t; std::to_string writes no leading
  // zero.
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  return pid_t(std::stol(digits));
}
}  // namespace

int DeleteMatching(const std::string& folder, std::string_view pattern) {
  std::string pat(pattern);
  return deleteChosen(folder, [&](const std::string& name) { return ::fnmatch(pat.c_str(), name.c_str(), 0) == 0; });
}

int RemoveLeftoverParts(const std::string& folder) {
  return deleteChosen(folder, [](const std::string& name) {
    // Signal 0 delivers nothing and only asks whether the process exists. errno is valid only
    // after kill has failed, so the order of these conditions matters.
    pid_t owner = partOwner(name);
    // A process that runs (or that this one may not signal) may still be writing its file.
    return owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
  });
}

bool Copy(const std::string& from, const std::string& to) {
  auto bytes = ReadAll(from);
  return bytes && WriteAll(to, *bytes);
}

bool WriteAll(const std::string& path, std::string_view bytes) {
  // A folder in the file's place makes the rename fail, and the temporary file goes again.
  if (path.empty()) return false;
  // The temporary file sits beside its target because rename cannot cross file systems.
  std::string tmp = path + ".part" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeFd(fd, bytes.data(), bytes.size());
  // close stands first so that the descriptor is released even after a failed write; its own error
  // also counts as a failure.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteAll(path, AsText(bytes));
}

namespace {
bool appendText(const std::string& path, const std::string& text) {
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeFd(fd, text.data(), text.size());
  return (::close(fd) == 0) && ok;
}

void addQuotedLine(std::string& to, std::string_view text) {
  to += '"';
  to += text;
  to += "\"\r\n";
}
}  // namespace

bool AppendQuotedLine(const std::string& path, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 4);
  addQuotedLine(line, text);
  return appendText(path, line);
}

bool AppendQuotedLines(const std::string& path, const std::vector<std::string>& texts) {
  if (texts.empty()) return !path.empty();
  std::string lines;
  for (const std::string& text : texts) addQuotedLine(lines, text);
  return appendText(path, lines);
}

bool WriteQuotedLines(const std::string& path, const std::vector<std::string>& texts) {
  if (path.empty()) return false;
  if (texts.empty()) return !IsRegularFile(path) || Delete(path);
  std::string lines;
  for (const std::string& text : texts) addQuotedLine(lines, text);
  return WriteAll(path, lines);
}

std::optional<std::string> ReadAll(const std::string& path) {
  if (!IsRegularFile(path)) return std::nullopt;
  FILE* f = std::fopen(path.c_str(), "rbe");  // "e": close-on-exec
  if (!f) return std::nullopt;
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // fread returns 0 at the end of the file and on an error alike; ferror tells them apart, so a
  // partial read is not passed off as the content.
  bool bad = std::ferror(f);
  std::fclose(f);
  if (bad) return std::nullopt;
  return out;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  auto all = ReadAll(path);
  if (!all) return std::nullopt;
  return SplitLines(*all);
}

std::vector<std::string> SplitLines(std::string_view all) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < all.size()) {
    size_t nl = all.find('\n', start);
    size_t end = nl == std::string_view::npos ? all.size() : nl;
    size_t len = end - start;
    if (len > 0 && all[end - 1] == '\r') --len;
    lines.emplace_back(all.substr(start, len));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.front() == '.') return false;
  // unsigned char keeps UTF-8 bytes above 0x7F from turning negative and being refused as control
  // characters.
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  return true;
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string p = folder;
  if (!p.empty() && p.back() != '/') p += '/';
  p += name;
  return p;
}

}  // namespace platform::files
