// The connection check that comes before going on line, and the dial-up connection: whether
// one is active, hanging up the one the program brought up, and starting a connection for the
// default entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/mdlRegistry.h"

// True when the caller may go on line now. With "Prompt" on and no active connection it asks
// whether to connect; on Yes it starts a connection (DialDefault). It then answers false either way:
// the user starts the action again once connected.
bool CheckConnection();
// The number of active dial-up connections (0 when the system cannot list them).
int16_t CountConnections();
// Starts a connection for the default entry (Class1::ISPCall).
void DialDefault();

// The system's dial-up connection. Every use makes a new object, calls one public operation
// and drops it.
class Class1 {
 public:
  // True when a connection that this program brought up is active; it is kept for a hang-up.
  // A system that cannot list its connections gives the message "ERROR" and false.
  bool IsConnected();
  // Brings up the connection of the default entry, the value RemoteAccess\Default. With no
  // entry stored, or where the entry cannot be started, it opens the system's connection
  // editor; where neither can start, the user is told that no connection could be started.
  void ISPCall();
  // Hangs up the connection this program brought up; nothing when there is none.
  void ISPHangup();

  // The connection IsConnected last found: its entry name, empty before.
  std::string ConnectionHandle;

 private:
  // A text value read straight from the settings store; no value for a missing key or value,
  // a value that is not text, or one longer than 255 characters.
  std::optional<std::string> ReadRegString(HKEY root, std::string_view subKey, std::string_view valueName);
  bool HangUp();
};
