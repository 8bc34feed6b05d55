/*
 * Runs the file helpers and the shell against the real system, each test that needs files working
 * in a temporary folder it removes at its end. Web addresses are judged with a recording shell put
 * in by UseShell, so no browser starts. The other shell tests start real programs through
 * CurrentShell and look at them from outside: at a file the child writes, or at its entries in
 * /proc.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/sys/Files.h"
#include "platform/sys/Shell.h"

namespace fs = std::filesystem;
using namespace platform;

TEST(Files, QuotedLinesAndLinesBack) {
  // An array, not a literal, because mkdtemp writes the final name over the X's.
  char t[] = "/tmp/pellandor-files-XXXXXX";
  std::string dir = mkdtemp(t);
  std::string f = dir + "/Current.Sh";
  EXPECT_TRUE(files::AppendQuotedLine(f, "IBM;1;2;"));
  EXPECT_TRUE(files::AppendQuotedLine(f, "say \"hi\""));
  // Quotes inside a line are kept as they are, neither doubled nor escaped.
  EXPECT_EQ(files::ReadAll(f).value(), "\"IBM;1;2;\"\r\n\"say \"hi\"\"\r\n");
  EXPECT_EQ(files::ReadLines(f).value(), (std::vector<std::string>{"\"IBM;1;2;\"", "\"say \"hi\"\""}));
  EXPECT_FALSE(files::ReadLines(dir + "/missing"));
  EXPECT_FALSE(files::Length(dir));  // a folder has no length
  EXPECT_FALSE(files::WriteAll(dir, std::string_view("x")));
  EXPECT_FALSE(fs::exists(dir + ".part" + std::to_string(getpid())));  // nothing left beside it
  // Several lines in one write, as one call a line writes them.
  std::string g = dir + "/News.txt";
  EXPECT_TRUE(files::AppendQuotedLines(g, {}));
  EXPECT_FALSE(fs::exists(g));
  EXPECT_TRUE(files::AppendQuotedLines(g, {"IBM;1;2;", "say \"hi\""}));
  // The text of f was checked above, so two failed reads cannot pass as equal here.
  EXPECT_EQ(files::ReadAll(g), files::ReadAll(f));
  fs::remove_all(dir);
}

TEST(Shell, WebAddressesFromPagesMustBeAbsoluteHttp) {
  struct Case {
    const char* address;
    bool ok;
  } cases[] = {{"http://example.com/a?b=1", true}, {"HTTPS://x.example/", true}, {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},     {"/relative/path", false},   {"http:///nohost", false},
               {"http://a b.example", false},     {"", false},                 {"-http://x", false}};
  for (const auto& c : cases) {
    // A fresh recorder for each address, so the count of calls is that address's alone.
    RecordingShell rec;
    UseShell(&rec);
    EXPECT_EQ(OpenWebAddress(c.address), c.ok) << c.address;
    EXPECT_EQ(rec.calls.size(), c.ok ? 1u : 0u) << c.address;
    if (c.ok) {
      EXPECT_EQ(rec.calls[0].args, std::vector<std::string>{c.address});
    }
    // The recorder dies with this round of the loop; the shell must not keep a pointer to it.
    UseShell(nullptr);
  }
}

TEST(Shell, StartsAProgramWithItsArgumentsAsGiven) {
  char t[] = "/tmp/pellandor-shell-XXXXXX";
  std::string dir = mkdtemp(t);
  // In the script "sh" is $0, so the text is $1 and this path $2.
  std::string out = dir + "/out";
  // The argument with blanks and a quote arrives whole: nothing reads it as a command line.
  ASSERT_TRUE(CurrentShell().Spawn("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "My \"Dial\" Entry; rm x", out}));
  // Waits 2 seconds at most. The redirection creates the file before printf fills it, hence the
  // further pause.
  for (int i = 0; i < 200 && !fs::exists(out); ++i) usleep(10000);
  usleep(50000);
  EXPECT_EQ(files::ReadAll(out).value_or(""), "My \"Dial\" Entry; rm x");
  EXPECT_FALSE(CurrentShell().Spawn("/no/such/program", {}));
  fs::remove_all(dir);
}

// The descriptors of this process's child that runs `program`, once it runs.
std::vector<std::string> childDescriptors(const std::string& program) {
  for (const auto& proc : fs::directory_iterator("/proc")) {
    std::string stat = files::ReadAll(proc.path().string() + "/stat").value_or("");
    // The last parenthesis, since a command name may hold some itself.
    size_t close = stat.rfind(')');
    // In "42 (sleep) S 17" the parenthesis is at 9 and the parent's id starts at 13.
    if (close == std::string::npos || std::atoi(stat.c_str() + close + 4) != getpid()) continue;
    if (stat.find("(" + fs::path(program).filename().string() + ")") == std::string::npos) continue;
    std::vector<std::string> fds;
    for (const auto& fd : fs::directory_iterator(proc.path() / "fd")) fds.push_back(fd.path().filename());
    // A directory lists in no set order.
    std::sort(fds.begin(), fds.end());
    pid_t pid = std::atoi(proc.path().filename().c_str());
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return fds;
  }
  // Fails the comparison with a readable word.
  return {"no child"};
}

TEST(Shell, AStartedProgramGetsNoDescriptorOfTheProgramsBeyondTheStandardThree) {
  char t[] = "/tmp/pellandor-shell-XXXXXX";
  std::string dir = mkdtemp(t);
  // A file, a socket and a pipe, none of them close-on-exec.
  int file = ::open((dir + "/kept").c_str(), O_WRONLY | O_CREAT, 0600);
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ASSERT_GE(file, 0);
  ASSERT_GE(socket, 0);
  ASSERT_TRUE(CurrentShell().Spawn("sleep", {"30"}));  // it runs when the start returns
  EXPECT_EQ(childDescriptors("sleep"), (std::vector<std::string>{"0", "1", "2"}));
  // Closed only now: they had to be open when the program started.
  for (int fd : {file, socket, pipe[0], pipe[1]}) ::close(fd);
  fs::remove_all(dir);
}
