// The connection check that comes before going on line, and the dial-up connection: whether
// one is active, hanging it up, and starting the system's dial-up dialog for the default entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/mdlRegistry.h"

// True when the caller may go on line now. With "Prompt" on and no active connection it asks
// whether to connect; on Yes it starts the dial-up dialog. It then answers false either way:
// the user starts the action again once connected.
bool CheckConnection();
// The number of active dial-up connections (0 when the system cannot list them).
int16_t CountConnections();
// Starts the dial-up dialog for the default entry.
void DialDefault();

// The system's dial-up connection. Every use makes a new object, calls one public operation
// and drops it.
class Class1 {
 public:
  // True when a connection is active; it is kept for a hang-up. A system that cannot list its
  // connections gives the message "ERROR" and false.
  bool IsConnected();
  // Starts the dial-up dialog for the default entry, the value RemoteAccess\Default; nothing
  // when no name is stored.
  void ISPCall();
  // Hangs the active connection up; nothing when none is active.
  void ISPHangup();

  // The connection IsConnected last found: its interface name, empty before.
  std::string ConnectionHandle;

 private:
  // A text value read straight from the settings store; no value for a missing key or value,
  // a value that is not text, or one longer than 255 characters.
  std::optional<std::string> ReadRegString(HKEY root, std::string_view subKey, std::string_view valueName);
  bool HangUp();
};
