/*
 * Checks when the program asks to go on line, what it then dials, and how it brings connections
 * down again. The fixture tests put settings into a memory store and answers into the recording
 * user interface, run the functions under test, and compare what the dial-up recorder noted. The
 * table tests give each case a new store and a new recorder, because both would otherwise carry
 * values over from the case before. The last two tests do without the fixture and drive the real
 * dial-up class, one through a recording shell and one against the machine's own network
 * interfaces.
 */
#include <algorithm>

#include "ProgramFixture.h"
#include "platform/sys/Dialup.h"
#include "settings/Connection.h"

namespace {
// n counts copies of s, not bytes: "É" with n = 255 gives 255 characters in 510 bytes, which lets
// the length cases tell a limit on characters from one on bytes.
std::string Repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
}  // namespace

// The fixture's dial-up service records what is asked of it; it starts off line.
class ConnectionCheck : public ProgramFixture {
 protected:
  // The key has to be made first, since SetRegValue writes nothing into a missing key.
  void putEntry(const std::string& name) {
    CreateRegKey(HKEY_CURRENT_USER, "RemoteAccess");
    SetRegValue(HKEY_CURRENT_USER, "RemoteAccess", "Default", name);
  }
};

TEST_F(ConnectionCheck, AsksOnlyWhenPromptIsOnAndNothingIsConnected) {
  const std::string entry = "My ISP; rm -rf ~ \"$(x)\"  ";  // blanks and shell signs are part of the name
  // Covers a missing value, texts that count as off, and texts that read as a number other than
  // zero. "2", " 1 " and "-1" all switch the prompt on, so the check is not a comparison with "1".
  const std::optional<std::string> prompts[] = {std::nullopt, "", "0", "0.0", "abc", "1", "2", " 1 ", "-1"};
  for (const auto& prompt : prompts) {
    bool on = prompt && *prompt != "" && *prompt != "0" && *prompt != "0.0" && *prompt != "abc";
    for (int connections : {0, 1, 2}) {
      for (int answer : {ui::mb::Yes, ui::mb::No}) {
        std::string where = prompt.value_or("<missing>") + " x " + std::to_string(connections) + " x " +
                            (answer == ui::mb::Yes ? "Yes" : "No");
        // A new store in each round makes the missing-value case real; a Prompt stored by an
        // earlier round would otherwise still be there.
        store = platform::SettingsStore::memory();
        UseSettingsStore(store.get());
        putEntry(entry);
        if (prompt) putProduct("Prompt", *prompt);
        dialup = platform::RecordingDialup();
        dialup.connected.assign(size_t(connections), "ppp0");
        ui->boxes.clear();
        ui->msgBoxAnswers = {answer};

        // CheckConnection returns false exactly when it asks, whatever the answer is. Even after
        // Yes the caller is told that there is no connection yet; dialling has only been started.
        bool asks = on && connections == 0;
        EXPECT_EQ(CheckConnection(), !asks) << where;
        // The connections are listed once when the prompt is on and not at all when it is off, so
        // a switched-off prompt costs no query.
        EXPECT_EQ(dialup.counted, on ? 1 : 0) << where;
        // A fatal check, because the lines below index boxes[0].
        ASSERT_EQ(ui->boxes.size(), asks ? 1u : 0u) << where;
        if (asks) {
          EXPECT_EQ(ui->boxes[0].prompt, "The connection to the Internet is not active,\nDo you wish to connect now?");
          EXPECT_EQ(ui->boxes[0].title, "Not Connected");
          EXPECT_EQ(ui->boxes[0].flags, ui::mb::YesNo | ui::mb::Question);
        }
        std::vector<std::string> dialled;
        // The entry must reach the dialler byte for byte, with its quotes, semicolon and trailing
        // blanks.
        if (asks && answer == ui::mb::Yes) dialled.push_back(entry);
        EXPECT_EQ(dialup.dialled, dialled) << where;
        EXPECT_EQ(dialup.editorsOpened, 0) << where;
        EXPECT_TRUE(dialup.hungUp.empty()) << where;
      }
    }
  }
}

// A failed listing is treated like zero connections: with the prompt on, the user is asked, and
// the result is false.
TEST_F(ConnectionCheck, ASystemThatCannotListItsConnectionsCountsNone) {
  putProduct("Prompt", "1");
  dialup.listFails = true;
  ui->msgBoxAnswers = {ui::mb::No};
  EXPECT_EQ(CountConnections(), 0);
  EXPECT_FALSE(CheckConnection());
  EXPECT_EQ(ui->boxes.size(), 1u);
}

// Each row prepares the store, and its list of expected names also decides about the editor: an
// empty list means that nothing is dialled and the connection editor opens once instead.
TEST_F(ConnectionCheck, DialsOnlyAStoredTextEntry) {
  struct Case {
    const char* what;
    std::function<void(platform::SettingsStore&)> put;
    std::vector<std::string> dialled;
  } cases[] = {
      {"no RemoteAccess key", [](platform::SettingsStore&) {}, {}},
      {"no Default value", [](platform::SettingsStore& s) { s.createKey("RemoteAccess"); }, {}},
      {"an empty name",
       [](platform::SettingsStore& s) {
         s.createKey("RemoteAccess");
         s.setValue("RemoteAccess", "Default", {platform::RegData::Text, "", 0});
       },
       {}},
      {"a number",
       [](platform::SettingsStore& s) {
         s.createKey("RemoteAccess");
         // A value of the number kind is not turned into the name "7"; it counts as no entry.
         s.setValue("RemoteAccess", "Default", {platform::RegData::Number, "", 7});
       },
       {}},
      {"255 characters",
       [](platform::SettingsStore& s) {
         s.createKey("RemoteAccess");
         s.setValue("RemoteAccess", "Default", {platform::RegData::Text, std::string(255, 'a'), 0});
       },
       {std::string(255, 'a')}},
      {"longer than the system reads",
       [](platform::SettingsStore& s) {
         s.createKey("RemoteAccess");
         // One character over the limit: the name is not cut to 255 but dropped, and the editor
         // opens.
         s.setValue("RemoteAccess", "Default", {platform::RegData::Text, std::string(256, 'a'), 0});
       },
       {}},
      {"255 characters of two bytes each",
       [](platform::SettingsStore& s) {
         s.createKey("RemoteAccess");
         // 510 bytes but 255 characters, so still dialled. Together with the next row this fixes
         // the limit at characters, not bytes.
         s.setValue("RemoteAccess", "Default", {platform::RegData::Text, Repeated("É", 255), 0});
       },
       {Repeated("É", 255)}},
      {"256 characters of two bytes each",
       [](platform::SettingsStore& s) {
         s.createKey("RemoteAccess");
         s.setValue("RemoteAccess", "Default", {platform::RegData::Text, Repeated("É", 256), 0});
       },
       {}},
      {"a name with a blank before it",
       [](platform::SettingsStore& s) {
         s.createKey("RemoteAccess");
         s.setValue("RemoteAccess", "Default", {platform::RegData::Text, " Home", 0});
       },
       {" Home"}},
  };
  for (const auto& c : cases) {
    store = platform::SettingsStore::memory();
    UseSettingsStore(store.get());
    c.put(*store);
    dialup = platform::RecordingDialup();
    DialDefault();
    EXPECT_EQ(dialup.dialled, c.dialled) << c.what;
    // Without an entry to dial the user picks one in the connection editor.
    EXPECT_EQ(dialup.editorsOpened, c.dialled.empty() ? 1 : 0) << c.what;
    EXPECT_TRUE(ui->boxes.empty()) << c.what;
  }
}

TEST_F(ConnectionCheck, TellsTheUserWhenNoConnectionCanStart) {
  struct Case {
    const char* what;
    // The three flags are the situation set up; dialled, editors and told are the outcome
    // expected. The rows follow the order of fallback: the stored entry first, then the editor,
    // and a message when neither can start.
    bool entry, nmcli, editor;
    std::vector<std::string> dialled;
    int editors;
    bool told;
  } cases[] = {
      {"entry, nmcli starts", true, true, true, {"Home"}, 0, false},
      {"entry, nmcli missing: the editor", true, false, true, {}, 1, false},
      {"entry, neither starts", true, false, false, {}, 0, true},
      {"no entry: the editor", false, true, true, {}, 1, false},
      {"no entry, no editor", false, true, false, {}, 0, true},
  };
  for (const auto& c : cases) {
    store = platform::SettingsStore::memory();
    UseSettingsStore(store.get());
    if (c.entry) putEntry("Home");
    dialup = platform::RecordingDialup();
    dialup.nmcliStarts = c.nmcli;
    dialup.editorStarts = c.editor;
    ui->boxes.clear();
    Class1().ISPCall();
    EXPECT_EQ(dialup.dialled, c.dialled) << c.what;
    EXPECT_EQ(dialup.editorsOpened, c.editors) << c.what;
    ASSERT_EQ(ui->boxes.size(), c.told ? 1u : 0u) << c.what;
    if (c.told) {
      EXPECT_EQ(ui->boxes[0].prompt,
                "No connection to the Internet could be started: NetworkManager (nmcli or nm-connection-editor) is "
                "not available.");
      EXPECT_EQ(ui->boxes[0].title, ui::AppTitle());
      EXPECT_EQ(ui->boxes[0].flags, ui::mb::OKOnly | ui::mb::Exclamation);
    }
  }
}

// The steps build on each other: hungUp grows from 0 to 1 to 2 and is not reset, so their order
// matters.
TEST_F(ConnectionCheck, HangUpBringsDownOnlyWhatTheProgramBroughtUp) {
  // The machine's own connections are on line, but the program brought none of them up.
  dialup.connected = {"eth0", "wlan0"};
  EXPECT_FALSE(Class1().IsConnected());
  Class1().ISPHangup();
  EXPECT_TRUE(dialup.hungUp.empty());
  EXPECT_TRUE(ui->boxes.empty());

  putEntry("My ISP");
  DialDefault();
  // A new object already knows the entry dialled through the free function, so the record of what
  // was brought up lives outside any one Class1 object.
  Class1 c;
  EXPECT_TRUE(c.IsConnected());
  EXPECT_EQ(c.ConnectionHandle, "My ISP");
  Class1().ISPHangup();
  EXPECT_EQ(dialup.hungUp, (std::vector<std::string>{"My ISP"}));
  // Brought down once, it is no longer the program's.
  Class1().ISPHangup();
  // The size stays 1: the second hang-up found nothing left to bring down.
  EXPECT_EQ(dialup.hungUp.size(), 1u);

  // One that could not be brought down stays the program's, for the next hang-up.
  DialDefault();
  // With nmcli not starting, the hang-up fails and the size stays at 1. Once it starts again, the
  // same entry is brought down without a new dial, giving 2.
  dialup.nmcliStarts = false;
  Class1().ISPHangup();
  EXPECT_EQ(dialup.hungUp.size(), 1u);
  dialup.nmcliStarts = true;
  Class1().ISPHangup();
  EXPECT_EQ(dialup.hungUp.size(), 2u);

  // A system that cannot list its connections says "ERROR" and hangs up nothing.
  DialDefault();
  dialup.listFails = true;
  Class1().ISPHangup();
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].prompt, "ERROR");
  EXPECT_EQ(ui->boxes[0].title, ui::AppTitle());
  EXPECT_EQ(ui->boxes[0].buttons(), ui::mb::OKOnly);
  EXPECT_EQ(dialup.hungUp.size(), 2u);
}

TEST(SystemDialup, StartsNetworkManagerWithTheNameAsOneArgument) {
  platform::RecordingShell shell;
  // The shell is a local object handed over by pointer, so it is unset again before the test ends.
  platform::UseShell(&shell);
  platform::SystemDialup nm("/usr/bin/nmcli", "/usr/bin/nm-connection-editor");
  EXPECT_FALSE(nm.hangUp("Home; reboot"));  // not brought up by this program: nothing started
  EXPECT_TRUE(nm.startDialog("Home; reboot"));
  EXPECT_TRUE(nm.hangUp("Home; reboot"));
  EXPECT_TRUE(nm.openEditor());
  platform::SystemDialup missing("", "");
  EXPECT_FALSE(missing.startDialog("Home"));
  EXPECT_FALSE(missing.hangUp("Home"));
  EXPECT_FALSE(missing.openEditor());
  platform::UseShell(nullptr);

  // Three of the calls above start a program: up, down and the editor. The refused first hang-up
  // and the calls on the second object leave no trace.
  ASSERT_EQ(shell.calls.size(), 3u);
  EXPECT_EQ(shell.calls[0].program, "/usr/bin/nmcli");
  // The name stays a single list element, so "; reboot" is part of the name and not a second
  // command.
  EXPECT_EQ(shell.calls[0].args, (std::vector<std::string>{"connection", "up", "id", "Home; reboot"}));
  EXPECT_EQ(shell.calls[1].args, (std::vector<std::string>{"connection", "down", "id", "Home; reboot"}));
  EXPECT_EQ(shell.calls[2].program, "/usr/bin/nm-connection-editor");
  EXPECT_TRUE(shell.calls[2].args.empty());
}

TEST(SystemDialup, LoopbackIsNeverAConnection) {
  std::vector<std::string> names;
  ASSERT_TRUE(platform::ActiveInterfaces(names));
  EXPECT_EQ(std::count(names.begin(), names.end(), "lo"), 0);
  // The count is compared with the list read just before it, so the test holds on any machine,
  // even one with no active interface.
  EXPECT_EQ(platform::SystemDialup("", "").activeConnections(), int(names.size()));
}
