// The system's dial-up networking as the program sees it: how many connections are active, the
// connection this program brought up, hanging that one up, and starting a connection for a
// named entry.
//
// On Linux a connection is a network interface: every interface other than loopback that is
// up, running and has an address counts as an active connection. Dialling is NetworkManager's:
// "nmcli connection up id <entry>" for a named entry, and its connection editor
// (nm-connection-editor) where no entry is named or nmcli cannot be started. Hanging up brings
// down only a connection that this program brought up in this run ("nmcli connection down id
// <entry>"), never the machine's own LAN or Wi-Fi. The programs are started with an argument
// vector, never through a shell, so an entry name reaches nmcli as one argument whatever it
// holds.
#pragma once

#include <string>
#include <vector>

namespace platform {

class DialupService {
 public:
  virtual ~DialupService() = default;
  // The number of active connections; -1 when the system cannot list them.
  virtual int activeConnections() = 0;

  // The first connection that this program brought up and has not brought down again, its
  // entry into `entry`; false when there is none.
  bool firstConnected(std::string* entry) const;
  // Brings the connection up for the entry without waiting for it; false when that could not
  // be started. A started one counts as brought up by this program.
  bool startDialog(const std::string& entry);
  // Brings down a connection that this program brought up; false, and nothing started, for
  // any other entry, or when that could not be started.
  bool hangUp(const std::string& entry);
  // Opens the system's network connection editor without waiting for it; false when it could
  // not be started.
  virtual bool openEditor() = 0;

 protected:
  virtual bool connectionUp(const std::string& entry) = 0;
  virtual bool connectionDown(const std::string& entry) = 0;

 private:
  std::vector<std::string> broughtUp_;  // in the order they were brought up
};

// The network interfaces of this machine, nmcli and nm-connection-editor.
class SystemDialup : public DialupService {
 public:
  // The programs to start: found on PATH, empty = not installed.
  SystemDialup();
  SystemDialup(std::string nmcli, std::string editor) : nmcli_(std::move(nmcli)), editor_(std::move(editor)) {}
  int activeConnections() override;
  bool openEditor() override;

 protected:
  bool connectionUp(const std::string& entry) override;
  bool connectionDown(const std::string& entry) override;

 private:
  std::string nmcli_;
  std::string editor_;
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
  bool nmcliStarts = true;             // what bringing a connection up or down answers
  bool editorStarts = true;            // what opening the editor answers
  std::vector<std::string> hungUp;
  std::vector<std::string> dialled;
  int editorsOpened = 0;
  int counted = 0;                     // calls of activeConnections

  int activeConnections() override {
    ++counted;
    return listFails ? -1 : int(connected.size());
  }
  bool openEditor() override {
    if (editorStarts) ++editorsOpened;
    return editorStarts;
  }

 protected:
  bool connectionUp(const std::string& entry) override {
    if (nmcliStarts) dialled.push_back(entry);
    return nmcliStarts;
  }
  bool connectionDown(const std::string& entry) override {
    if (nmcliStarts) hungUp.push_back(entry);
    return nmcliStarts;
  }
};

}  // namespace platform
