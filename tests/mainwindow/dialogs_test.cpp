// The stock properties dialog (quote fields, arrow picture, target prices, one window per
// use), the stock popup's entries, and the analyst firms list.
#include <filesystem>

#include "ProgramFixture.h"
#include "ScopedLocale.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Form3.h"
#include "mainwindow/Properties.h"
#include "settings/Options.h"

namespace fs = std::filesystem;

namespace {

// A full quote record: name, 18 values, time, and a field past the end.
const std::string FullRecord =
    "Acme Corp;45 3/8;-1 1/4;-2.7%;1,234,567;46 1/2;44 1/8;45 1/4;45 1/2;300;46;46 5/8;"
    "60 1/4;30;1.23;36.9;0.50;NYSE;Computer Software & Services;10:32AM;ignored;";

// Reads lblData(0) to lblData(17), the 18 values that follow the name in a record. The name and
// the time have labels of their own and are checked apart from these.
std::vector<std::string> Values(const Properties& p) {
  std::vector<std::string> v;
  for (int i = 0; i <= 17; ++i) v.push_back(p.lblData(i).Caption);
  return v;
}

// The first values given, then "-" up to the 18th.
std::vector<std::string> Dashed(std::vector<std::string> first) {
  // Pads as well as cuts: {"45", "-1"} becomes those two and 16 dashes, while a list longer than
  // 18 would lose its end.
  first.resize(18, "-");
  return first;
}

// Closed dialogs are passed over by loaded(), so the size is the number open now. The tests take
// back() as the dialog opened last, which relies on the order of ui::forms::all().
std::vector<Properties*> OpenDialogs() {
  std::vector<Properties*> v;
  for (ui::Form* f : ui::forms::all())
    if (auto* p = dynamic_cast<Properties*>(f); p && p->loaded()) v.push_back(p);
  return v;
}

}  // namespace

class Dialogs : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // ArrowByThePercentChange looks for these two file names in pic1, so both are put into the
    // folder before a dialog opens.
    for (const char* p : {"up.kep", "dn.kep"}) fs::copy_file(fs::path(PELLANDOR_BIN_DIR) / p, fs::path(folder) / p);
  }
  Form1& window() { return ui::Instance<Form1>(); }
  // The dialog of a row's double click.
  Properties& openRow(Form1& w, int k, const std::string& caption) {
    // Only the double click itself is sent to the row, so the caption and the selected index are
    // set by hand first.
    w.StockCaption = caption;
    CurrentStockIndex = k;
    ui::HeadlessBackend::dblClick(w.img(k));
    auto open = OpenDialogs();
    EXPECT_FALSE(open.empty());
    return *open.back();
  }
  std::string arrowOf(const Properties& p) { return fs::path(p.pic1.PictureProp->path).filename().string(); }
  std::optional<std::string> slotValue(int set, int slot, const char* name) {
    return GetRegValue(HKEY_CURRENT_USER, SlotKeyPath(SetKeyName(set), slot), name);
  }
};

// With Fractions on, prices turn into two decimals, halves rounded away from zero: 44 1/8 is
// 44.125 and shows as 44.13. The value at index 11, "60 1/4", stays as stored even then. A field
// counts only when a ";" closes it, so "Acme;45;-1" yields 45 and loses the -1.
TEST_F(Dialogs, QuoteFieldsByTheDisplayOptions) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string data, fractions, volume;
    V values;
    // Expected in lblTime; a record that ends before its time field leaves "------" there.
    std::string time;
  } cases[] = {
      {"as stored",
       FullRecord,
       "",
       "",
       {"45 3/8", "-1 1/4", "-2.7%", "1,234,567", "46 1/2", "44 1/8", "45 1/4", "45 1/2", "300", "46", "46 5/8",
        "60 1/4", "30", "1.23", "36.9", "0.50", "NYSE", "Computer Software & Services"},
       "10:32AM"},
      {"fractions and volume in hundreds",
       FullRecord,
       "1",
       "1",
       {"45.38", "-1.25", "-2.7%", "12,346", "46.50", "44.13", "45.25", "45.50", "300", "46", "46.63", "60 1/4", "30",
        "1.23", "36.9", "0.50", "NYSE", "Computer Software & Services"},
       "10:32AM"},
      {"short record", "Acme;45;-1;", "", "", Dashed({"45", "-1"}), "------"},
      {"no record", "", "1", "1", Dashed({}), "------"},
      {"text after the last field", "Acme;45;-1", "", "", Dashed({"45"}), "------"},
  };
  Form1& w = window();
  for (const auto& c : cases) {
    putProduct("Fractions", c.fractions);
    putProduct("Volume", c.volume);
    putSlot(1, 4, "Data", c.data);
    Properties& p = openRow(w, 4, "Acme Corp");
    EXPECT_EQ(Values(p), c.values) << c.what;
    EXPECT_EQ(p.lblTime.Caption.get(), c.time) << c.what;
    // Cancel unloads the dialog, so the next pass opens one that reads the values stored for that
    // pass.
    p.cmdCancel.Press();
  }
}

TEST_F(Dialogs, VolumeInHundreds) {
  struct Case {
    const char* text;
    std::optional<std::string> shown;
  } cases[] = {
      {"1,234,567", "12,346"}, {"1234567", "12,346"}, {"150", "2"},       {"49", ""},
      {"50", "1"},             {"0", ""},             {"-123,456,789", "-1,234,568"},
      {"n/a", std::nullopt},   {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(VolumeInHundreds(c.text), c.shown) << c.text;

  // In the dialog a volume that is not a number keeps its "-".
  putProduct("Volume", "1");
  // The name is not counted among the values, so "n/a" is the value at index 3, the volume.
  putSlot(1, 0, "Data", "Acme;45;+1;+2%;n/a;");
  Properties& p = openRow(window(), 0, "Acme");
  EXPECT_EQ(p.lblData(3).Caption.get(), "-");
}

// Only the +2.7% record gets the up arrow. An unchanged 0% and an empty record both show the down
// arrow.
TEST_F(Dialogs, ArrowByThePercentChange) {
  struct Case {
    std::string data;
    const char* arrow;
  } cases[] = {{"Acme;45;1;+2.7%;", "up.kep"}, {"Acme;45;-1;-2.7%;", "dn.kep"}, {"", "dn.kep"}, {"Acme;45;0;0%;", "dn.kep"}};
  Form1& w = window();
  for (const auto& c : cases) {
    putSlot(1, 1, "Data", c.data);
    Properties& p = openRow(w, 1, "Acme");
    EXPECT_EQ(arrowOf(p), c.arrow) << c.data;
    p.cmdCancel.Press();
  }
}

TEST_F(Dialogs, TitleAndANewWindowPerUse) {
  Form1& w = window();
  putSlot(1, 2, "Symbol", "ACM");
  putSlot(1, 2, "Name", "Acme Corp");
  w.Move(3000, 1500);  // the dialog stands over the main window, wherever that is
  Properties& first = openRow(w, 2, "Acme Corp");
  EXPECT_EQ(first.Caption(), "Acme Corp");
  EXPECT_EQ(first.lblName.Caption.get(), "Acme Corp");
  // Not being modal lets several dialogs stand open side by side, as the second one below does.
  EXPECT_FALSE(first.modal());
  EXPECT_EQ(first.owner(), &w);
  // The dialog is centred on the inside width of the main window. With an inside width of 9000 and
  // a dialog 5000 wide, Left would be 3000 + 4500 - 2500 = 5000. The top keeps a fixed distance of
  // 700 instead.
  EXPECT_EQ(first.Left, 3000 + w.ScaleWidth() / 2 - first.Width / 2);
  EXPECT_EQ(first.Top, 1500 + 700);
  Properties& second = openRow(w, 2, "Acme Corp");
  EXPECT_NE(&first, &second);
  EXPECT_EQ(OpenDialogs().size(), 2u);

  // The stock popup's entry opens the dialog of the selected row, named by its symbol when
  // the name is shorter than two characters.
  putSlot(1, 6, "Symbol", "XY");
  putSlot(1, 6, "Name", "X");
  putSlot(1, 6, "Data", "X;12;");
  CurrentStockIndex = 6;
  // The caption differs from what slot 6 stores, so a title taken from it instead of from the slot
  // would be noticed.
  w.StockCaption = "pointed at elsewhere";
  w.mnuStockPop(5).Choose();
  // Fatal on purpose: the next line dereferences back().
  ASSERT_EQ(OpenDialogs().size(), 3u);
  Properties& fromMenu = *OpenDialogs().back();
  EXPECT_EQ(fromMenu.Caption(), "XY");
  EXPECT_EQ(fromMenu.lblData(0).Caption.get(), "12");
  EXPECT_EQ(fromMenu.Slot, 6);
}

TEST_F(Dialogs, TargetPrices) {
  struct Case {
    const char* what;
    std::string low, high;  // typed into the boxes
    bool ok;
    // What the slot holds after the button: an empty box leaves the former value, other text is
    // stored without a check, blanks included. A comma turns into a point only where the locale
    // uses it as decimal sign and the text is one number, so "1,2,3" stays as typed under fr_FR.
    std::optional<std::string> storedLow, storedHigh;
    const char* locale = "C.UTF-8";
  } cases[] = {
      {"both typed", "40", "60", true, "40", "60"},
      {"both emptied", "", "", true, "10", "20"},
      {"only high", "", "25 1/2", true, "10", "25 1/2"},
      {"stored as typed", "abc", " 7", true, "abc", " 7"},
      {"cancelled", "40", "60", false, "10", "20"},
      {"a comma in C is no decimal sign", "70,5", "80.5", true, "70,5", "80.5"},
      {"a German decimal comma, kept with a point", "70,5", "80.5", true, "70.5", "80.5", "de_DE.UTF-8"},
      {"a French decimal comma, kept with a point", "70,5", "1,2,3", true, "70.5", "1,2,3", "fr_FR.UTF-8"},
  };
  Form1& w = window();
  for (const auto& c : cases) {
    ASSERT_TRUE(ScopedLocale::installed(c.locale)) << c.locale << " is missing: run tools/install-deps.sh";
    // Lives to the end of the pass, so opening the dialog, typing and pressing OK all happen under
    // the same locale.
    ScopedLocale user(c.locale);
    // Written anew in each pass, since an OK in the pass before has replaced them.
    putSlot(1, 3, "Low", "10");
    putSlot(1, 3, "High", "20");
    Properties& p = openRow(w, 3, "Acme");
    EXPECT_EQ(p.txtTarget(0).Text.get(), "10") << c.what;
    EXPECT_EQ(p.txtTarget(1).Text.get(), "20") << c.what;
    ui::HeadlessBackend::type(p.txtTarget(0), c.low);
    ui::HeadlessBackend::type(p.txtTarget(1), c.high);
    (c.ok ? p.cmdOK : p.cmdCancel).Press();
    EXPECT_FALSE(p.loaded()) << c.what;
    EXPECT_EQ(slotValue(1, 3, "Low"), c.storedLow) << c.what;
    EXPECT_EQ(slotValue(1, 3, "High"), c.storedHigh) << c.what;
  }
}

TEST_F(Dialogs, TargetPricesStayWithTheSlotTheDialogShows) {
  Form1& w = window();
  putSlot(1, 3, "Low", "10");
  putSlot(1, 5, "Low", "90");
  Properties& p = openRow(w, 3, "Acme");
  // Another row is clicked while the dialog is open; the dialog is activated again.
  CurrentStockIndex = 5;
  // Raised by hand to stand for the user's return to the dialog. Filling the boxes again from
  // CurrentStockIndex would bring up slot 5's 90 here, and OK would then write to the wrong stock.
  ui::Raise(p.OnActivate);
  EXPECT_EQ(p.txtTarget(0).Text.get(), "10");
  ui::HeadlessBackend::type(p.txtTarget(0), "11");
  p.cmdOK.Press();
  EXPECT_EQ(slotValue(1, 3, "Low"), "11");
  EXPECT_EQ(slotValue(1, 5, "Low"), "90");
}

TEST_F(Dialogs, ASlotThatDoesNotExistReceivesNothing) {
  Form1& w = window();
  Properties& p = openRow(w, 8, "");
  ui::HeadlessBackend::type(p.txtTarget(0), "40");
  p.cmdOK.Press();
  // The key itself is checked, not a value in it: storing the typed 40 would have created the key.
  EXPECT_FALSE(CurrentSettingsStore()->keyExists(SlotKeyPath("Set1", 8)));
}

TEST_F(Dialogs, HelpTopic) {
  Properties& p = openRow(window(), 0, "Acme");
  p.cmdHelp.Press();
  // The whole list is compared, so one press asking for two topics would fail too.
  EXPECT_EQ(help.contexts, (std::vector<int>{86}));
}

TEST_F(Dialogs, UpdateSelectedRunsForTheSelectedStockOnly) {
  dialup.connected = {"eth0"};  // on line
  Form1& w = window();
  // CurrentSymbol is absent from the list, so a run over {"CCC"} can only come from the selection.
  // The repeated AAA shows that the list is put back as it was, order and duplicates included.
  AllSymbols = {"AAA", "BBB", "AAA"};
  CurrentSymbol = "CCC";
  auto& o = ui::Instance<Options>();
  // With a single task ticked, the runner is called once and seen gets one entry.
  for (int i = 0; i <= 23; ++i) o.chkUpdate(i).Value = i == 2 ? 1 : 0;
  std::vector<std::vector<std::string>> seen;
  // Takes the place of the real task and copies AllSymbols during the run, as the list is restored
  // before Choose returns.
  w.TaskRunner = [&](Form1&, int) { seen.push_back(AllSymbols); };
  w.mnuStockPop(3).Choose();
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"CCC"}}));
  EXPECT_EQ(AllSymbols, (std::vector<std::string>{"AAA", "BBB", "AAA"}));
  // The two entries without an action.
  EXPECT_FALSE(w.mnuStockPop(0).Enabled);
  EXPECT_FALSE(w.mnuStockPop(1).Enabled);
}

TEST_F(Dialogs, AnalystList) {
  Form1& w = window();
  w.SHelp(1).Choose();
  Form3& list = ui::Instance<Form3>();
  EXPECT_EQ(list.Caption(), "Analyst");
  EXPECT_FALSE(list.modal());
  EXPECT_EQ(list.Label1.Caption.get(), "Analyst Firms Making Recommendations ");
  // A copy, since it is compared with the box again after the window was unloaded.
  const std::string text = list.Text1.Text;
  std::vector<std::string> lines;
  // The part after the last "\r\n" counts as a line too, so 23 lines mean 22 line ends; one more
  // at the end of the text would add an empty 24th.
  for (size_t start = 0;;) {
    size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines.front(), "A. G. EDWARDS & SONS, INC.");
  EXPECT_EQ(lines[2], "BEAR, STEARNS & CO. ");
  EXPECT_EQ(lines.back(), "SALOMON SMITH BARNEY INC");
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // no bare line feeds
  // Longer than the box: it scrolls by its vertical bar.
  EXPECT_TRUE(list.Text1.MultiLine);
  EXPECT_EQ(list.Text1.ScrollBars.get(), 2);

  // What the user types there is gone once the window was closed.
  ui::HeadlessBackend::type(list.Text1, "scribble");
  list.Unload();
  // Opens the list by another menu entry than the first time, so both ways in are covered.
  w.mFile(4).Choose();
  EXPECT_EQ(ui::Instance<Form3>().Text1.Text.get(), text);
}
