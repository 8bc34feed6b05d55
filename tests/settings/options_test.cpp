/*
 * Exercises the options dialog against a memory store: what loading shows and writes, which
 * choices are stored at once, and what OK, Cancel and the other buttons do. The tests fetch the
 * dialog through ui::Instance, which loads it from the settings on first use, so stored values
 * have to be in place before that call. Clicks and typing go through the headless backend like a
 * user's, while assignments to a control act like the program's own code. After OK or Cancel has
 * unloaded the dialog, the next Instance call loads it anew, which is how the tests see what was
 * really kept.
 */
#include <filesystem>
#include <fstream>
#include <functional>

#include "ProgramFixture.h"
#include "mainwindow/Form1.h"
#include "settings/Options.h"

namespace fs = std::filesystem;

class OptionsDialog : public ProgramFixture {
 protected:
  // Without the product key the dialog's writes would be lost, since values are written only into
  // existing keys.
  void SetUp() override {
    ProgramFixture::SetUp();
    CreateRegKey(HKEY_CURRENT_USER, ProductKey);  // as the main window's load leaves it
  }
  // A new store with only the product key, and no window loaded.
  void restart() {
    // An instance still loaded would be handed out again by ui::Instance without reading the new
    // store, so the windows go first.
    ui::forms::closeAll();
    store = platform::SettingsStore::memory();
    UseSettingsStore(store.get());
    // Values such as BarPicture live outside the dialog and the store. The PicBar row with "11"
    // expects empty picture names right after the row with "0" left NeonBlue, so nothing may carry
    // over.
    ResetProgramValues();
    CreateRegKey(HKEY_CURRENT_USER, ProductKey);
  }
  // Returns the index of the button that is on, or -1 when none is. Index 0 is a valid answer, so
  // callers must compare with -1 and not test for zero.
  static int chosen(const ui::Array<ui::OptionButton>& a) {
    int n = -1;
    for (auto& [i, o] : a)
      if (o->Value) n = n == -1 ? i : -2;  // -2: more than one
    return n;
  }
  // The stream is a temporary, so the file is written and closed by the end of the statement.
  void touch(const fs::path& p) { std::ofstream(p) << "page"; }
};

TEST_F(OptionsDialog, FreshStoreLoadsDefaultsAndWritesOnlyWhatTheLoadStores) {
  Options& o = ui::Instance<Options>();  // unseen, as the update run uses it
  EXPECT_FALSE(o.visible());
  // Without stored values all 24 task boxes are on, the disabled ones included.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(o.chkUpdate(i).Value.get(), 1) << i;
  EXPECT_EQ(o.chkPrompt.Value.get(), 1);
  EXPECT_EQ(chosen(o.OptExchange), 0);
  EXPECT_EQ(o.ChkNumeric(0).Value.get(), 0);  // a missing value is off, as the rows read it
  EXPECT_EQ(o.ChkNumeric(1).Value.get(), 0);
  EXPECT_EQ(chosen(o.optShow), 0);
  EXPECT_EQ(o.cobStyle.ListCount(), 11);
  // -1 means that no style is chosen, and so no bar picture is set.
  EXPECT_EQ(o.cobStyle.ListIndex.get(), -1);
  EXPECT_EQ(o.Text1.Text.get(), "5");
  EXPECT_EQ(o.Text2.Text.get(), "12");
  EXPECT_EQ(BarPicture, "");

  // These four are written during the load itself, so merely using the unseen dialog puts their
  // defaults into the store.
  EXPECT_EQ(product("SplashDelay"), "5");
  EXPECT_EQ(product("SaverDelay"), "12");
  EXPECT_EQ(product("Prompt"), "1");
  EXPECT_EQ(product("Exchange"), "0");
  // The load gives these a state on screen but leaves them missing in the store.
  for (const char* untouched : {"Switch", "PicBar", "Fractions", "Volume"})
    EXPECT_EQ(product(untouched), std::nullopt) << untouched;
  // Only 0 to 21 are looked at because those are the numbers that OK writes.
  for (int i = 0; i < 22; ++i) EXPECT_EQ(product("Update" + std::to_string(i)), std::nullopt) << i;
  EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(OptionsDialog, LoadShowsStoredValuesAndStoresWhatItChoosesFromCode) {
  using Shown = std::function<std::string(Options&)>;
  // Turns a function that picks a check box into one that gives its state as text, so that all
  // rows can share one type. pick is captured by value because it is a parameter, gone once box
  // has returned.
  auto box = [](ui::CheckBox& (*pick)(Options&)) {
    return Shown([pick](Options& o) { return std::to_string(pick(o).Value.get()); });
  };
  // The return type is spelled out because a lambda would otherwise deduce a plain CheckBox, which
  // does not fit the reference that box asks for.
  Shown prompt = box([](Options& o) -> ui::CheckBox& { return o.chkPrompt; });
  Shown update7 = box([](Options& o) -> ui::CheckBox& { return o.chkUpdate(7); });
  Shown fractions = box([](Options& o) -> ui::CheckBox& { return o.ChkNumeric(0); });
  Shown volume = box([](Options& o) -> ui::CheckBox& { return o.ChkNumeric(1); });
  Shown exchange = [](Options& o) { return std::to_string(chosen(o.OptExchange)); };
  Shown view = [](Options& o) { return std::to_string(chosen(o.optShow)); };
  // Joins the index and both picture names with blanks, so "-1  " stands for no choice followed by
  // two empty names.
  Shown style = [](Options& o) { return std::to_string(o.cobStyle.ListIndex.get()) + " " + BarPicture + " " + MarkerPicture; };
  Shown splash = [](Options& o) { return o.Text1.Text.get(); };
  Shown saver = [](Options& o) { return o.Text2.Text.get(); };

  // A row names a value, what is stored before the load, how to read the control, what it must
  // show, and what is stored afterwards. Unreadable texts fall to a different side for each
  // setting: Prompt "yes" shows 0, but Update7 "off" shows 1.
  struct Case {
    const char* value;
    std::optional<std::string> stored;
    Shown shown;
    std::string expect;
    // Equal to stored where the load must not tidy up a value: Exchange "3" matches no button and
    // still stays "3". A missing value here means that the load may not write a default.
    std::optional<std::string> afterLoad;
  } cases[] = {
      {"Prompt", std::nullopt, prompt, "1", "1"},
      {"Prompt", "1", prompt, "1", "1"},
      {"Prompt", "0", prompt, "0", "0"},
      {"Prompt", "yes", prompt, "0", "yes"},
      {"Prompt", "", prompt, "0", ""},
      {"Update7", std::nullopt, update7, "1", std::nullopt},
      {"Update7", "0", update7, "0", "0"},
      {"Update7", "1", update7, "1", "1"},
      {"Update7", "off", update7, "1", "off"},
      {"Exchange", std::nullopt, exchange, "0", "0"},
      {"Exchange", "2", exchange, "2", "2"},
      {"Exchange", "3", exchange, "-1", "3"},
      {"Exchange", "", exchange, "-1", ""},
      {"Exchange", "NYSE", exchange, "-1", "NYSE"},
      {"Fractions", std::nullopt, fractions, "0", std::nullopt},
      {"Fractions", "1", fractions, "1", "1"},
      {"Fractions", "", fractions, "0", ""},
      {"Volume", std::nullopt, volume, "0", std::nullopt},
      {"Volume", "1", volume, "1", "1"},
      {"Volume", "yes", volume, "0", "yes"},
      {"Switch", std::nullopt, view, "0", std::nullopt},
      {"Switch", "1", view, "1", "1"},
      {"Switch", "0", view, "0", "0"},
      {"Switch", "7", view, "0", "7"},
      {"Switch", "", view, "0", ""},
      {"PicBar", std::nullopt, style, "-1  ", std::nullopt},
      {"PicBar", "9", style, "9 PlasticGreen PlasticBlueB", "9"},
      {"PicBar", "0", style, "0 NeonBlue NeonBlueB", "0"},
      {"PicBar", "11", style, "-1  ", "11"},
      {"PicBar", "-1", style, "-1  ", "-1"},
      {"PicBar", "Gold", style, "-1  ", "Gold"},
      {"SplashDelay", std::nullopt, splash, "5", "5"},
      {"SplashDelay", "", splash, "5", "5"},
      {"SplashDelay", "8", splash, "8", "8"},
      {"SplashDelay", "soon", splash, "soon", "soon"},  // the load checks nothing
      {"SaverDelay", std::nullopt, saver, "12", "12"},
      {"SaverDelay", "0", saver, "0", "0"},
  };
  for (const auto& c : cases) {
    restart();
    // Has to come before ui::Instance, which reads the settings while loading.
    if (c.stored) putProduct(c.value, *c.stored);
    Options& o = ui::Instance<Options>();
    std::string where = std::string(c.value) + "=" + c.stored.value_or("<missing>");
    EXPECT_EQ(c.shown(o), c.expect) << where;
    EXPECT_EQ(product(c.value), c.afterLoad) << where;
  }
}

// No OK is pressed in any row; the assignment or click alone must change the store.
TEST_F(OptionsDialog, ChoicesMadeFromCodeStoreAtOnce) {
  struct Case {
    const char* what;
    std::function<void(Options&)> act;
    const char* value;
    std::string stored;
  } cases[] = {
      {"prompt off", [](Options& o) { o.chkPrompt.Value = 0; }, "Prompt", "0"},
      {"NASDAQ", [](Options& o) { o.OptExchange(1).Value = true; }, "Exchange", "1"},
      {"current prices", [](Options& o) { o.optShow(1).Value = true; }, "Switch", "1"},
      {"user's click on AMEX", [](Options& o) { ui::HeadlessBackend::click(o.OptExchange(2)); }, "Exchange", "2"},
      {"bar style", [](Options& o) { o.cobStyle.ListIndex = 4; }, "PicBar", "4"},  // last: its pictures are checked below
  };
  for (const auto& c : cases) {
    restart();
    // A stored result proves that the control's handler also runs when code sets the value, not
    // just on a user's click.
    c.act(ui::Instance<Options>());
    EXPECT_EQ(product(c.value), c.stored) << c.what;
  }
  // No restart follows the last row, so the names for style 4 are still set here. The marker's
  // name is the bar's with a "B" added.
  EXPECT_EQ(BarPicture, "GreenMetal");
  EXPECT_EQ(MarkerPicture, "GreenMetalB");
}

TEST_F(OptionsDialog, EveryDrawingOfTheRowsStoresTheViewThroughTheUnseenInstance) {
  Form1& w = ui::Instance<Form1>();
  // Drawing the details view sets the dialog's view button, and that button's handler stores
  // Switch. The drawing thereby loads the dialog without showing it.
  w.LoadDetails();
  EXPECT_EQ(product("Switch"), "1");
  EXPECT_TRUE(ui::IsLoaded<Options>());
  EXPECT_FALSE(ui::Instance<Options>().visible());
  // The other view stores "0" by the same way, so the stored view follows the rows last drawn.
  w.LoadFromDisk();
  EXPECT_EQ(product("Switch"), "0");
}

TEST_F(OptionsDialog, CancelKeepsWhatWasStoredAtOnceAndUnloads) {
  Form1& w = ui::Instance<Form1>();
  Options& o = ui::Instance<Options>();
  // Stored at once, like the bar style on the next line, so Cancel does not take them back.
  o.optShow(1).Value = true;
  o.cobStyle.ListIndex = 7;
  o.ChkNumeric(0).Value = 1;  // stored only by OK
  // A marker: drawing the rows again would empty this caption, as the test of OK shows.
  w.lbl(0).Caption = "IBM";
  ui::HeadlessBackend::click(o.cmd_cancel);
  EXPECT_FALSE(ui::IsLoaded<Options>());
  EXPECT_EQ(product("Switch"), "1");
  EXPECT_EQ(product("PicBar"), "7");
  EXPECT_EQ(BarPicture, "GlassRed");
  EXPECT_EQ(product("Fractions"), std::nullopt);
  // The stored view is "1" by now, but Cancel does not apply it to the running program. It shows
  // up only when the settings are read again, as the last check does.
  EXPECT_EQ(ViewMode, "Pic");
  EXPECT_EQ(w.lbl(0).Caption.get(), "IBM");  // the rows are not redrawn
  // The next use loads the dialog again from the settings.
  EXPECT_EQ(ui::Instance<Options>().ChkNumeric(0).Value.get(), 0);
  EXPECT_EQ(chosen(ui::Instance<Options>().optShow), 1);
}

TEST_F(OptionsDialog, OkStoresEverythingRedrawsInTheViewChosenAndUnloads) {
  Form1& w = ui::Instance<Form1>();
  // Stored before the dialog loads, so that box 0 starts on and the click below turns it off.
  putProduct("Fractions", "1");
  Options& o = ui::Instance<Options>();
  ASSERT_EQ(o.ChkNumeric(0).Value.get(), 1);
  // Clicks toggle: box 0 goes from 1 to 0, box 1 from its default 0 to 1, and task box 3 from its
  // default 1 to 0.
  ui::HeadlessBackend::click(o.ChkNumeric(0));  // off
  ui::HeadlessBackend::click(o.ChkNumeric(1));  // on
  ui::HeadlessBackend::click(o.chkUpdate(3));   // off
  ui::HeadlessBackend::click(o.optShow(1));
  ui::HeadlessBackend::type(o.Text1, "12.5");  // a fraction in range is stored as typed
  // Leaving the box runs the range check; 12.5 lies between 0 and 20, so no message appears and
  // the text is kept.
  ui::HeadlessBackend::leave(o.Text1);
  w.lbl(0).Caption = "IBM";
  ui::HeadlessBackend::click(o.cmd_OK);

  EXPECT_FALSE(ui::IsLoaded<Options>());
  EXPECT_TRUE(ui->boxes.empty());
  EXPECT_EQ(product("SplashDelay"), "12.5");
  EXPECT_EQ(product("SaverDelay"), "12");
  // OK writes all 22 task values, including those left at their default, which were missing until
  // now.
  for (int i = 0; i < 22; ++i) EXPECT_EQ(product("Update" + std::to_string(i)), i == 3 ? "0" : "1") << i;
  // Box 22 is counted when OK looks for a checked box, but its state is not stored.
  EXPECT_EQ(product("Update22"), std::nullopt);
  EXPECT_EQ(product("Fractions"), "");
  EXPECT_EQ(product("Volume"), "1");
  // Unlike Cancel, OK switches the program to the chosen view and draws the rows.
  EXPECT_EQ(ViewMode, "Details");
  EXPECT_EQ(product("Switch"), "1");
  EXPECT_EQ(w.lbl(0).Caption.get(), "");  // redrawn
  // The dialog loaded anew must show the two boxes turned off above, so what OK stored reads back
  // as off.
  Options& again = ui::Instance<Options>();
  EXPECT_EQ(again.ChkNumeric(0).Value.get(), 0);
  EXPECT_EQ(again.chkUpdate(3).Value.get(), 0);
}

// OK counts boxes 0 to 22 whether they are enabled or not. A check in box 23 alone is therefore
// refused just like none at all.
TEST_F(OptionsDialog, OkNeedsOneTaskBoxOfTheFirstTwentyThree) {
  struct Case {
    const char* what;
    std::vector<int> checked;
    bool closes;
  } cases[] = {
      {"only the disabled box 21", {21}, true},
      {"only the disabled box 22", {22}, true},
      {"only box 23, which is not counted", {23}, false},
      {"none", {}, false},
  };
  for (const auto& c : cases) {
    restart();
    ui->boxes.clear();
    Options& o = ui::Instance<Options>();
    // Set from code, because a click cannot change the disabled boxes that some rows need.
    for (int i = 0; i < 24; ++i) o.chkUpdate(i).Value = 0;
    for (int i : c.checked) o.chkUpdate(i).Value = 1;
    ui::HeadlessBackend::click(o.cmd_OK);
    EXPECT_EQ(!ui::IsLoaded<Options>(), c.closes) << c.what;
    if (c.closes) {
      EXPECT_TRUE(ui->boxes.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(ui->boxes.size(), 1u) << c.what;
    EXPECT_EQ(ui->boxes[0].prompt, "Please select at least one option");
    EXPECT_EQ(ui->boxes[0].title, "");
    EXPECT_EQ(ui->boxes[0].flags, ui::mb::OKOnly | ui::mb::Information);
    // The refusal does more than show a message: it checks box 0 itself, so the dialog is left in
    // a state that a second OK accepts.
    EXPECT_EQ(o.chkUpdate(0).Value.get(), 1) << c.what;
    EXPECT_EQ(product("Update0"), std::nullopt) << "nothing stored: " << c.what;
    ui::HeadlessBackend::click(o.cmd_OK);  // box 0 is checked now
    EXPECT_FALSE(ui::IsLoaded<Options>()) << c.what;
    EXPECT_EQ(product("Update0"), "1");
  }
}

TEST_F(OptionsDialog, SelectAllAndClearAllReachTheDisabledBoxes) {
  Options& o = ui::Instance<Options>();
  EXPECT_FALSE(o.chkUpdate(21).Enabled);
  EXPECT_FALSE(o.chkUpdate(23).Enabled);
  EXPECT_TRUE(o.chkUpdate(20).Enabled);
  // A click on a disabled control does nothing, whereas the two buttons below set the boxes from
  // code and so reach all 24.
  ui::HeadlessBackend::click(o.chkUpdate(22));  // the user cannot change it
  EXPECT_EQ(o.chkUpdate(22).Value.get(), 1);
  ui::HeadlessBackend::click(o.cmdSelect(1));
  for (int i = 0; i < 24; ++i) EXPECT_EQ(o.chkUpdate(i).Value.get(), 0) << i;
  ui::HeadlessBackend::click(o.cmdSelect(0));
  for (int i = 0; i < 24; ++i) EXPECT_EQ(o.chkUpdate(i).Value.get(), 1) << i;
}

// Splash accepts 0 to 20 and saver 0 to 60, both ends included. "1e1" passes because it reads as
// 10, while "0x10" and "nan" do not count as numbers here.
TEST_F(OptionsDialog, DelayBoxesAcceptOnlyNumbersInTheirRange) {
  struct Case {
    bool splash;
    std::string typed;
    // A refused text is replaced by the default, 5 or 12, not by the last good entry: "21" comes
    // after the accepted rows " 3 " and gives "5".
    std::string after;  // empty: no message, the text stays
  } cases[] = {
      {true, "0", ""},     {true, "20", ""},    {true, "7.5", ""},   {true, " 3 ", ""},
      {true, "21", "5"},   {true, "-1", "5"},   {true, "abc", "5"},  {true, "", "5"},
      {true, "1e1", ""},   {true, "0x10", "5"}, {true, "nan", "5"},  {false, "60", ""},
      {false, "0", ""},    {false, "61", "12"}, {false, "", "12"},   {false, "ten", "12"},
  };
  // One dialog serves all rows; typing replaces the whole text, so a row does not depend on the
  // one before it.
  Options& o = ui::Instance<Options>();
  for (const auto& c : cases) {
    ui->boxes.clear();
    ui::TextBox& box = c.splash ? o.Text1 : o.Text2;
    ui::HeadlessBackend::type(box, c.typed);
    ui::HeadlessBackend::leave(box);
    std::string where = (c.splash ? "splash " : "saver ") + c.typed;
    if (c.after.empty()) {
      EXPECT_TRUE(ui->boxes.empty()) << where;
      // An accepted text is not rewritten: " 3 " keeps its blanks and "7.5" its fraction.
      EXPECT_EQ(box.Text.get(), c.typed) << where;
      continue;
    }
    ASSERT_EQ(ui->boxes.size(), 1u) << where;
    EXPECT_EQ(ui->boxes[0].prompt, c.splash ? "Set the value between 0 (None) up to 20 seconds please."
                                            : "Set the value between 0 (None) up to 60 minutes please.");
    EXPECT_EQ(ui->boxes[0].title, "Wrong Value");
    EXPECT_EQ(ui->boxes[0].flags, ui::mb::OKOnly | ui::mb::Exclamation);
    EXPECT_EQ(box.Text.get(), c.after) << where;
  }
}

// Builds a folder with plain files, a subfolder, a link and neighbours outside it, then checks
// that clearing removes the plain files and leaves the rest.
TEST_F(OptionsDialog, EmptyCacheDeletesOnlyTheFilesOfTheProgramsDataSheetFolder) {
  Form1& w = ui::Instance<Form1>();  // makes the cache folders under the program folder
  fs::path sheet = fs::path(folder) / "Cache/DataSheet";
  fs::path outside = fs::path(folder) / "elsewhere";
  fs::create_directories(outside);
  fs::create_directories(sheet / "kept folder");
  touch(sheet / "Op IBM");
  touch(sheet / "Current.Sh");
  touch(sheet / ".hidden");
  touch(sheet / "kept folder/inner");
  touch(fs::path(folder) / "Cache/News/IBM.txt");
  touch(outside / "precious");
  // The link's target lies outside the cache; neither the link nor the file behind it may go.
  fs::create_symlink(outside / "precious", sheet / "link");
  // A stored "Path" that points elsewhere is never used.
  putProduct("Path", outside.string());
  // A fatal check before any deleting: if the window took its path from the store, the test stops
  // here.
  ASSERT_EQ(w.Path, folder);

  Options& o = ui::Instance<Options>();
  // With no answer queued the box returns its default button. Both this click and the explicit No
  // must leave the files alone.
  ui::HeadlessBackend::click(o.cmdEmpty);  // unanswered: No is the default
  ui->msgBoxAnswers.push_back(ui::mb::No);
  ui::HeadlessBackend::click(o.cmdEmpty);
  ASSERT_EQ(ui->boxes.size(), 2u);
  EXPECT_EQ(ui->boxes[0].prompt, "Are you sure you wont to delete all downloaded data?");
  EXPECT_EQ(ui->boxes[0].title, "Clear Cache ?");
  EXPECT_EQ(ui->boxes[0].flags, ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2);
  EXPECT_TRUE(fs::exists(sheet / "Op IBM"));

  ui->msgBoxAnswers.push_back(ui::mb::Yes);
  ui::HeadlessBackend::click(o.cmdEmpty);
  // Hidden files and names without an extension count as data too.
  for (const char* gone : {"Op IBM", "Current.Sh", ".hidden"}) EXPECT_FALSE(fs::exists(sheet / gone)) << gone;
  EXPECT_TRUE(fs::exists(sheet / "kept folder/inner"));
  // is_symlink looks at the link itself, while exists would follow it and only tell about the
  // target.
  EXPECT_TRUE(fs::is_symlink(sheet / "link"));
  EXPECT_TRUE(fs::exists(outside / "precious"));
  EXPECT_TRUE(fs::exists(fs::path(folder) / "Cache/News/IBM.txt"));

  // An empty folder, and a missing one, are no error.
  ui->msgBoxAnswers.push_back(ui::mb::Yes);
  ui::HeadlessBackend::click(o.cmdEmpty);
  // Removes the folder itself, so that the next Yes meets a missing directory and not just an
  // empty one.
  fs::remove_all(sheet);
  ui->msgBoxAnswers.push_back(ui::mb::Yes);
  ui::HeadlessBackend::click(o.cmdEmpty);
  EXPECT_TRUE(fs::exists(outside / "precious"));
}

TEST_F(OptionsDialog, HelpOpensItsTopic) {
  ui::HeadlessBackend::click(ui::Instance<Options>().cmdHelp);
  EXPECT_EQ(help.contexts, (std::vector<int>{37}));
}

TEST_F(OptionsDialog, LayoutKeepsThreeColumnsInsideTheDialog) {
  Options& o = ui::Instance<Options>();
  // The left column holds boxes 0..8, the middle one 9..17, the right one 18..23.
  for (int i = 1; i < 24; ++i) {
    // Boxes 9 and 18 start a new column, so they are compared sideways with the box before them
    // and the others downwards.
    bool sameColumn = i != 9 && i != 18;
    if (sameColumn) {
      EXPECT_EQ(o.chkUpdate(i).Left.get(), o.chkUpdate(i - 1).Left.get()) << i;
      // Touching is allowed, overlapping is not: a box may start exactly where the one above it
      // ends.
      EXPECT_GE(o.chkUpdate(i).Top.get(), o.chkUpdate(i - 1).Top + o.chkUpdate(i - 1).Height) << i;
    } else {
      EXPECT_GT(o.chkUpdate(i).Left.get(), o.chkUpdate(i - 1).Left + o.chkUpdate(i - 1).Width) << i;
    }
  }
  // Every control lies inside its container and the dialog, and the frames do not overlap.
  for (const auto& c : o.controls()) {
    std::string what = c->name() + std::to_string(c->index());
    EXPECT_GE(c->AbsLeft(), 0) << what;
    EXPECT_GE(c->AbsTop(), 0) << what;
    EXPECT_LE(c->AbsLeft() + c->Width, o.Width) << what;
    EXPECT_LE(c->AbsTop() + c->Height, o.Height) << what;
    // Null when the parent is not a control; then only the limits of the dialog above apply.
    if (auto* parent = c->parent()->asControl()) {
      // Left and Top count from the container, so they are compared with the parent's size,
      // whereas AbsLeft and AbsTop are compared with the dialog's.
      EXPECT_LE(c->Left + c->Width, parent->Width.get()) << what;
      EXPECT_LE(c->Top + c->Height, parent->Height.get()) << what;
    }
  }
  EXPECT_LE(o.Frame1.Top + o.Frame1.Height, o.Frame2.Top.get());
  // The buttons' row begins below both frames, given that the first frame ends above the second.
  EXPECT_LE(o.Frame2.Top + o.Frame2.Height, o.cmd_OK.Top.get());
}
