// The shell: the user's default program for an address or a file, and starting a program.
// Never through a shell string: every program is started with an argument vector.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // Starts `program` (an absolute path, or a bare name looked up on PATH) with `args`; does not
  // wait; the child is reaped the moment it ends. False when it could not be started.
  virtual bool Spawn(const std::string& program, const std::vector<std::string>& args);
  // The default action on an address or a file: the user's browser, mail program or viewer.
  bool Open(const std::string& target);
};

// The shell in use (tests put a recording one in its place).
Shell& CurrentShell();
void UseShell(Shell* s);

// Opens an address that came from a downloaded page, only when it is an absolute http or
// https address; anything else is refused (false).
bool OpenWebAddress(const std::string& address);
bool IsWebAddress(std::string_view address);
// Opens a mailto: link.
bool OpenMail(const std::string& mailto);
// Opens a file of the program's own (a report) with the default program.
bool OpenFile(const std::string& path);

// Records what would be started, instead of starting it.
class RecordingShell : public Shell {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> args;
  };
  std::vector<Call> calls;
  bool succeed = true;
  bool Spawn(const std::string& program, const std::vector<std::string>& args) override {
    calls.push_back({program, args});
    return succeed;
  }
};

// Called the first time an address or a file cannot be handed to the user's programs (no
// opener installed, or the opener found no program for it): the user is told once. Setting
// it arms it again.
void OnOpenFailure(std::function<void()> tell);

// Finds a program on PATH; empty when missing.
std::string FindProgram(const std::string& name);

}  // namespace platform
