// The system's dial-up networking as the program sees it: how many connections are active, the
// first of them, hanging it up, and the dial-up dialog started for a named entry.
//
// On Linux a connection is a network interface: every interface other than loopback that is
// up, running and has an address counts as an active connection. The dial-up dialog is
// NetworkManager's: "nmcli connection up id <entry>", and hanging up disconnects the interface
// through nmcli; where nmcli is not installed both do nothing. The programs are started with an
// argument vector, never through a shell, so an entry name reaches nmcli as one argument
// whatever it holds.
#pragma once

#include <string>
#include <vector>

namespace platform {

class DialupService {
 public:
  virtual ~DialupService() = default;
  // The number of active connections; -1 when the system cannot list them.
  virtual int activeConnections() = 0;
  // The first active connection, its name into `iface`; false when there is none.
  virtual bool firstConnected(std::string* iface) = 0;
  // Hangs the connection up; false when it could not be started.
  virtual bool hangUp(const std::string& iface) = 0;
  // Starts the dial-up dialog for the entry without waiting for it; false when it could not
  // be started.
  virtual bool startDialog(const std::string& entry) = 0;
};

// The network interfaces of this machine, and nmcli.
class SystemDialup : public DialupService {
 public:
  // `nmcli`: the program to start for dialling and hanging up; empty = not installed.
  SystemDialup();
  explicit SystemDialup(std::string nmcli) : nmcli_(std::move(nmcli)) {}
  int activeConnections() override;
  bool firstConnected(std::string* iface) override;
  bool hangUp(const std::string& iface) override;
  bool startDialog(const std::string& entry) override;

 private:
  std::string nmcli_;
};

// The names of the active connections, in the system's order; false when they cannot be listed.
bool ActiveInterfaces(std::vector<std::string>& names);

// The service in use (tests put a recording one in its place); null puts the system's back.
DialupService& CurrentDialup();
void UseDialup(DialupService* d);

// Answers from its fields and records what was asked of it.
class RecordingDialup : public DialupService {
 public:
  std::vector<std::string> connected;  // the active connections
  bool listFails = false;              // the system cannot list them
  bool succeed = true;                 // what hangUp and startDialog answer
  std::vector<std::string> hungUp;
  std::vector<std::string> dialled;
  int counted = 0;                     // calls of activeConnections

  int activeConnections() override {
    ++counted;
    return listFails ? -1 : int(connected.size());
  }
  bool firstConnected(std::string* iface) override {
    if (listFails || connected.empty()) return false;
    if (iface) *iface = connected.front();
    return true;
  }
  bool hangUp(const std::string& iface) override {
    hungUp.push_back(iface);
    return succeed;
  }
  bool startDialog(const std::string& entry) override {
    dialled.push_back(entry);
    return succeed;
  }
};

}  // namespace platform
