// The shell's opener: a failure to hand an address on is told once, whether the opener is
// missing or ends saying it found no program; an opener that works is not waited for. Every
// program started is reaped as it ends, and only those.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sys/Files.h"
#include "platform/sys/Shell.h"

namespace {

class ShellOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pellandor-shell-XXXXXX";
    dir = mkdtemp(tmpl);
    const char* p = std::getenv("PATH");
    oldPath = p ? p : "";
    setenv("PATH", dir.c_str(), 1);  // only the stand-ins of a case
    platform::OnOpenFailure([this] { ++told; });
  }
  void TearDown() override {
    platform::OnOpenFailure(nullptr);
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(dir);
  }
  void opener(const std::string& body) {
    std::string path = dir + "/xdg-open";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  std::string dir, oldPath;
  int told = 0;
};

TEST_F(ShellOpener, FailuresAreToldOnce) {
  struct Case {
    const char* what;
    const char* opener;  // nullptr: none installed
    bool opens;
  } cases[] = {
      {"no opener installed", nullptr, false},
      {"no browser found", "exit 3", false},
      {"the browser failed", "exit 4", false},
      {"handed on", "exit 0", true},
      {"a browser that runs on in its place", "exec /bin/sleep 5", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir + "/xdg-open");
    if (c.opener) opener(c.opener);
    platform::OnOpenFailure([this] { ++told; });
    told = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::OpenWebAddress("http://example.org/a"), c.opens) << c.what;
    EXPECT_EQ(platform::OpenFile("/tmp/report.html"), c.opens) << c.what;
    EXPECT_EQ(told, c.opens ? 0 : 1) << c.what;
    // Not waited for until it ends.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.what;
  }
}

// The children of this process running `program` that /proc still lists (running or zombie),
// as "name state".
std::vector<std::string> ChildrenListed(const std::string& program) {
  std::vector<std::string> out;
  for (const auto& proc : std::filesystem::directory_iterator("/proc")) {
    std::string name = proc.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // (A child that ends meanwhile leaves nothing to read.)
    std::string stat = platform::files::ReadAll(proc.path().string() + "/stat").value_or("");
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    if (std::atoi(stat.c_str() + close + 4) != getpid()) continue;
    size_t open = stat.find('(');
    std::string command = stat.substr(open + 1, close - open - 1);
    if (command == program) out.push_back(command + " " + stat[close + 2]);
  }
  return out;
}

TEST_F(ShellOpener, AProgramStartedIsReapedTheMomentItEnds) {
  struct Case {
    const char* what;
    const char* body;
  } cases[] = {
      {"the screen saver, which hands on and ends", "exit 0"},
      {"the screen saver, failing", "exit 1"},
      {"a program that ends a while after its start", "/bin/sleep 0.3"},
  };
  for (const auto& c : cases) {
    std::string path = dir + "/xdg-screensaver";
    std::ofstream(path) << "#!/bin/sh\n" << c.body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    ASSERT_TRUE(platform::CurrentShell().Spawn("xdg-screensaver", {"activate"})) << c.what;
    // Nothing else happens in the program meanwhile: no later start, no timer.
    auto by = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!ChildrenListed("xdg-screensaver").empty() && std::chrono::steady_clock::now() < by) usleep(20 * 1000);
    EXPECT_EQ(ChildrenListed("xdg-screensaver"), std::vector<std::string>{}) << c.what;
  }
}

TEST_F(ShellOpener, AChildStartedElsewhereIsLeftToWhoWaitsForIt) {
  pid_t own = ::fork();
  ASSERT_GE(own, 0);
  if (own == 0) ::_exit(7);
  opener("exit 0");
  EXPECT_TRUE(platform::OpenWebAddress("http://example.org/a"));
  usleep(100 * 1000);
  int status = 0;
  ASSERT_EQ(::waitpid(own, &status, 0), own);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
}

}  // namespace
