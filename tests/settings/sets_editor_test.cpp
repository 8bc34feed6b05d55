/*
 * Drives the sets editor, Form2, together with the main window, Form1, and checks what reaches the
 * settings store, CurrentSetKey and the tabs. A typical test fills slots in the store, loads the
 * main window and then the editor, types into boxes, closes with OK or Cancel and reads the store
 * back. The order matters, because opening the editor and choosing another set already save the
 * rows on screen. OK also removes slots without a symbol and rereads the set names, while Cancel
 * just drops the rows not yet saved. One test runs the save in a child process and kills it part
 * way, to check that the store holds either the old sets or the new ones.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "ProgramFixture.h"
#include "ScopedLocale.h"
#include "mainwindow/Form1.h"
#include "settings/Form2.h"
#include "settings/Options.h"

namespace {
// Grey is the text colour of a target price of zero, Yellow the background of the current set's
// tab.
constexpr ui::Color Grey = ui::RGB(192, 192, 192);
constexpr ui::Color Yellow = ui::RGB(255, 255, 0);
}  // namespace

class SetsEditor : public ProgramFixture {
 protected:
  // The main window as the program has it when the editor opens.
  Form1& window() { return ui::Instance<Form1>(); }
  // The main window is loaded first because closing the editor marks a tab there and draws the
  // set.
  Form2& editor() {
    window();
    return ui::Instance<Form2>();
  }
  // An empty optional means that the value does not exist, which differs from a stored empty text.
  // The editor saves an empty symbol as "" but leaves out an empty price, and tests rely on that
  // difference.
  std::optional<std::string> slot(int set, int k, const char* name) {
    return GetRegValue(HKEY_CURRENT_USER, SlotKeyPath(SetKeyName(set), k), name);
  }
  bool slotKey(int set, int k) { return store->keyExists(SlotKeyPath(SetKeyName(set), k)); }
  // The name is a value under the sets key, called by the key name of the set, so "Set2" is both
  // the value that holds the name and the source of the slot paths. The key is created before the
  // value is written.
  void putName(int set, const std::string& name) {
    CreateRegKey(HKEY_CURRENT_USER, SetsKey());
    SetRegValue(HKEY_CURRENT_USER, SetsKey(), SetKeyName(set), name);
  }
  // Each text names its stock, as in "Name of IBM", so a test can tell whether a slot still holds
  // the values of the old symbol. Prices are not written here.
  void putQuote(int set, int k, const std::string& symbol) {
    putSlot(set, k, "Symbol", symbol);
    for (const char* v : {"Name", "Time", "Data", "Rec"}) putSlot(set, k, v, std::string(v) + " of " + symbol);
  }
};

TEST_F(SetsEditor, OpensOnTheCurrentSetWithItsRowsNamesAndCaption) {
  putSlot(2, 0, "Symbol", "IBM");
  putSlot(2, 0, "Low", "80");
  putSlot(2, 0, "High", "0");
  putSlot(2, 4, "Symbol", "GE");  // no prices stored
  putName(2, "Tech");
  putName(3, "");  // stored empty: shown by its key name
  window();
  // Set after the main window has loaded and before the editor exists, since the editor takes its
  // set from this variable as it opens.
  CurrentSetKey = "Set2";
  Form2& e = ui::Instance<Form2>();

  EXPECT_EQ(e.lstSet.items(), (std::vector<std::string>{"Set1", "Tech", "Set3", "Set4", "Set5"}));
  // List rows count from 0 and sets from 1, so Set2 is row 1.
  EXPECT_EQ(e.lstSet.ListIndex.get(), 1);
  EXPECT_EQ(e.Caption(), "Tech");
  EXPECT_EQ(e.Datatxt(0).Text.get(), "IBM");
  EXPECT_EQ(e.txtLow(0).Text.get(), "80");
  EXPECT_EQ(e.txtLow(0).ForeColor.get(), ui::Black);
  EXPECT_EQ(e.txtHigh(0).Text.get(), "0");
  EXPECT_EQ(e.txtHigh(0).ForeColor.get(), Grey);
  EXPECT_EQ(e.Datatxt(4).Text.get(), "GE");
  // A price that was never stored shows as an empty box and not as "0", which would be a stored
  // zero shown in grey.
  EXPECT_EQ(e.txtLow(4).Text.get(), "");
  for (int k : {1, 2, 3, 5, 10}) {
    EXPECT_EQ(e.Datatxt(k).Text.get(), "") << k;
    EXPECT_EQ(e.txtHigh(k).Text.get(), "") << k;
  }
  EXPECT_EQ(e.lblStock(0).Caption.get(), "Stock 1:");
  EXPECT_EQ(e.lblStock(1).Caption.get(), "Stock 2 :");
  EXPECT_EQ(e.lblStock(10).Caption.get(), "Stock 11 :");
}

TEST_F(SetsEditor, OpeningSavesTheCurrentSetAndCancelKeepsThatSave) {
  Form2& e = editor();
  // The selection at opening saved the rows: the set's keys exist, the symbols as empty text,
  // the prices missing because their boxes are empty.
  for (int k = 0; k <= 10; ++k) {
    EXPECT_EQ(slot(1, k, "Symbol"), "") << k;
    EXPECT_EQ(slot(1, k, "Low"), std::nullopt) << k;
  }
  ui::HeadlessBackend::type(e.Datatxt(0), "ibm");
  ui::HeadlessBackend::click(e.cmd_cancel);
  EXPECT_FALSE(ui::IsLoaded<Form2>());
  // The empty text comes from the save at opening. Cancel also leaves the empty slot keys in
  // place, whereas OK would delete them.
  EXPECT_EQ(slot(1, 0, "Symbol"), "");  // the typed row was not saved
  EXPECT_TRUE(slotKey(1, 10));
}

TEST_F(SetsEditor, ChoosingAnotherSetSavesTheRowsLeftAndLoadsTheNewSet) {
  putSlot(3, 1, "Symbol", "MSFT");
  putName(3, "Soft");
  Form2& e = editor();
  ui::HeadlessBackend::type(e.Datatxt(0), "ibm");
  ui::HeadlessBackend::leave(e.Datatxt(0));
  ui::HeadlessBackend::type(e.txtLow(0), "95.5");
  ui::HeadlessBackend::leave(e.txtLow(0));
  e.lstSet.ListIndex = 2;  // from code, as a click

  // The rows went to set 1 although set 3 is current by now, so the save must run before
  // CurrentSetKey changes. In the other order the typed row would overwrite set 3.
  EXPECT_EQ(slot(1, 0, "Symbol"), "IBM");
  EXPECT_EQ(slot(1, 0, "Low"), "95.5");
  EXPECT_EQ(slot(1, 0, "High"), std::nullopt);
  EXPECT_EQ(CurrentSetKey, "Set3");
  EXPECT_EQ(e.Caption(), "Soft");
  EXPECT_EQ(e.Datatxt(0).Text.get(), "");
  EXPECT_EQ(e.Datatxt(1).Text.get(), "MSFT");

  // Cancel leaves the set chosen for the main window, which marks its tab and draws it.
  Form1& w = window();
  // A wrong tab colour and an old label text are planted, so that the checks below pass only if
  // Cancel really repaints the main window.
  w.Panel1(1).BackColor = Yellow;
  w.lbl(3).Caption = "old";
  ui::HeadlessBackend::click(e.cmd_cancel);
  EXPECT_EQ(CurrentSetKey, "Set3");
  for (int k = 0; k <= 7; ++k) {
    EXPECT_EQ(w.Panel1(k).BackColor.get(), k == 3 ? Yellow : ui::Black) << k;
    EXPECT_EQ(w.Panel1(k).ForeColor.get(), k == 3 ? ui::Black : ui::White) << k;
  }
  EXPECT_EQ(w.lbl(3).Caption.get(), "");
  EXPECT_EQ(product("Switch"), std::nullopt);  // the graph was the view choice already
}

TEST_F(SetsEditor, OkSavesDeletesEmptySlotsOfAllSetsAndRereadsTheNames) {
  putQuote(1, 0, "IBM");
  putQuote(1, 3, "GE");
  putSlot(1, 3, "Low", "10");
  putSlot(4, 2, "Symbol", "");  // an empty slot of another set
  putSlot(4, 2, "Rec", "2.1");
  putQuote(5, 10, "ZZ");
  Form1& w = window();
  putName(2, "Later");  // stored after the window's load, so not shown yet
  Form2& e = ui::Instance<Form2>();
  // Opening the editor does not refresh the tabs. The new name appears there once OK has reread
  // the names.
  EXPECT_EQ(w.Panel1(2).Caption.get(), "Set2");
  ui::HeadlessBackend::type(e.Datatxt(3), "");  // clearing a symbol
  ui::HeadlessBackend::leave(e.Datatxt(3));
  ui::HeadlessBackend::click(e.cmd_OK);

  EXPECT_FALSE(ui::IsLoaded<Form2>());
  EXPECT_TRUE(slotKey(1, 0));
  EXPECT_EQ(slot(1, 0, "Name"), "Name of IBM");  // the same symbol keeps its values
  EXPECT_FALSE(slotKey(1, 3));                    // with its prices, quote and rating
  // The save at opening created these slots with an empty symbol, and OK takes them out again.
  for (int k : {1, 2, 4, 10}) EXPECT_FALSE(slotKey(1, k)) << k;
  // The symbol alone decides: this slot goes although it has a rating, and although set 4 was
  // never chosen in the editor.
  EXPECT_FALSE(slotKey(4, 2));
  EXPECT_TRUE(slotKey(5, 10));
  EXPECT_EQ(w.Panel1(2).Caption.get(), "Later");
  EXPECT_EQ(w.SSet(1).Caption, "Later");
  EXPECT_EQ(w.Panel1(1).BackColor.get(), Yellow);
}

TEST_F(SetsEditor, ReplacingASymbolEmptiesWhatTheSlotKeptOfTheOldStock) {
  putQuote(1, 0, "IBM");
  putQuote(1, 1, "GE");
  putQuote(1, 2, "F");
  putSlot(1, 0, "Low", "80");
  Form2& e = editor();
  ui::HeadlessBackend::type(e.Datatxt(0), "MSFT");
  ui::HeadlessBackend::type(e.Datatxt(2), "");
  ui::HeadlessBackend::click(e.cmd_OK);

  for (const char* v : {"Name", "Time", "Data", "Rec"}) {
    // The values of the replaced stock are emptied but still exist. Slot 1, whose symbol did not
    // change, is the control that must keep its texts.
    EXPECT_EQ(slot(1, 0, v), "") << v;
    EXPECT_EQ(slot(1, 1, v), std::string(v) + " of GE") << v;
  }
  EXPECT_EQ(slot(1, 0, "Symbol"), "MSFT");
  EXPECT_EQ(slot(1, 0, "Low"), "80");  // the target prices are the user's and stay
  EXPECT_FALSE(slotKey(1, 2));
}

TEST_F(SetsEditor, OkChecksTheBoxStillInFocusBeforeSaving) {
  putSlot(1, 0, "Symbol", "IBM");
  putSlot(1, 0, "High", "120");
  Form2& e = editor();
  // Enter on the default button leaves the focus where it is: no LostFocus ran.
  ui::HeadlessBackend::type(e.txtHigh(0), "12O");
  e.cmd_OK.Press();
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].prompt, "Type only numbers please.");
  EXPECT_TRUE(ui::IsLoaded<Form2>());  // not saved, not closed
  EXPECT_EQ(slot(1, 0, "High"), "120");
  // The refused text is replaced by "0" in the box alone. The store still has 120, because the
  // check comes before any saving.
  EXPECT_EQ(e.txtHigh(0).Text.get(), "0");
  EXPECT_TRUE(e.txtHigh(0).HasFocus());

  ui::HeadlessBackend::type(e.txtHigh(0), "125");
  // Typing here takes the focus from the price box, which is checked on that way. The symbol box
  // is then the one in focus, so OK itself has to turn "msft" into capitals.
  ui::HeadlessBackend::type(e.Datatxt(1), "msft");
  e.cmd_OK.Press();
  EXPECT_FALSE(ui::IsLoaded<Form2>());
  EXPECT_EQ(slot(1, 0, "High"), "125");
  EXPECT_EQ(slot(1, 1, "Symbol"), "MSFT");
  EXPECT_EQ(slot(1, 1, "Low"), std::nullopt);  // empty boxes pass and stay missing
  EXPECT_EQ(ui->boxes.size(), 1u);
}

TEST_F(SetsEditor, BoxesCheckTheirTextWhenTheyLoseTheFocus) {
  Form2& e = editor();
  // Symbols are put in capitals and may be empty. A price must be a number, and negative ones
  // pass. A price box left empty is refused and set to "0", unlike one that was never entered,
  // which OK accepts as missing.
  struct Case {
    std::string typed;
    bool price;
    std::string after;
    bool message;
  } cases[] = {
      {"ibm", false, "IBM", false},   {"Brk.b", false, "BRK.B", false}, {"", false, "", false},
      {"12.5", true, "12.5", false},  {"0", true, "0", false},          {"-3", true, "-3", false},
      {"", true, "0", true},          {"abc", true, "0", true},         {"12,5", true, "0", true},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the count below concerns this box alone.
    ui->boxes.clear();
    ui::TextBox& box = c.price ? e.txtLow(5) : e.Datatxt(5);
    ui::HeadlessBackend::type(box, c.typed);
    ui::HeadlessBackend::leave(box);
    EXPECT_EQ(box.Text.get(), c.after) << c.typed;
    ASSERT_EQ(ui->boxes.size(), c.message ? 1u : 0u) << c.typed;
    if (!c.message) continue;
    EXPECT_EQ(ui->boxes[0].prompt, "Type only numbers please.");
    EXPECT_EQ(ui->boxes[0].title, "String is not legal number");
    EXPECT_EQ(ui->boxes[0].flags, ui::mb::OKOnly | ui::mb::Information);
    EXPECT_TRUE(box.HasFocus()) << c.typed;
    EXPECT_EQ(box.ForeColor.get(), Grey);
  }
}

TEST_F(SetsEditor, PriceColourFollowsTheNumberAndKeepsItForOtherText) {
  Form2& e = editor();
  ui::TextBox& box = e.txtHigh(7);
  // The steps build on each other: text that is no number keeps the colour of the step before, so
  // "abc" stays grey after "0" while "x" stays black after "1e2". "0.00" counts as zero and turns
  // grey again.
  struct Step {
    std::string text;
    ui::Color colour;
  } steps[] = {
      {"0", Grey}, {"abc", Grey}, {"5", ui::Black}, {"", ui::Black}, {"0.00", Grey}, {"1e2", ui::Black}, {"x", ui::Black},
  };
  for (const auto& s : steps) {
    // Set from code without leaving the box, so the check on losing the focus does not step in and
    // replace "abc" with "0".
    box.Text = s.text;
    EXPECT_EQ(box.ForeColor.get(), s.colour) << s.text;
  }
}

TEST_F(SetsEditor, DoubleClickRenamesTheChosenSetAtOnce) {
  putName(4, "Old");
  putSlot(4, 0, "Symbol", "KO");
  Form2& e = editor();
  e.lstSet.ListIndex = 3;
  ui::HeadlessBackend::type(e.Datatxt(1), "PEP");
  // Each case starts from the name the one before left. Cancel and an empty answer keep "Old", but
  // three spaces are a name and replace it, which is why the fourth prompt offers them as its
  // default.
  struct Case {
    std::optional<std::string> answer;
    std::string stored;
  } cases[] = {
      {std::nullopt, "Old"},  // Cancel
      {"", "Old"},
      {"   ", "   "},
      {"Drinks & Food", "Drinks & Food"},
  };
  for (const auto& c : cases) {
    // The answer is queued before the double click because the prompt takes it while that call is
    // still running.
    ui->inputAnswers.push_back(c.answer);
    ui::HeadlessBackend::dblClick(e.lstSet);
    EXPECT_EQ(GetRegText(HKEY_CURRENT_USER, SetsKey(), "Set4"), c.stored) << c.answer.value_or("<cancel>");
    EXPECT_EQ(e.lstSet.List(3), c.stored);
  }
  ASSERT_EQ(ui->inputs.size(), 4u);
  EXPECT_EQ(ui->inputs[0].prompt, "Enter New Name For This Set");
  EXPECT_EQ(ui->inputs[0].title, "New Set Name");
  EXPECT_EQ(ui->inputs[0].defaultText, "Old");
  EXPECT_EQ(ui->inputs[3].defaultText, "   ");
  EXPECT_EQ(e.lstSet.ListIndex.get(), 3);
  EXPECT_EQ(e.Caption(), "Drinks & Food");
  EXPECT_EQ(CurrentSetKey, "Set4");
  // The rows typed before the rename are still there, and saved.
  EXPECT_EQ(e.Datatxt(1).Text.get(), "PEP");
  // Stored although OK was not pressed, so the rename saves the rows on screen as well.
  EXPECT_EQ(slot(4, 1, "Symbol"), "PEP");

  ui::HeadlessBackend::click(e.cmd_cancel);  // the rename stays
  EXPECT_EQ(GetRegText(HKEY_CURRENT_USER, SetsKey(), "Set4"), "Drinks & Food");
}

TEST_F(SetsEditor, TheMainWindowOpensTheEditorOnTheTabDoubleClicked) {
  Form1& w = window();
  // Stored after the main window loaded, so its tab learns the name only when OK rereads the
  // names.
  putName(2, "Banks");
  putSlot(2, 0, "Symbol", "C");
  std::string seenCaption, seenSymbol;
  // Runs while the dialog is open and has to close it, here with OK. The texts are copied out
  // because the form is gone when the double click returns.
  ui->onModal = [&](ui::Form& f) {
    auto& e = static_cast<Form2&>(f);
    seenCaption = e.Caption();
    seenSymbol = e.Datatxt(0).Text;
    ui::HeadlessBackend::click(e.cmd_OK);
  };
  // A double click arrives as press, release, click, double click and release.
  ui::Label& tab = w.Panel1(2);
  tab.MouseDown(ui::LeftButton, 0, 10, 10);
  tab.MouseUp(ui::LeftButton, 0, 10, 10);
  ui::HeadlessBackend::click(tab);
  ui::HeadlessBackend::dblClick(tab);
  tab.MouseUp(ui::LeftButton, 0, 10, 10);
  EXPECT_EQ(ui->shownForms, (std::vector<std::string>{"Form2"}));
  EXPECT_EQ(seenCaption, "Banks");
  EXPECT_EQ(seenSymbol, "C");
  EXPECT_TRUE(ui->modalLeftOpen.empty());
  EXPECT_EQ(w.Panel1(2).BackColor.get(), Yellow);
  EXPECT_EQ(w.Panel1(2).Caption.get(), "Banks");
}

TEST_F(SetsEditor, RowsListAndButtonsFitTheDialogWithoutOverlapping) {
  Form2& e = editor();
  std::vector<ui::Control*> shown;
  for (const auto& c : e.controls()) {
    EXPECT_GE(c->Left.get(), 0) << c->name() << c->index();
    EXPECT_LE(c->Left + c->Width, e.Width) << c->name() << c->index();
    EXPECT_LE(c->Top + c->Height, e.Height) << c->name() << c->index();
    shown.push_back(c.get());
  }
  // Starting j after i takes each pair once and never compares a control with itself.
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const ui::Control& a = *shown[i];
      const ui::Control& b = *shown[j];
      // Two rectangles are apart if one ends at or before the start of the other in either
      // direction. Because of the <=, controls that merely touch do not count as overlapping.
      bool apart = a.Left + a.Width <= b.Left || b.Left + b.Width <= a.Left || a.Top + a.Height <= b.Top ||
                   b.Top + b.Height <= a.Top;
      EXPECT_TRUE(apart) << a.name() << a.index() << " and " << b.name() << b.index();
    }
}

TEST_F(SetsEditor, HelpOpensItsTopic) {
  ui::HeadlessBackend::click(editor().cmdHelp);
  EXPECT_EQ(help.contexts, (std::vector<int>{36}));
}

// What the store holds of sets 1 and 2: each slot key, whether it exists, and its values.
std::string SetsHeld(platform::SettingsStore& s) {
  std::string out;
  for (int set : {1, 2})
    for (int k = 0; k <= 10; ++k) {
      std::string key = SlotKeyPath(SetKeyName(set), k);
      out += key + (s.keyExists(key) ? ":" : " missing\n");
      if (!s.keyExists(key)) continue;
      for (const char* name : {"Symbol", "Low", "High", "Name", "Time", "Data", "Rec"}) {
        auto v = s.value(key, name);
        out += std::string(" ") + name + "=" + (v ? v->text : "-");
      }
      out += "\n";
    }
  return out;
}

TEST_F(SetsEditor, AKillDuringTheSaveOfOkLeavesTheSetsWhollyOldOrWhollyNew) {
  // The sets before: every row of set 1 with a stock, and an empty slot in set 2 that OK removes.
  const std::string file = folder + "/settings.db";
  std::string before;
  {
    auto opened = platform::SettingsStore::open(file);
    ASSERT_EQ(opened.notice, "");
    // From here the putSlot and putQuote calls write to the file instead of the fixture's store.
    UseSettingsStore(opened.store.get());
    for (int k = 0; k <= 10; ++k) {
      putQuote(1, k, "OLD" + std::to_string(k));
      putSlot(1, k, "Low", std::to_string(k));
      putSlot(1, k, "High", std::to_string(100 + k));
    }
    putSlot(2, 3, "Symbol", "");
    before = SetsHeld(*opened.store);
    // Must come before the end of the block, which destroys the opened store. Otherwise the
    // program would keep a pointer to a store that no longer exists.
    UseSettingsStore(store.get());
  }
  // The bytes are read after the store has been closed, and every run below starts from this same
  // copy.
  std::ifstream in(file, std::ios::binary);
  const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(original.empty());

  // The save runs in a child, on the file, with every row changed and the last one cleared;
  // it is killed `after` the press of OK (never when negative). What the file holds then.
  auto save = [&](std::chrono::microseconds after, std::chrono::microseconds* took) {
    // A killed run can leave these SQLite companion files behind. Next to the restored file they
    // would bring changes of the earlier run into this one.
    for (const char* companion : {"-wal", "-shm"}) ::unlink((file + companion).c_str());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    int news[2];
    if (::pipe(news) != 0) return std::string("no pipe");
    pid_t child = ::fork();
    // The child ends through _exit, so it does not go on to the remaining tests or run the
    // fixture's teardown. It opens the file itself after the fork, since an SQLite connection must
    // not be carried into a child.
    if (child == 0) {
      ::close(news[0]);
      auto opened = platform::SettingsStore::open(file);
      UseSettingsStore(opened.store.get());
      // Opening the editor already saves set 1, but with unchanged rows, so the file still reads
      // as before when the child reports that it is ready.
      Form2& e = editor();
      for (int k = 0; k < 10; ++k) {
        ui::HeadlessBackend::type(e.Datatxt(k), "NEW" + std::to_string(k));
        ui::HeadlessBackend::type(e.txtLow(k), std::to_string(50 + k));
      }
      ui::HeadlessBackend::type(e.Datatxt(10), "");
      // Sent once all typing is done, so the parent's clock and its delay start close to the press
      // of OK.
      if (::write(news[1], "R", 1) != 1) ::_exit(2);
      ui::HeadlessBackend::click(e.cmd_OK);
      if (::write(news[1], "D", 1) != 1) ::_exit(2);
      ::_exit(ui::IsLoaded<Form2>() ? 3 : 0);
    }
    ::close(news[1]);
    char c = 0;
    // The parent has closed its own write end, so if the child dies early this read returns 0
    // instead of waiting for ever.
    bool ready = ::read(news[0], &c, 1) == 1 && c == 'R';
    auto pressed = std::chrono::steady_clock::now();
    if (ready && after.count() >= 0) {
      std::this_thread::sleep_for(after);
      ::kill(child, SIGKILL);
    } else if (ready && took) {
      if (::read(news[0], &c, 1) == 1)
        *took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - pressed);
    }
    ::close(news[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ready) return std::string("the child did not come to OK");
    // The exit status matters only for the run without a kill. In the others the child may be dead
    // or may have finished before the signal came.
    if (after.count() < 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return std::string("the save failed");
    auto opened = platform::SettingsStore::open(file);
    return opened.notice.empty() ? SetsHeld(*opened.store) : opened.notice;
  };

  std::chrono::microseconds took{0};
  const std::string after = save(std::chrono::microseconds(-1), &took);
  // If both states were equal, the loop could not tell an old file from a new one and would prove
  // nothing.
  ASSERT_NE(after, before);
  ASSERT_GT(took.count(), 0);

  // Kills spread over the whole save and a little beyond, each at a random point of its share.
  constexpr int Kills = 40;
  // The fixed seed repeats the same fractions in each run, while the actual moments still depend
  // on the measured time.
  std::mt19937 random(20261226);
  const double span = 1.2 * double(took.count());
  int old = 0, saved = 0;
  for (int i = 0; i < Kills; ++i) {
    // Kill i falls at random within its own fortieth of the span. If the save took 4000 us, the
    // span is 4800 and a share is 120, so kill 10 comes between 1200 and 1320 us.
    auto at = std::chrono::microseconds(
        long(span * (i + std::uniform_real_distribution<double>(0, 1)(random)) / Kills));
    const std::string held = save(at, nullptr);
    if (held == before) ++old;
    else if (held == after) ++saved;
    else ADD_FAILURE() << "killed " << at.count() << " us after OK (of " << took.count() << "), the file holds:\n"
                       << held;
  }
  EXPECT_EQ(old + saved, Kills) << old << " old, " << saved << " new";
}

TEST_F(SetsEditor, AGermanOrFrenchDecimalCommaIsTakenAndStoredWithAPoint) {
  for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
    ASSERT_TRUE(ScopedLocale::installed(locale)) << locale << " is missing: run tools/install-deps.sh";
    // Lasts for one pass of the loop, and the editor is opened and closed within it.
    ScopedLocale user(locale);
    Form2& e = editor();
    ui->boxes.clear();
    ui::HeadlessBackend::type(e.Datatxt(0), "ibm");
    ui::HeadlessBackend::type(e.txtLow(0), "70,5");
    ui::HeadlessBackend::leave(e.txtLow(0));
    // A decimal point is accepted under the same locale, so both ways of writing a price work side
    // by side.
    ui::HeadlessBackend::type(e.txtHigh(0), "120.25");
    EXPECT_TRUE(ui->boxes.empty()) << locale;
    EXPECT_EQ(e.txtLow(0).Text.get(), "70,5") << locale;
    EXPECT_EQ(e.txtLow(0).ForeColor.get(), ui::Black) << locale;
    // The high price is still in focus, so OK checks it itself. The box keeps the comma as typed,
    // and only the stored text gets the point, which keeps the store independent of the user's
    // locale.
    e.cmd_OK_Click();
    EXPECT_TRUE(ui->boxes.empty()) << locale;
    EXPECT_EQ(slot(1, 0, "Low"), "70.5") << locale;
    EXPECT_EQ(slot(1, 0, "High"), "120.25") << locale;
  }
}
