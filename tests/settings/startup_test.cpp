#include "ProgramFixture.h"
#include "mainwindow/Form1.h"
#include "settings/Startup.h"
#include "settings/frmSplash.h"

class ProgramStart : public ProgramFixture {
 protected:
  void TearDown() override {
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

TEST_F(ProgramStart, SplashForTheStoredDelayThenTheMainWindow) {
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
  EXPECT_EQ(shell.calls[0].args.at(0).rfind("mailto:", 0), 0u);
  about.Label2.MouseDown(ui::RightButton, 0, 0, 0);
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[1].args.at(0).rfind("http", 0), 0u);
  EXPECT_TRUE(ui::IsLoaded<frmSplash>());
  ui::HeadlessBackend::click(about.Image2);
  EXPECT_FALSE(ui::IsLoaded<frmSplash>());
}
