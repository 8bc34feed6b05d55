#include "settings/Connection.h"

#include "platform/sys/Characters.h"
#include "platform/sys/Dialup.h"
#include "platform/ui/Ui.h"
#include "settings/NumberText.h"
#include "settings/RegistryLayout.h"

namespace {

// The longest text the system's dial-up entry name can be read into.
constexpr size_t EntryNameBuffer = 256;

const char* const NoConnectionStarted =
    "No connection to the Internet could be started: NetworkManager (nmcli or "
    "nm-connection-editor) is not available.";

}  // namespace

bool CheckConnection() {
  // 1. Only a number other than 0 asks for anything.
  auto prompt = NumberText(GetRegText(HKEY_CURRENT_USER, ProductKey, "Prompt"));
  if (!prompt || *prompt == 0) return true;

  // 2. An active connection is enough.
  if (CountConnections() != 0) return true;

  // 3, 4. Offer to dial; the user starts again once connected.
  int answer = ui::MsgBox("The connection to the Internet is not active,\nDo you wish to connect now?",
                          ui::mb::YesNo | ui::mb::Question, std::string("Not Connected"));
  if (answer == ui::mb::Yes) {
    ui::DoEvents();
    DialDefault();
  }
  return false;
}

int16_t CountConnections() {
  int n = platform::CurrentDialup().activeConnections();
  if (n < 0) return 0;
  return n > 32767 ? int16_t(32767) : int16_t(n);
}

void DialDefault() {
  Class1 dial;
  dial.ISPCall();
  ui::DoEvents();
}

bool Class1::IsConnected() {
  auto& dialup = platform::CurrentDialup();
  if (dialup.activeConnections() < 0) {
    ui::MsgBox("ERROR", ui::mb::OKOnly);
    return false;
  }
  std::string entry;
  if (!dialup.firstConnected(&entry)) return false;
  ConnectionHandle = entry;
  return true;
}

bool Class1::HangUp() { return platform::CurrentDialup().hangUp(ConnectionHandle); }

void Class1::ISPHangup() {
  if (IsConnected()) HangUp();
}

std::optional<std::string> Class1::ReadRegString(HKEY root, std::string_view subKey, std::string_view valueName) {
  platform::SettingsStore* store = CurrentSettingsStore();
  if (root != HKEY_CURRENT_USER || !store) return std::nullopt;
  auto v = store->value(subKey, valueName);
  if (!v || v->kind != platform::RegData::Text) return std::nullopt;
  std::string text = v->text;
  // The system's text ends at its first NUL.
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  if (platform::CharCount(text) >= EntryNameBuffer) return std::nullopt;
  return text;
}

void Class1::ISPCall() {
  auto entry = ReadRegString(HKEY_CURRENT_USER, "RemoteAccess", "Default");
  auto& dialup = platform::CurrentDialup();
  // An empty name names no entry: the user picks one in the connection editor instead.
  bool started = entry && !entry->empty() && dialup.startDialog(*entry);
  if (!started) started = dialup.openEditor();
  if (!started) ui::MsgBox(NoConnectionStarted, ui::mb::OKOnly | ui::mb::Exclamation);
  ui::DoEvents();
}
