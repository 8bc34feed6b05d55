// The shell's opener: a failure to hand an address on is told once, whether the opener is
// missing or ends saying it found no program; an opener that works is not waited for.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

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
  platform::ReapChildren();
}

}  // namespace
