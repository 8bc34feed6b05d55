/*
 * Runs the program's Main under a headless user interface and checks the start: the end of a
 * second copy, the splash delay, the screen saver delay and the about window. SetStartupHooks
 * takes two functions: the first answers whether another copy is running, and the second is called
 * once this copy knows it is the only one. Giving no first function leaves the real check in
 * place, which the test with two processes uses.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramFixture.h"
#include "mainwindow/Form1.h"
#include "settings/Startup.h"
#include "settings/frmSplash.h"

class ProgramStart : public ProgramFixture {
 protected:
  void TearDown() override {
    // The hooks outlive a test, and some of them refer to its local variables, so they are cleared
    // before the next one runs.
    SetStartupHooks({});
    ProgramFixture::TearDown();
  }
};

TEST_F(ProgramStart, ASecondCopyEndsWithoutAWindow) {
  bool prepared = false;
  SetStartupHooks({[] { return true; }, [&] { prepared = true; }});
  Main();
  EXPECT_TRUE(ui->shownForms.empty());
  EXPECT_FALSE(prepared);
  EXPECT_FALSE(ui::IsLoaded<Form1>());
}

TEST_F(ProgramStart, ASecondCopyOnTheSameStoreEndsWhateverItsRuntimeFolder) {
  // The first copy runs with a runtime folder and holds on once it knows it is the only one.
  std::vector<std::pair<const char*, std::optional<std::string>>> environment;
  // Copies the old values, including "not set", so that they can be put back exactly.
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
    environment.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
  for (const char* sub : {"/config", "/data", "/run"}) ASSERT_TRUE(platform::CreateFolders(folder + sub));
  ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    // Writes "Y" only after the check for another copy has passed, then pauses forever so that the
    // first copy is still running when the second starts.
    SetStartupHooks({nullptr, [&] {
                       if (::write(ready[1], "Y", 1) != 1) ::_exit(2);
                       for (;;) ::pause();
                     }});
    Main();
    ::_exit(3);  // it found another copy
  }
  ::close(ready[1]);
  char c = 0;
  bool running = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);

  // The second is started without one.
  ::unsetenv("XDG_RUNTIME_DIR");
  bool prepared = false;
  if (running) {
    SetStartupHooks({nullptr, [&] { prepared = true; }});
    Main();
  }
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  // The environment is put back before any assertion, because a failed ASSERT returns at once and
  // would leave it changed for later tests.
  for (const auto& [name, value] : environment)
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  ASSERT_TRUE(running) << "the first copy did not start";
  EXPECT_FALSE(prepared);
  EXPECT_TRUE(ui->shownForms.empty());
}

TEST_F(ProgramStart, SplashForTheStoredDelayThenTheMainWindow) {
  // The stored delay is in seconds: "2.5" gives 2500 ms. A missing value means 5 seconds, text
  // that is no number and negative values mean none, and the upper limit is 20 seconds.
  struct Case {
    std::optional<std::string> stored;
    int ms;
  } cases[] = {
      {std::nullopt, 5000}, {"0", 0}, {"20", 20000}, {"", 0}, {"abc", 0},
      {"2.5", 2500},        {"-3", 0}, {"999999", 20000},  // a hand-edited value never freezes the start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<missing>"));
    ui::forms::closeAll();
    ui->shownForms.clear();
    ui->sleptMs = 0;
    // A new store for each case keeps the previous delay from staying behind. The assignment
    // destroys the old store, so the settings functions must be pointed to the new one at once.
    store = platform::SettingsStore::memory();
    UseSettingsStore(store.get());
    if (c.stored) putProduct("SplashDelay", *c.stored);
    SetStartupHooks({[] { return false; }, {}});
    Main();
    EXPECT_EQ(ui->sleptMs, c.ms);
    EXPECT_EQ(ui->shownForms, (std::vector<std::string>{"frmSplash", "Form1"}));
    EXPECT_FALSE(ui::IsLoaded<frmSplash>());
    ASSERT_TRUE(ui::IsLoaded<Form1>());
    EXPECT_TRUE(ui::Instance<Form1>().visible());
  }
}

TEST_F(ProgramStart, SaverDelayIsReadOnce) {
  EXPECT_EQ(SaverMinutes(std::nullopt), 12);
  EXPECT_EQ(SaverMinutes("0"), 0);
  EXPECT_EQ(SaverMinutes("30"), 30);
  // Unreadable text gives 0, while a missing value gives the default of 12.
  EXPECT_EQ(SaverMinutes("junk"), 0);
  putProduct("SaverDelay", "7");
  SetStartupHooks({[] { return false; }, {}});
  Main();
  EXPECT_EQ(SaverDelayMinutes, 7);
  EXPECT_GT(MenuHeight, 0);
}

TEST_F(ProgramStart, AboutWindowClosesOnlyByItsPicture) {
  ShowAbout();
  auto& about = ui::Instance<frmSplash>();
  EXPECT_TRUE(about.visible());
  EXPECT_EQ(about.Label2.ToolTipText.get(), "This is another amiable product from Tirvak");
  ui::HeadlessBackend::click(about.lblEmail);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].program, "xdg-open");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(shell.calls[0].args.at(0).rfind("mailto:", 0), 0u);
  about.Label2.MouseDown(ui::RightButton, 0, 0, 0);
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[1].args.at(0).rfind("http", 0), 0u);
  EXPECT_TRUE(ui::IsLoaded<frmSplash>());
  ui::HeadlessBackend::click(about.Image2);
  EXPECT_FALSE(ui::IsLoaded<frmSplash>());
}
