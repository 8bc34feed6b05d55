// The window model's behaviour that the program's windows rely on, driven through the
// headless backend: events raised by changes from code, option groups, modal forms, the
// scripted boxes, picture-box drawing, control arrays, popup menus, timers, DoEvents, form
// instances and the focus.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Headless.h"
#include "platform/ui/Ui.h"

using namespace ui;

namespace {

// Members are built in the order they stand and destroyed in reverse, so the headless scope is
// there before form is made and until after it is gone. Keep ui first.
class UiModel : public ::testing::Test {
 protected:
  HeadlessScope ui;
  Form form{"TestForm"};
  std::vector<std::string> log;
  // Makes a handler that appends its label to log when it runs, so that a test can compare the
  // order of events as a list. The label is copied into the handler, but log is reached through
  // the fixture, which must outlive it.
  std::function<void()> note(std::string what) {
    return [this, what] { log.push_back(what); };
  }
};

// ---- changes from code act like the user's click ----

TEST_F(UiModel, ChangesFromCodeRaiseTheirEventOnlyWhenTheValueChanges) {
  auto& check = form.make<CheckBox>(nullptr, "check");
  auto& option = form.make<OptionButton>(nullptr, "option");
  auto& list = form.make<ListBox>(nullptr, "list");
  auto& combo = form.make<ComboBox>(nullptr, "combo");
  auto& text = form.make<TextBox>(nullptr, "text");
  // With three items in both lists, the indexes 0 to 2 are valid and the 7 used below is past the
  // end.
  for (ListControl* l : {static_cast<ListControl*>(&list), static_cast<ListControl*>(&combo)})
    for (const char* item : {"Set1", "Set2", "Set3"}) l->AddItem(item);
  int count = 0;
  for (Control* c : std::initializer_list<Control*>{&check, &option, &list, &combo}) c->Click = [&] { ++count; };
  text.Change = [&] { ++count; };

  struct Case {
    const char* what;
    std::function<void()> prepare, act;
    int events;
  };
  // The kinds differ: a check box raises Click both when it is checked and when it is unchecked,
  // an option button just when it is turned on. Moving a list to an index that doesn't exist
  // raises nothing, although the selection is lost.
  const Case cases[] = {
      {"check box checked", [&] { check.Value.setQuiet(0); }, [&] { check.Value = 1; }, 1},
      {"check box unchecked", [&] { check.Value.setQuiet(1); }, [&] { check.Value = 0; }, 1},
      {"check box set to what it is", [&] { check.Value.setQuiet(1); }, [&] { check.Value = 1; }, 0},
      {"option button turned on", [&] { option.Value.setQuiet(false); }, [&] { option.Value = true; }, 1},
      {"option button already on", [&] { option.Value.setQuiet(true); }, [&] { option.Value = true; }, 0},
      {"option button turned off", [&] { option.Value.setQuiet(true); }, [&] { option.Value = false; }, 0},
      {"list selection moved", [&] { list.ListIndex.setQuiet(0); }, [&] { list.ListIndex = 2; }, 1},
      {"list selection kept", [&] { list.ListIndex.setQuiet(1); }, [&] { list.ListIndex = 1; }, 0},
      {"list index past the items", [&] { list.ListIndex.setQuiet(0); }, [&] { list.ListIndex = 7; }, 0},
      {"combo box choice moved", [&] { combo.ListIndex.setQuiet(-1); }, [&] { combo.ListIndex = 0; }, 1},
      {"text box text changed", [&] { text.Text.setQuiet("a"); }, [&] { text.Text = "b"; }, 1},
      {"text box text kept", [&] { text.Text.setQuiet("a"); }, [&] { text.Text = "a"; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    // Reset after prepare, so that just the events of act are counted.
    count = 0;
    c.act();
    EXPECT_EQ(count, c.events);
  }
  // An index past the list leaves nothing selected.
  EXPECT_EQ(list.ListIndex.get(), -1);
}

// The index moves with the item. With b selected at 1, inserting in front makes it 2 and removing
// that entry makes it 1 again. Removing b itself selects no neighbour but leaves -1, and reading
// an item of the emptied list gives empty text instead of failing.
TEST_F(UiModel, ListItemsKeepTheSelectionOnTheSameItem) {
  auto& list = form.make<ListBox>(nullptr, "list");
  for (const char* item : {"a", "b", "c"}) list.AddItem(item);
  list.ListIndex = 1;
  list.AddItem("first", 0);
  EXPECT_EQ(list.SelectedText(), "b");
  list.RemoveItem(0);
  EXPECT_EQ(list.SelectedText(), "b");
  list.RemoveItem(1);  // the selected item itself
  EXPECT_EQ(list.ListIndex.get(), -1);
  list.ClearList();
  EXPECT_EQ(list.ListCount(), 0);
  EXPECT_EQ(list.List(0), "");
}

TEST_F(UiModel, AnOptionButtonTurnsOffTheOthersOfItsContainerOnly) {
  auto& frame = form.make<Frame>(nullptr, "frame");
  auto& a = form.make<OptionButton>(&frame, "opt", 0);
  auto& b = form.make<OptionButton>(&frame, "opt", 1);
  auto& elsewhere = form.make<OptionButton>(nullptr, "other");
  // Shares the frame with the option buttons, to show that a check box takes no part in their
  // group.
  auto& check = form.make<CheckBox>(&frame, "check");
  a.Value = true;
  elsewhere.Value = true;
  check.Value = 1;
  int clicksOfA = 0;
  // Set after a was turned on, so the count starts at 0 and would show an event raised when b
  // turns a off.
  a.Click = [&] { ++clicksOfA; };

  b.Value = true;
  EXPECT_FALSE(a.Value.get());
  EXPECT_EQ(clicksOfA, 0);  // turned off without an event of its own
  EXPECT_TRUE(elsewhere.Value.get());
  EXPECT_EQ(check.Value.get(), 1);

  HeadlessBackend::click(a);  // the user's click does the same
  EXPECT_TRUE(a.Value.get());
  EXPECT_FALSE(b.Value.get());
  EXPECT_EQ(clicksOfA, 1);
}

// ---- modal forms ----

TEST_F(UiModel, AModalFormRunsWhileShownAndShowReturnsOnceItIsHidden) {
  Form dialog("Dialog");
  // The handler plays the user and runs inside Show. Hiding the form there is what ends the modal
  // run, so the log has the handler's two entries before the one made after Show.
  ui->onModal = [&](Form& f) {
    log.push_back("shown " + f.name() + (f.visible() && f.modal() ? " modal" : ""));
    f.Hide();
    log.push_back("hidden");
  };
  dialog.Show(ShowMode::Modal, &form);
  log.push_back("Show returned");
  EXPECT_EQ(log, (std::vector<std::string>{"shown Dialog modal", "hidden", "Show returned"}));
  EXPECT_FALSE(dialog.visible());
  EXPECT_FALSE(dialog.modal());
  EXPECT_EQ(dialog.owner(), &form);
  EXPECT_TRUE(ui->modalLeftOpen.empty());
}

// A handler that returns without hiding the form would leave Show with nothing to wait for. The
// backend then hides the form itself and puts its name in modalLeftOpen, where a test can find it.
TEST_F(UiModel, AModalFormLeftOpenIsHiddenAndRecorded) {
  Form dialog("Dialog");
  int runs = 0;
  ui->onModal = [&](Form&) { ++runs; };
  dialog.Show(ShowMode::Modal);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(dialog.visible());
  EXPECT_EQ(ui->modalLeftOpen, std::vector<std::string>{"Dialog"});

  // A modeless show runs nothing and stays shown.
  dialog.Show();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dialog.visible());
}

// ---- message and input boxes ----

TEST_F(UiModel, AnUnscriptedMessageBoxAnswersWithItsDefaultButton) {
  struct Case {
    int flags, answer;
  };
  // DefaultButton2 means the second button of the set, whichever that is: Cancel for OKCancel, but
  // No for both YesNo and YesNoCancel. The icon flags share the same number and must not change
  // the answer.
  const Case cases[] = {
      {mb::OKOnly, mb::OK},
      {mb::OKCancel, mb::OK},
      {mb::OKCancel | mb::DefaultButton2, mb::Cancel},
      {mb::YesNo | mb::Question, mb::Yes},
      {mb::YesNo | mb::Question | mb::DefaultButton2, mb::No},
      {mb::YesNoCancel | mb::Exclamation, mb::Yes},
      {mb::YesNoCancel | mb::DefaultButton2, mb::No},
      {mb::OKOnly | mb::Critical, mb::OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(MsgBox("Sure?", c.flags), c.answer);
  }
}

TEST_F(UiModel, MessageBoxesTakeScriptedAnswersInOrderAndAreRecorded) {
  // Answers are used from the front, one for a box. The third box finds none left and falls back
  // to its default button, which is OK because its flags name an icon and no button set.
  ui->msgBoxAnswers = {mb::No, mb::Cancel};
  EXPECT_EQ(MsgBox("Stop the run?", mb::YesNo | mb::Question, std::string("Update")), mb::No);
  EXPECT_EQ(MsgBox("Line one\r\nline two", mb::YesNoCancel | mb::DefaultButton2), mb::Cancel);
  EXPECT_EQ(MsgBox("Done.", mb::Information, std::string()), mb::OK);  // the script is used up

  ASSERT_EQ(ui->boxes.size(), 3u);
  EXPECT_EQ(ui->boxes[0].prompt, "Stop the run?");
  EXPECT_EQ(ui->boxes[0].title, "Update");
  // buttons() and icon() take their own part out of the combined flags, while flags keeps the
  // whole number.
  EXPECT_EQ(ui->boxes[0].buttons(), mb::YesNo);
  EXPECT_EQ(ui->boxes[0].icon(), mb::Question);
  EXPECT_EQ(ui->boxes[1].prompt, "Line one\r\nline two");
  EXPECT_EQ(ui->boxes[1].flags, mb::YesNoCancel | mb::DefaultButton2);
  EXPECT_EQ(ui->boxes[1].title, AppTitle());  // no title: the program's
  EXPECT_EQ(ui->boxes[2].title, "");           // an empty title stays empty
  EXPECT_EQ(ui->boxes[2].icon(), mb::Information);
  EXPECT_EQ(ui->boxes[2].answer, mb::OK);
}

TEST_F(UiModel, InputBoxGivesTheAnswerAndEmptyTextOnCancel) {
  // An entry without a value stands for Cancel, which differs from an entry holding empty text.
  ui->inputAnswers = {std::string("IBM"), std::nullopt};
  EXPECT_EQ(InputBox("Symbol?", "Lookup", "MSFT"), "IBM");
  EXPECT_EQ(InputBox("Symbol?"), "");  // Cancel
  EXPECT_EQ(InputBox("Symbol?"), "");  // unscripted: Cancel as well
  ASSERT_EQ(ui->inputs.size(), 3u);
  EXPECT_EQ(ui->inputs[0].title, "Lookup");
  EXPECT_EQ(ui->inputs[0].defaultText, "MSFT");
  EXPECT_EQ(ui->inputs[1].title, AppTitle());
  // The caller just gets empty text; the record still shows that no answer was given.
  EXPECT_FALSE(ui->inputs[1].answer.has_value());
}

// ---- picture boxes ----

TEST_F(UiModel, PrintingAdvancesTheLineOrStaysOnIt) {
  auto& box = form.make<PictureBox>(nullptr, "box");
  box.PixelScale = true;
  box.Print("first");
  EXPECT_EQ(box.CurrentX, 0);
  EXPECT_EQ(box.CurrentY, box.TextHeight("first"));
  // The true keeps the position on the line: x moves on by the width of the text and y stays.
  // After a and b, x is the sum of both widths and y is still one line down, where the first Print
  // left it.
  box.Print("a", true);
  box.Print("b", true);
  EXPECT_EQ(box.CurrentX, box.TextWidth("a") + box.TextWidth("b"));
  EXPECT_EQ(box.CurrentY, box.TextHeight("a"));

  const auto& list = box.displayList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].x, box.TextWidth("a"));  // b stands after a on the same line
  EXPECT_EQ(list[2].y, list[1].y);
  EXPECT_EQ(box.printedTexts(), (std::vector<std::string>{"first", "a", "b"}));
}

// Sizes are recorded in the scale of the box. The 20 x 10 picture stays 20 x 10 in the pixel box,
// but is multiplied by TwipsPerPixel in the other, whose scale is left as it was made. An explicit
// width and height replace the picture's own.
TEST_F(UiModel, PaintedPicturesHaveTheirSizeInTheBoxScale) {
  auto& pixels = form.make<PictureBox>(nullptr, "pixels");
  auto& twips = form.make<PictureBox>(nullptr, "twips");
  pixels.PixelScale = true;
  Picture bar{"bar.png", 20, 10};
  pixels.PaintPicture(bar, 5, 6);
  pixels.PaintPicture(bar, 0, 0, 200, 8);  // stretched
  pixels.PaintPicture(Picture{}, 0, 0);     // nothing to paint
  twips.PaintPicture(bar, 0, 0);

  // Three calls but two items, because the empty picture leaves no entry in the list.
  ASSERT_EQ(pixels.displayList().size(), 2u);
  const DrawItem& natural = pixels.displayList()[0];
  EXPECT_EQ(natural.type, DrawItem::Type::Picture);
  EXPECT_EQ(natural.x, 5);
  EXPECT_EQ(natural.y, 6);
  EXPECT_EQ(natural.w, 20);
  EXPECT_EQ(natural.h, 10);
  EXPECT_EQ(pixels.displayList()[1].w, 200);
  EXPECT_EQ(pixels.displayList()[1].h, 8);
  ASSERT_EQ(twips.displayList().size(), 1u);
  EXPECT_EQ(twips.displayList()[0].w, 20 * TwipsPerPixel);
  EXPECT_EQ(twips.displayList()[0].h, 10 * TwipsPerPixel);
  EXPECT_TRUE(pixels.printedTexts().empty());
}

TEST_F(UiModel, ClsEmptiesTheBoxAndStartsAtTheTopLeft) {
  auto& box = form.make<PictureBox>(nullptr, "box");
  box.PaintPicture(Picture{"bar.png", 4, 4}, 0, 0);
  box.DrawLine(0, 0, 50, 60);
  box.Print("text");
  box.Cls();
  EXPECT_TRUE(box.displayList().empty());
  EXPECT_EQ(box.CurrentX, 0);
  EXPECT_EQ(box.CurrentY, 0);
  box.Print("again");
  // The front item is the new text, so neither the old items nor the old line position lived on.
  EXPECT_EQ(box.displayList().front().y, 0);
}

// ---- control arrays ----

TEST_F(UiModel, ControlArraysAllowGaps) {
  Array<Label> labels;
  EXPECT_EQ(labels.UBound(), -1);
  auto& zero = form.make<Label>(nullptr, "lbl", 0);
  auto& ten = form.make<Label>(nullptr, "lbl", 10);
  labels.set(0, &zero);
  labels.set(10, &ten);
  // Count gives the controls that are there and UBound the highest index, so the two say different
  // things once there are gaps. A loop from LBound to UBound has to expect missing entries.
  EXPECT_EQ(labels.Count(), 2);
  EXPECT_EQ(labels.LBound(), 0);
  EXPECT_EQ(labels.UBound(), 10);
  EXPECT_EQ(&labels(10), &ten);
  // find answers a gap with nullptr, while calling the array with the same index throws. Use find
  // where an index may be unset.
  EXPECT_EQ(labels.find(5), nullptr);
  EXPECT_THROW(labels(5), std::out_of_range);
  EXPECT_EQ(form.findControl("lbl", 10), &ten);
  EXPECT_EQ(form.findControl("lbl", 5), nullptr);
}

// ---- popup menus ----

TEST_F(UiModel, APopupMenuShowsItsVisibleEntriesAndRunsTheChosenOneBeforeReturning) {
  Menu& m = form.menu("mnuPop", "Pop");
  m.Visible = false;  // a hidden top-level menu still pops up
  m.Click = note("opening");
  Menu& open = m.add("open", "&Open");
  open.Click = note("open");
  m.add("hidden", "Hidden").Visible = false;
  m.add("sep", "-");
  Menu& checked = m.add("checked", "Checked");
  checked.Checked = true;
  Menu& off = m.add("off", "Off");
  off.Enabled = false;
  off.Click = note("off");

  // Stands in for the user: the entry returned is the one chosen. The menu's own Click has run by
  // the time the entry's handler does, and both have finished when PopupMenu returns.
  ui->onPopup = [&](Menu&) -> Menu* { return &open; };
  form.PopupMenu(m, 300, 450);
  log.push_back("returned");
  EXPECT_EQ(log, (std::vector<std::string>{"opening", "open", "returned"}));
  ASSERT_EQ(ui->popups.size(), 1u);
  EXPECT_EQ(ui->popups[0].menu, "mnuPop");
  EXPECT_EQ(ui->popups[0].x, 300);
  EXPECT_EQ(ui->popups[0].y, 450);
  // The hidden entry is left out, while the separator and the disabled entry stay. The list of
  // check marks runs in step with this one, so its third value belongs to Checked.
  EXPECT_EQ(ui->popups[0].captions, (std::vector<std::string>{"&Open", "-", "Checked", "Off"}));
  EXPECT_EQ(ui->popups[0].checked, (std::vector<bool>{false, false, true, false}));

  log.clear();
  // Even when the backend hands back a disabled entry, its Click must not run; the menu's own
  // Click still does.
  ui->onPopup = [&](Menu&) -> Menu* { return &off; };
  form.PopupMenu(m, 0, 0);
  EXPECT_EQ(log, std::vector<std::string>{"opening"});  // a disabled entry does nothing

  log.clear();
  ui->onPopup = nullptr;  // closed without a choice
  form.PopupMenu(m, 0, 0);
  EXPECT_EQ(log, std::vector<std::string>{"opening"});
}

// ---- timers ----

TEST_F(UiModel, TimersFireInTheOrderTheyAreDue) {
  auto& fast = form.make<Timer>(nullptr, "fast");
  auto& slow = form.make<Timer>(nullptr, "slow");
  // now() is the headless clock, which moves when a test calls advance. Inside a handler it shows
  // the time the tick was due, not the time the advance is heading for.
  fast.OnTimer = [&] { log.push_back("fast " + std::to_string(ui->now())); };
  slow.OnTimer = [&] { log.push_back("slow " + std::to_string(ui->now())); };
  fast.Interval = 100;
  slow.Interval = 250;
  ui->advance(99);
  EXPECT_TRUE(log.empty());
  // Takes the clock from 99 to 450. The fast timer is due at 100, 200, 300 and 400 and the slow
  // one at 250, so the ticks of the two must be merged by time and not run timer by timer.
  ui->advance(351);
  EXPECT_EQ(log, (std::vector<std::string>{"fast 100", "fast 200", "slow 250", "fast 300", "fast 400"}));
}

TEST_F(UiModel, TimersStopAndStartAgainWithTheirInterval) {
  auto& t = form.make<Timer>(nullptr, "timer");
  int ticks = 0;
  t.OnTimer = [&] { ++ticks; };
  t.Interval = 100;
  ui->advance(250);
  EXPECT_EQ(ticks, 2);

  t.Enabled = false;
  // The clock goes from 250 to 750 with the timer off, and the missed ticks are not made up later.
  // Enabled again at 750, it is next due at 850, which is why 99 brings nothing and 1 more brings
  // the tick.
  ui->advance(500);
  EXPECT_EQ(ticks, 2);
  t.Enabled = true;  // counts from now, not from the old ticks
  ui->advance(99);
  EXPECT_EQ(ticks, 2);
  ui->advance(1);
  EXPECT_EQ(ticks, 3);

  t.Interval = 0;
  ui->advance(1000);
  EXPECT_EQ(ticks, 3);

  // A handler that stops its own timer gets no further tick.
  t.OnTimer = [&] {
    ++ticks;
    // Stops the timer in the middle of an advance. With the interval of 50 set below, 1000 would
    // otherwise bring 20 ticks instead of one.
    t.Interval = 0;
  };
  t.Interval = 50;
  ui->advance(1000);
  EXPECT_EQ(ticks, 4);
}

// ---- DoEvents ----

TEST_F(UiModel, DoEventsRunsTheWorkQueuedBeforeIt) {
  // Work queued by work that is already running waits for the next DoEvents. Without that limit, a
  // handler that posts itself again would keep a single call from returning.
  ui->post([&] {
    log.push_back("first");
    ui->post(note("queued by first"));
  });
  ui->post(note("second"));
  DoEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  DoEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "queued by first"}));
  DoEvents();
  // With nothing queued the call changes nothing, yet it is still counted below.
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(ui->doEventsCalls, 3);
}

// ---- form instances ----

int gLoads = 0, gUnloads = 0, gMade = 0;

class CountedForm : public Form {
 public:
  // Instance makes the form itself, so the test can't hand in counters and the events are counted
  // in globals, which a test using them resets first. The serial starts at 1 and tells a new
  // object from an old one, even at the same address.
  CountedForm() : Form("CountedForm"), serial(++gMade) {
    OnLoad = [] { ++gLoads; };
    OnUnload = [](int&) { ++gUnloads; };
    OnQueryUnload = [this](int& cancel) { cancel = keepOpen ? 1 : 0; };
  }
  int serial;
  bool keepOpen = false;
};

TEST_F(UiModel, AnInstanceIsLoadedOnceAndAnUnloadedOneIsMadeAnew) {
  gLoads = gUnloads = gMade = 0;
  CountedForm& first = Instance<CountedForm>();
  EXPECT_EQ(&Instance<CountedForm>(), &first);
  first.Show();
  // Instance has already loaded the form, so neither Show nor this call may raise OnLoad a second
  // time.
  first.Load();
  EXPECT_EQ(gMade, 1);
  EXPECT_EQ(gLoads, 1);
  EXPECT_TRUE(IsLoaded<CountedForm>());

  first.keepOpen = true;  // its QueryUnload says no
  // The query comes first, and a cancel other than 0 stops the unloading there: OnUnload does not
  // run, and the form stays shown and registered.
  first.Unload();
  EXPECT_EQ(gUnloads, 0);
  EXPECT_EQ(Existing<CountedForm>(), &first);
  EXPECT_TRUE(first.visible());

  first.keepOpen = false;
  first.Unload();
  EXPECT_EQ(gUnloads, 1);
  // The form is still read here after its Unload, so unloading must not destroy the object on the
  // spot.
  EXPECT_FALSE(first.visible());
  EXPECT_FALSE(IsLoaded<CountedForm>());
  EXPECT_EQ(Existing<CountedForm>(), nullptr);

  CountedForm& second = Instance<CountedForm>();
  EXPECT_EQ(second.serial, 2);
  EXPECT_EQ(gLoads, 2);
}

class KeptForm : public CountedForm {
 public:
  // Makes Unload keep the object with its fields. Loading still starts over, so OnLoad runs again
  // for the same object.
  KeptForm() { KeptWhenUnloaded = true; }
  std::string kept;
};

TEST_F(UiModel, AKeptFormIsLoadedAgainAfterItsUnloadingAndKeepsItsValues) {
  gLoads = gUnloads = gMade = 0;
  KeptForm& f = Instance<KeptForm>();
  f.kept = "value";
  f.Show();
  f.Unload();
  EXPECT_EQ(gUnloads, 1);
  EXPECT_FALSE(f.visible());
  EXPECT_FALSE(IsLoaded<KeptForm>());

  KeptForm& again = Instance<KeptForm>();
  EXPECT_EQ(&again, &f);
  EXPECT_EQ(gMade, 1);
  EXPECT_EQ(gLoads, 2);
  EXPECT_EQ(again.kept, "value");
  again.Show();
  EXPECT_TRUE(again.visible());
  // Shown again directly, it loads again too.
  again.Unload();
  again.Show();
  // One load each for the first Instance, the second Instance and the Show after the last Unload,
  // all on the one object made.
  EXPECT_EQ(gLoads, 3);
  EXPECT_TRUE(IsLoaded<KeptForm>());
}

TEST_F(UiModel, TheCloseBoxUnloadsOnlyAFormThatHasOne) {
  gLoads = gUnloads = gMade = 0;
  for (bool box : {false, true}) {
    CountedForm& f = Instance<CountedForm>();
    f.ControlBox = box;
    f.Show();
    // In the first round the form has no control box and this must do nothing; in the second it
    // unloads the form. The explicit Unload of the first round makes up the total of two.
    f.CloseBox();
    EXPECT_EQ(IsLoaded<CountedForm>(), !box) << box;
    EXPECT_EQ(f.visible(), !box) << box;
    if (!box) f.Unload();  // its own buttons still close it
    // Comes after the last use of f in the round, because the reference must not be relied on once
    // unloaded forms are collected.
    forms::collect();
  }
  EXPECT_EQ(gUnloads, 2);
}

TEST_F(UiModel, BringingAFormToTheFrontDeactivatesTheOneBefore) {
  Form other{"Other"};
  form.OnActivate = note("form activated");
  form.OnDeactivate = note("form deactivated");
  other.OnActivate = note("other activated");
  other.OnDeactivate = note("other deactivated");
  form.Show();
  other.Show();

  // With no form in front before, this raises a single Activate. Later moves raise the old form's
  // Deactivate before the new form's Activate.
  HeadlessBackend::activate(form);
  HeadlessBackend::activate(form);  // already in front: nothing
  HeadlessBackend::activate(other);
  HeadlessBackend::activate(form);
  EXPECT_EQ(log, (std::vector<std::string>{"form activated", "form deactivated", "other activated",
                                           "other deactivated", "form activated"}));
  // A form hidden and shown again is activated again when it comes to the front.
  HeadlessBackend::activate(other);
  log.clear();
  // Hiding the form in front raises no Deactivate, but it does end its being active. Otherwise the
  // activate call below would take it as already in front and log nothing.
  other.Hide();
  other.Show();
  HeadlessBackend::activate(other);
  EXPECT_EQ(log, (std::vector<std::string>{"other activated"}));
  EXPECT_EQ(forms::active(), &other);
}

TEST_F(UiModel, AnUnloadedFormIsDeactivatedNoMore) {
  gLoads = gUnloads = gMade = 0;
  CountedForm& f = Instance<CountedForm>();
  int deactivations = 0;
  f.OnDeactivate = [&] { ++deactivations; };
  f.Show();
  HeadlessBackend::activate(f);
  // The form is unloaded while it is the active one. Its place as active must be cleared with it,
  // or the next activation would send Deactivate to a form that has been collected.
  f.Unload();
  forms::collect();
  EXPECT_EQ(forms::active(), nullptr);
  form.OnActivate = note("form activated");
  HeadlessBackend::activate(form);
  EXPECT_EQ(deactivations, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"form activated"}));
}

// ---- focus ----

TEST_F(UiModel, MovingTheFocusRaisesLostFocusThenGotFocus) {
  auto& a = form.make<TextBox>(nullptr, "a");
  auto& b = form.make<TextBox>(nullptr, "b");
  a.GotFocus = note("a got");
  a.LostFocus = note("a lost");
  b.GotFocus = note("b got");
  b.LostFocus = note("b lost");

  a.SetFocus();
  a.SetFocus();  // already there: nothing
  b.SetFocus();
  // The old control hears of its loss before the new one hears of its gain, and the repeated
  // SetFocus adds nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"a got", "a lost", "b got"}));
  EXPECT_TRUE(b.HasFocus());
  EXPECT_FALSE(a.HasFocus());
  EXPECT_EQ(form.activeControl(), &b);

  // The focus leaves b without going to another control, so LostFocus is raised and the form is
  // left with no active control.
  HeadlessBackend::leave(b);
  EXPECT_EQ(log.back(), "b lost");
  EXPECT_EQ(form.activeControl(), nullptr);
}

// A LostFocus that gives the focus back (a check that refuses what was typed) keeps it where
// it was: the control the focus was on its way to neither gets nor loses it.
TEST_F(UiModel, ALostFocusThatTakesTheFocusBackLeavesTheNextControlAlone) {
  auto& a = form.make<TextBox>(nullptr, "a");
  auto& b = form.make<TextBox>(nullptr, "b");
  // Given before the handlers are set, so this first move leaves no entry in log.
  a.SetFocus();
  a.GotFocus = note("a got");
  a.LostFocus = [&] {
    log.push_back("a lost");
    // Runs while the move to b is still under way. The outer SetFocus has to notice on return that
    // the focus was claimed again and give up, or b would be told it got a focus that a holds.
    a.SetFocus();
  };
  b.GotFocus = note("b got");
  b.LostFocus = note("b lost");

  b.SetFocus();
  EXPECT_EQ(log, (std::vector<std::string>{"a lost", "a got"}));
  EXPECT_EQ(form.activeControl(), &a);

  log.clear();
  // Replaces the handler that takes the focus back, so that nothing left over from the refused
  // move can be blamed if b doesn't get it now.
  a.LostFocus = note("a lost");
  b.SetFocus();  // the next move goes through as usual
  EXPECT_EQ(log, (std::vector<std::string>{"a lost", "b got"}));
}

}  // namespace
