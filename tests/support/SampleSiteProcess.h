// The sample site as a process of its own, for tests that fetch from it: started on a free
// port of this machine, stopped with SIGTERM when the object goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class SampleSiteProcess {
 public:
  // With a `requestLog`, the server writes a line "GET <path and query> <status>" there for
  // every request it answers.
  explicit SampleSiteProcess(std::vector<std::string> extra = {}, const std::string& requestLog = {}) {
    char t[] = "/tmp/pellandor-site-XXXXXX";
    dir_ = mkdtemp(t);
    std::string portFile = dir_ + "/port";
    std::vector<std::string> args = {PELLANDOR_BIN_DIR "/sample-site", "--port", "0", "--port-file", portFile};
    if (requestLog.empty()) args.push_back("--quiet");
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (requestLog.empty())
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    else
      posix_spawn_file_actions_addopen(&actions, 1, requestLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Wait for the port file, or for the server's end; the bound only keeps a broken start
    // from hanging the test.
    for (int i = 0; pid_ > 0 && i < 1000 && port_ == 0; ++i) {
      std::ifstream in(portFile);
      if (in >> port_) break;
      port_ = 0;
      if (waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~SampleSiteProcess() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SampleSiteProcess(const SampleSiteProcess&) = delete;
  SampleSiteProcess& operator=(const SampleSiteProcess&) = delete;

  // The exit status of the stopped server.
  int stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, &status_, 0);
      pid_ = -1;
    }
    return status_;
  }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  int status_ = -1;
};
