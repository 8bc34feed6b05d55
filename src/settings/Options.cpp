// The options dialog's controls, its load from the settings, the values it stores at once, and
// OK and Cancel.
#include "settings/Options.h"

#include "mainwindow/Form1.h"
#include "platform/sys/System.h"
#include "settings/Globals.h"
#include "settings/NumberText.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"
#include "update/CacheFiles.h"

using namespace ui;

// A row's index is what cobStyle_Click stores as "PicBar" and what Form_Load uses to choose the
// entry again. Moving a row, or inserting one before the end, would give users with a stored index
// another style.
const BarStyle BarStyleTable[BarStyleCount] = {
    {"Blue Neon", "NeonBlue", "NeonBlueB"},
    {"Green Neon", "NeonGreen", "NeonGreenB"},
    {"Red Neon", "NeonRed", "NeonRedB"},
    {"Gold Metal", "GoldMetal", "GoldMetalB"},
    {"Green Metal", "GreenMetal", "GreenMetalB"},
    {"Blue Glass", "GlassBlue", "GlassBlueB"},
    {"Green Glass", "GlassGreen", "GlassGreenB"},
    {"Red Glass", "GlassRed", "GlassRedB"},
    {"Blue Plastic", "PlasticBlue", "PlasticBlueB"},
    {"Red Plastic", "PlasticGreen", "PlasticBlueB"},  // the marker of "Blue Plastic"
    {"Violet Plastic", "PlasticViolet", "PlasticVioletB"},
};

// The index ties a caption to its box, to the box's place in the three columns (0 to 8, 9 to 17,
// 18 to 23) and, up to 21, to its stored "Update" value. Reordering the captions alone would put
// them on the wrong tasks.
const char* const TaskBoxCaptions[TaskBoxCount] = {
    "Update Charts ",
    "Update Current Stock Prices",
    "Update News",
    "Update Annual Balance Sheet",
    "Update Annual Incomes Statement",
    "Earnings Estimates and Recommendations",
    "Update Quarterly Reports ",
    "Insider Trades ",
    "Update Call/Put Options",
    "Top 25  Earnings Surprises",
    "Percentage Winners",
    "Percentage Losers ",
    "Largest % Gain In Price *",
    "Largest % Loss In Price *",
    "Largest % Gain In Volume *",
    "Largest % /Loss In Volume *",
    "52-Week Price Highs *",
    "52-Week Price Lows *",
    "Most Active Stocks *",
    "Largest Money Movers *",
    "Upgrades / Downgrades",
    "Broad Market Overviews *",
    "Most Recent Corporate Earnings *",
    "Largest Short Interest *",
};

namespace {

constexpr int FirstDisabledBox = 21;
// The three columns of task boxes in the "Update Options" frame.
constexpr int LeftColumn = 120, MiddleColumn = 3270, RightColumn = 5790, ColumnsEnd = 8550;
constexpr int BoxesCounted = 23;  // the task check counts boxes 0..22

std::string Stored(std::string_view name) { return GetRegText(HKEY_CURRENT_USER, ProductKey, name); }
// For callers that tell a missing value from an empty one: CheckFromStored checks the box for a
// missing value but leaves it alone for an empty text.
std::optional<std::string> StoredValue(std::string_view name) {
  return GetRegValue(HKEY_CURRENT_USER, ProductKey, name);
}
// Calls from the click handlers are not held back until OK, so Cancel does not undo them. Only
// cmd_OK_Click groups its calls in a RegBatch.
void Store(std::string_view name, std::string_view value) {
  SetRegValue(HKEY_CURRENT_USER, ProductKey, name, value);
}

// A check box from a stored "0"/"1": a missing value checks it; a number sets it (1 checked,
// 0 unchecked); any other text or number leaves the box as it is.
void CheckFromStored(CheckBox& box, const std::optional<std::string>& stored) {
  if (!stored) {
    box.Value = 1;
    return;
  }
  auto n = WholeNumberText(*stored);
  if (n && (*n == 0 || *n == 1)) box.Value = *n;
}

// A delay box holds a number from 0 to `most`; else the message and the box's default.
void CheckDelay(TextBox& box, double most, const char* message, const char* reset) {
  // Both bounds are allowed, and so are fractions: with a limit of 20, "0", "2.5" and "20" pass,
  // while "20.5", "-1" and an empty box bring the message and the default.
  auto v = TypedNumberText(box.Text.get());
  if (v && *v >= 0 && *v <= most) return;
  MsgBox(message, mb::OKOnly | mb::Exclamation, std::string("Wrong Value"));
  box.Text = reset;
}

}  // namespace

// The control members are references, bound in the order the header declares them. A frame must
// therefore be declared before the controls created inside it, as Frame1 is before lblStocksData.
// The control arrays start empty and are filled in the body.
Options::Options()
    : Form("Options"),
      Frame1(make<Frame>(this, "Frame1")),
      lblStocksData(make<Label>(&Frame1, "lblStocksData")),
      lblDaily(make<Label>(&Frame1, "lblDaily")),
      FrameExchange(make<Frame>(&Frame1, "FrameExchange")),
      Frame2(make<Frame>(this, "Frame2")),
      chkPrompt(make<CheckBox>(&Frame2, "chkPrompt")),
      cmdEmpty(make<CommandButton>(&Frame2, "cmdEmpty")),
      lblSplash(make<Label>(&Frame2, "lblSplash")),
      Text1(make<TextBox>(&Frame2, "Text1")),
      lblSaver(make<Label>(&Frame2, "lblSaver")),
      Text2(make<TextBox>(&Frame2, "Text2")),
      lblStyle(make<Label>(&Frame2, "lblStyle")),
      cobStyle(make<ComboBox>(&Frame2, "cobStyle")),
      cmd_OK(make<CommandButton>(this, "cmd_OK")),
      cmd_cancel(make<CommandButton>(this, "cmd_cancel")),
      cmdHelp(make<CommandButton>(this, "cmdHelp")) {
  SetCaption("");
  BorderStyle = 3;
  ControlBox = false;
  MinButton = false;
  MaxButton = false;
  ShowInTaskbar = false;
  StartUpPosition = 1;
  Width = 8850;
  Height = 6465;

  // ---- "Update Options": three columns of task boxes ----
  Frame1.Caption = "Update Options";
  Frame1.Move(120, 60, 8610, 3540);
  lblStocksData.Caption = "Stocks Data";
  lblStocksData.SetFontUnderline(true);
  lblStocksData.Move(LeftColumn, 240, MiddleColumn - 30 - LeftColumn, 225);
  lblDaily.Caption = "Daily Consultation";
  lblDaily.SetFontUnderline(true);
  lblDaily.Alignment = 2;
  lblDaily.Move(MiddleColumn, 240, ColumnsEnd - MiddleColumn, 225);

  for (int i = 0; i < TaskBoxCount; ++i) {
    auto& box = make<CheckBox>(&Frame1, "chkUpdate", i);
    box.Caption = TaskBoxCaptions[i];
    box.Value.setQuiet(1);
    int left, top, height = 255;
    if (i <= 8) {
      left = LeftColumn;
      top = 480 + 300 * i;
      if (i == 5) height = 435;  // its caption takes two lines
      // Makes up for the extra height of box 5 (435 - 255 = 180) and keeps the gap of 45: box 5
      // ends at 1980 + 435 = 2415 and box 6 starts at 480 + 1800 + 180 = 2460.
      if (i > 5) top += 180;
    } else if (i <= 17) {
      left = MiddleColumn;
      top = 480 + 300 * (i - 9);
    } else {
      left = RightColumn;
      top = 480 + 300 * (i - 18);
    }
    // A box ends 30 short of the next column. The last column has no neighbour, so 30 is added
    // here and taken off again below, giving a width of 8550 - 5790 = 2760.
    int right = i <= 8 ? MiddleColumn : i <= 17 ? RightColumn : ColumnsEnd + 30;
    box.Move(left, top, right - 30 - left, height);
    // Disabling only keeps the user from clicking the box: box 21 is still loaded and stored like
    // those before it.
    if (i >= FirstDisabledBox) box.Enabled = false;
    chkUpdate.set(i, &box);
  }

  const char* selectCaption[2] = {"&Select All", "&Clear All"};
  const char* selectTip[2] = {"Click to select all options", "Click to clear all options"};
  // The right column holds six boxes and the last ends at 480 + 300 * 5 + 255 = 2235, which leaves
  // room for these buttons at 2340 and the exchange frame at 2790. A seventh box would run into
  // the buttons.
  for (int i = 0; i < 2; ++i) {
    auto& b = make<CommandButton>(&Frame1, "cmdSelect", i);
    b.Caption = selectCaption[i];
    b.ToolTipText = selectTip[i];
    b.Move(RightColumn + 1230 * i, 2340, 1170, 375);
    cmdSelect.set(i, &b);
  }

  FrameExchange.Caption = "*";
  FrameExchange.FontProp = Font{"Sans", 12, true, false, false};
  FrameExchange.Move(RightColumn, 2790, ColumnsEnd - RightColumn, 630);
  const char* exchange[3] = {"NYSE ", "NASDAQ ", "AMEX"};
  const int exchangeLeft[3] = {45, 765, 1680}, exchangeWidth[3] = {720, 915, 690};
  for (int n = 0; n < 3; ++n) {
    auto& o = make<OptionButton>(&FrameExchange, "OptExchange", n);
    o.Caption = exchange[n];
    o.Move(exchangeLeft[n], 300, exchangeWidth[n], 255);
    OptExchange.set(n, &o);
  }
  OptExchange(0).Value.setQuiet(true);

  // ---- "General Options" ----
  Frame2.Caption = "General Options";
  Frame2.Move(120, 3660, 8610, 2040);
  chkPrompt.Caption = "Prompt me to dial when connection is neaded";
  chkPrompt.Move(120, 300, 4380, 255);
  const char* numeric[2] = {"Display as fractions", "Volume in 100's"};
  for (int i = 0; i < 2; ++i) {
    auto& c = make<CheckBox>(&Frame2, "ChkNumeric", i);
    c.Caption = numeric[i];
    c.Move(120, 660 + 300 * i, 2760, 255);
    ChkNumeric.set(i, &c);
  }
  const char* show[2] = {"Show Analysts Graph", "Show Stock Data"};
  for (int n = 0; n < 2; ++n) {
    auto& o = make<OptionButton>(&Frame2, "optShow", n);
    o.Caption = show[n];
    o.Move(120, 1320 + 300 * n, 2760, 255);
    optShow.set(n, &o);
  }
  // Form_Load leaves this choice alone when "Switch" holds neither 0 nor 1. The exchange buttons
  // differ: it clears all three first.
  optShow(0).Value.setQuiet(true);

  lblSplash.Caption = "Set Splash Delay:";
  lblSplash.Move(4620, 330, 2280, 255);
  Text1.Move(6960, 300, 735, 285);
  Text1.Alignment = 2;
  // The default "5" is also written in Form_Load and Text1_LostFocus, and the "12" of Text2 in
  // Form_Load and Text2_LostFocus. Change them together.
  Text1.Text.setQuiet("5");
  lblSaver.Caption = "Set Screen Saver Delay:";
  lblSaver.Move(4620, 750, 2280, 255);
  Text2.Move(6960, 720, 735, 285);
  Text2.Alignment = 2;
  Text2.Text.setQuiet("12");
  lblStyle.Caption = "Select Bar Style:";
  lblStyle.Move(4620, 1170, 1560, 255);
  cobStyle.Move(6240, 1140, 2250, 315);
  cobStyle.Style = 2;
  cmdEmpty.Caption = "&Empty Cache";
  cmdEmpty.Move(4620, 1560, 1455, 375);

  // ---- the buttons under the frames ----
  cmd_OK.Caption = "&OK";
  cmd_OK.Move(4440, 5850, 1335, 375);
  cmd_cancel.Caption = "&Cancel";
  cmd_cancel.CancelButton = true;
  cmd_cancel.Move(5880, 5850, 1335, 375);
  cmdHelp.Caption = "&Help";
  cmdHelp.Move(7320, 5850, 1335, 375);

  // Comes last because it loops over the control arrays, which must be filled by then, and so that
  // the values set above find no handler that would write to the settings.
  wireEvents();
}

// The handlers fall into two groups. The prompt, exchange, view and bar style store their value on
// the click itself; the delay boxes are only checked when they lose the focus. The task boxes and
// ChkNumeric have no handler here, so their state reaches the settings only through cmd_OK_Click.
void Options::wireEvents() {
  OnLoad = [this] { Form_Load(); };
  chkPrompt.Click = [this] { chkPrompt_Click(); };
  for (auto& [n, o] : OptExchange) {
    // The lambda outlives the loop, so it takes its own copy of the index.
    int i = n;
    o->Click = [this, i] { OptExchange_Click(i); };
  }
  for (auto& [n, o] : optShow) {
    int i = n;
    o->Click = [this, i] { optShow_Click(i); };
  }
  cobStyle.Click = [this] { cobStyle_Click(); };
  for (auto& [n, b] : cmdSelect) {
    int i = n;
    b->Click = [this, i] { cmdSelect_Click(i); };
  }
  Text1.LostFocus = [this] { Text1_LostFocus(); };
  Text2.LostFocus = [this] { Text2_LostFocus(); };
  cmdEmpty.Click = [this] { cmdEmpty_Click(); };
  cmdHelp.Click = [this] { cmdHelp_Click(); };
  cmd_cancel.Click = [this] { cmd_cancel_Click(); };
  cmd_OK.Click = [this] { cmd_OK_Click(); };
}

void Options::Form_Load() {
  // 1, 2. The delays; an empty one is stored with its default.
  Text1.Text = Stored("SplashDelay");
  // The default goes into the settings as well as the box, so it stays stored even when the dialog
  // is then cancelled.
  if (Text1.Text.get().empty()) {
    Store("SplashDelay", "5");
    Text1.Text = "5";
  }
  Text2.Text = Stored("SaverDelay");
  if (Text2.Text.get().empty()) {
    Store("SaverDelay", "12");
    Text2.Text = "12";
  }

  // 3. The offer to dial; checking the box stores it.
  CheckFromStored(chkPrompt, StoredValue("Prompt"));

  // 4. The task boxes; boxes 22 and 23 have no stored value and stay checked.
  for (int i = 0; i < StoredTaskBoxes; ++i) CheckFromStored(chkUpdate(i), StoredValue("Update" + std::to_string(i)));

  // 5. The exchange: the one chosen is stored again.
  for (auto& [n, o] : OptExchange) o->Value = false;
  // A missing value counts as 0, NYSE. A stored text other than 0, 1 or 2, such as "7", chooses
  // nothing, and the three buttons stay off after the loop above.
  auto exchange = StoredValue("Exchange");
  std::optional<int> n = exchange ? WholeNumberText(*exchange) : std::optional<int>(0);
  if (n && *n >= 0 && *n <= 2) OptExchange(*n).Value = true;

  // 6. The display options are on only when stored as "1", as the rows read them.
  ChkNumeric(0).Value = StoredValue("Fractions") == std::optional<std::string>("1") ? 1 : 0;
  // Compared as text, not as a number: "01" or " 1" counts as off here, though WholeNumberText
  // would read either as 1.
  ChkNumeric(1).Value = StoredValue("Volume") == std::optional<std::string>("1") ? 1 : 0;

  // 7. The view.
  auto view = WholeNumberText(Stored("Switch"));
  if (view && (*view == 0 || *view == 1)) optShow(*view).Value = true;

  // 8, 9. The bar styles, and the one stored.
  for (const auto& style : BarStyleTable) cobStyle.AddItem(style.caption);
  // The entries must be in the list before one can be chosen. A stored "3" chooses "Gold Metal";
  // with no number from 0 to 10, no entry is chosen here.
  auto bar = WholeNumberText(Stored("PicBar"));
  if (bar && *bar >= 0 && *bar < BarStyleCount) cobStyle.ListIndex = *bar;
}

void Options::chkPrompt_Click() { Store("Prompt", chkPrompt.Value ? "1" : "0"); }

void Options::OptExchange_Click(int n) { Store("Exchange", std::to_string(n)); }

// Changes the stored choice only; ViewMode, which decides what is drawn, follows in cmd_OK_Click.
void Options::optShow_Click(int n) { Store("Switch", std::to_string(n)); }

void Options::cobStyle_Click() {
  int i = cobStyle.ListIndex;
  // With no entry chosen the index is negative, and it must not reach the table.
  if (i < 0 || i >= BarStyleCount) return;
  BarPicture = BarStyleTable[i].bar;
  MarkerPicture = BarStyleTable[i].marker;
  Store("PicBar", std::to_string(i));
}

// Button 0 checks, button 1 clears. Nothing is stored until OK, and OK straight after Clear All is
// refused by CheckUpdateOptions.
void Options::cmdSelect_Click(int i) {
  // The disabled boxes too.
  for (auto& [k, box] : chkUpdate) box->Value = i == 0 ? 1 : 0;
}

void Options::Text1_LostFocus() {
  CheckDelay(Text1, 20, "Set the value between 0 (None) up to 20 seconds please.", "5");
}

void Options::Text2_LostFocus() {
  CheckDelay(Text2, 60, "Set the value between 0 (None) up to 60 minutes please.", "12");
}

void Options::cmdEmpty_Click() {
  // The second button, No, is the default, so pressing Enter at once deletes nothing.
  int answer = MsgBox("Are you sure you wont to delete all downloaded data?",
                      mb::YesNo | mb::Exclamation | mb::DefaultButton2, std::string("Clear Cache ?"));
  // The downloaded pages: folders, links and whatever lies elsewhere stay.
  if (answer == mb::Yes) cache::EmptyDataSheetCache(Instance<Form1>().Path);
  DoEvents();
}

void Options::cmdHelp_Click() { platform::CurrentHelp().ShowContext(37); }

// Drops changes to the task boxes, display options and delays. What the click handlers have
// already stored, such as "Prompt" or "PicBar", stays.
void Options::cmd_cancel_Click() { Unload(); }

bool Options::CheckUpdateOptions() {
  int sum = 0;
  for (int i = 0; i < BoxesCounted; ++i) sum += chkUpdate(i).Value;
  if (sum != 0) return true;
  // Checked before the message, so the next OK passes unless the user clears the box again.
  chkUpdate(0).Value = 1;
  MsgBox("Please select at least one option", mb::OKOnly | mb::Information, std::string());
  return false;
}

// The task check comes before the batch is opened, so a refused OK stores nothing and leaves the
// dialog open.
void Options::cmd_OK_Click() {
  // 1. At least one task.
  if (!CheckUpdateOptions()) return;

  // 2..4 are kept together, or not at all.
  RegBatch save;
  // 2. The delays, as typed (a decimal comma written as a point).
  Store("SplashDelay", FixedNumberText(Text1.Text.get()));
  Store("SaverDelay", FixedNumberText(Text2.Text.get()));
  DoEvents();

  // 3. The tasks.
  for (int i = 0; i < StoredTaskBoxes; ++i) Store("Update" + std::to_string(i), chkUpdate(i).Value ? "1" : "0");

  // 4. The display options: "1" or an empty text.
  Store("Fractions", ChkNumeric(0).Value ? "1" : "");
  Store("Volume", ChkNumeric(1).Value ? "1" : "");
  // Must come before the redraw below, because the rows read the display options from the
  // settings.
  save.Commit();

  // 5, 6. The view, and the rows redrawn in it.
  ViewMode = optShow(1).Value ? "Details" : "Pic";
  DoEvents();
  // The redraw comes before Unload because drawing the rows sets the view choice on this same
  // dialog instance; after Unload, that use would load the dialog again.
  Form1& main = Instance<Form1>();
  if (ViewMode == "Pic") main.LoadFromDisk();
  else main.LoadDetails();
  DoEvents();

  // 7. Closed; the next use loads the dialog again from the settings.
  Unload();
  DoEvents();
}
