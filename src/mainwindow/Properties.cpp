/*
 * Builds the stock dialog control by control, fills it from a quote record kept in the registry
 * and stores the two target prices there. Open reads the options and the record, makes the dialog,
 * fills it through ShowQuote and only then shows it. ShowQuote cuts the record at its semicolons
 * and lets RuleOf choose how each field appears. Form_Activate takes the arrow from a label that
 * ShowQuote has filled, so the quote has to come first. SetKey and Slot tie the reading and the
 * storing of the targets to one registry key.
 */
#include "mainwindow/Properties.h"

#include "mainwindow/Form1.h"
#include "mainwindow/NumberFormat.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Characters.h"
#include "platform/sys/System.h"
#include "settings/NumberText.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"

using namespace ui;

namespace {

constexpr int QuoteLabels = 18;
constexpr int TimeField = 19;
constexpr int HelpTopic = 86;

// The position here is also the index in lbl1 and lblData, and one less than the field's number in
// the record. A change of order has to be matched in RuleOf and in the places that name a label by
// number, such as lblData(2) and lblData(3).
const char* const Captions[QuoteLabels] = {
    "Last Sale:", "Change:", "% Change:", "Volume:", "Today's High:", "Today's Low:",
    "Bid:", "Ask:", "Last Trade Size:", "Open:", "Previous Close:", "52 Week High :",
    "52 Week Low:", "EPS:", "P/E Ratio:", "Dividend Per Share:", "Exchange:", "Industry:",
};

// How a field of the quote record is shown.
enum class Rule { None, Price, AsStored, Volume, Time };

// Field 0 and numbers above 19 fall to None and are not shown. Fields 1 to 18 go to label field -
// 1: field 3 is "% Change:" in lblData(2), field 18 the industry in lblData(17). Field 19 goes to
// lblTime.
Rule RuleOf(int field) {
  switch (field) {
    case 1: case 2: case 5: case 6: case 7: case 8: case 10: case 11: return Rule::Price;
    case 3: case 9: case 12: case 13: case 14: case 15: case 16: case 17: case 18: return Rule::AsStored;
    case 4: return Rule::Volume;
    case TimeField: return Rule::Time;
    default: return Rule::None;
  }
}

// The fields of a record: the text before each ";"; text after the last ";" is not a field.
std::vector<std::string> Fields(const std::string& data) {
  std::vector<std::string> fields;
  size_t start = 0;
  // An empty field is kept, so the fields after it hold their numbers: "A;;B;" gives "A", "" and
  // "B".
  for (size_t semi; (semi = data.find(';', start)) != std::string::npos; start = semi + 1)
    fields.push_back(data.substr(start, semi - start));
  return fields;
}

}  // namespace

std::optional<std::string> VolumeInHundreds(const std::string& text) {
  auto n = ReadNumber(text);
  if (!n) return std::nullopt;
  // "1,234,560" is 12345.6 hundreds and shows as 12,346 with a comma as the user's separator; "50"
  // is 0.5 and shows as 1, "49" is 0.49 and shows as nothing.
  return FormatNumber(*n / 100.0, GroupedWhole);
}

// The control members are references, so they are bound here, in the order of their declaration.
// LineSplit takes FrameData as its parent, which is why FrameData must stay declared before it.
// The label and text box arrays are filled in the body.
Properties::Properties()
    : Form("Properties"),
      lblNameTitle(make<Label>(this, "lblNameTitle")),
      lblName(make<Label>(this, "lblName")),
      lblTimeTitle(make<Label>(this, "lblTimeTitle")),
      lblTime(make<Label>(this, "lblTime")),
      FrameData(make<Frame>(this, "FrameData")),
      LineSplit(make<LineControl>(&FrameData, "LineSplit")),
      pic1(make<PictureBox>(this, "pic1")),
      FrameTarget(make<Frame>(this, "FrameTarget")),
      cmdOK(make<CommandButton>(this, "cmdOK")),
      cmdCancel(make<CommandButton>(this, "cmdCancel")),
      cmdHelp(make<CommandButton>(this, "cmdHelp")) {
  SetCaption("Properties");
  BorderStyle = 3;
  MinButton = false;
  MaxButton = false;
  ShowInTaskbar = false;
  StartUpPosition = 1;  // over the main window
  Width = 6255;
  Height = 5400;
  BackColor = White;

  for (Label* l : {&lblNameTitle, &lblName, &lblTimeTitle, &lblTime}) {
    l->Transparent = true;
    l->BackColor = White;
  }
  lblNameTitle.Move(120, 120, 615, 255);
  lblNameTitle.Caption = "Name:";
  lblName.Move(780, 120, 4395, 255);
  lblName.Caption = "------";
  lblName.SetFontBold(true);
  lblTimeTitle.Move(120, 420, 1035, 255);
  lblTimeTitle.Caption = "Last Update:";
  lblTime.Move(1200, 420, 3975, 255);
  lblTime.Caption = "------";

  pic1.Move(5640, 150, 315, 315);
  pic1.BorderStyle = 0;
  pic1.AutoSize = true;
  pic1.BackColor = White;

  FrameData.Move(120, 780, 6015, 3135);
  FrameData.Caption = "Current Data";
  FrameData.BackColor = White;
  // Labels 0 to 8 form the left column and 9 to 17 the right. Label 17 is in row 8, at 300 + 285 *
  // 8 = 2580; its greater height of 525 ends at 3105, just inside the frame's 3135.
  for (int i = 0; i < QuoteLabels; ++i) {
    bool right = i >= 9;
    int row = right ? i - 9 : i;
    int top = 300 + 285 * row;
    auto& caption = make<Label>(&FrameData, "lbl1", i);
    caption.Move(right ? 3090 : 120, top, 1455, 255);
    caption.Caption = Captions[i];
    caption.Transparent = true;
    lbl1.set(i, &caption);
    auto& value = make<Label>(&FrameData, "lblData", i);
    value.Move(right ? 4560 : 1620, top, right ? 1335 : 1215, i == 17 ? 525 : 255);
    value.Caption = "-";
    value.Transparent = true;
    // Values to the right, except the industry, centred and wrapped within its width.
    value.Alignment = i == 17 ? 2 : 1;
    value.WordWrap = i == 17;
    lblData.set(i, &value);
  }
  LineSplit.X1 = 2970;
  LineSplit.X2 = 2970;
  LineSplit.Y1 = 300;
  LineSplit.Y2 = 2820;
  LineSplit.BorderColor = RGB(128, 128, 128);

  FrameTarget.Move(120, 4020, 3855, 735);
  FrameTarget.Caption = "Enter Target Prices:";
  FrameTarget.BackColor = White;
  const char* targets[2] = {"Low", "High"};
  for (int i = 0; i < 2; ++i) {
    auto& l = make<Label>(&FrameTarget, "lblTarget", i);
    l.Move(i == 0 ? 120 : 1920, 330, 495, 255);
    l.Caption = targets[i];
    l.Transparent = true;
    lblTarget.set(i, &l);
    auto& t = make<TextBox>(&FrameTarget, "txtTarget", i);
    t.Move(i == 0 ? 660 : 2460, 270, 1095, 315);
    txtTarget.set(i, &t);
  }

  cmdOK.Move(2640, 4890, 1095, 375);
  cmdOK.Caption = "OK";
  cmdOK.Default = true;
  cmdCancel.Move(3840, 4890, 1095, 375);
  cmdCancel.Caption = "Cancel";
  cmdCancel.CancelButton = true;
  cmdHelp.Move(5040, 4890, 1095, 375);
  cmdHelp.Caption = "Help";

  OnActivate = [this] { Form_Activate(); };
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
  cmdHelp.Click = [this] { cmdHelp_Click(); };
}

// The symbol is read only when the name is too short to serve.
std::string Properties::SlotCaption(const std::string& setKey, int slot) {
  std::string key = SlotKeyPath(setKey, slot);
  std::string name = GetRegText(HKEY_CURRENT_USER, key, "Name");
  return platform::CharCount(name) < 2 ? GetRegText(HKEY_CURRENT_USER, key, "Symbol") : name;
}

Properties& Properties::Open(Form1& main, const std::string& setKey, int slot, const std::string& title) {
  // 1. What is shown, as stored now.
  std::string product(ProductKey);
  // Both options are on when their value holds any text at all, "0" included; only empty text
  // means off.
  bool fractions = !GetRegText(HKEY_CURRENT_USER, product, "Fractions").empty();
  bool volume = !GetRegText(HKEY_CURRENT_USER, product, "Volume").empty();
  std::string data = GetRegText(HKEY_CURRENT_USER, SlotKeyPath(setKey, slot), "Data");

  // 2, 3. A new dialog, titled and filled.
  Properties& dialog = NewInstance<Properties>();
  // Set before the dialog is shown, because Form_Activate builds its registry key from these two.
  dialog.SetKey = setKey;
  dialog.Slot = slot;
  dialog.lblName.Caption = title;
  dialog.SetCaption(title);
  dialog.ShowQuote(data, fractions, volume);

  // 4. Not modal, owned by the main window; showing it activates it.
  dialog.Show(ShowMode::Modeless, &main);
  // Makes sure the arrow and the targets are in place when Open returns. A run after the one from
  // Show only loads the same things again.
  dialog.Form_Activate();

  // 5. Centred across the main window's width, below the ticker: over the main window,
  // wherever that stands on the screen.
  dialog.Move(main.Left + main.ScaleWidth() / 2 - dialog.Width / 2, main.Top + 700);
  return dialog;
}

// A label whose field is absent from a short record keeps what it showed: "-" in a new dialog, or
// "------" for the time.
void Properties::ShowQuote(const std::string& data, bool fractions, bool volumeInHundreds) {
  std::vector<std::string> fields = Fields(data);
  for (int f = 0; f < int(fields.size()); ++f) {
    const std::string& text = fields[f];
    switch (RuleOf(f)) {
      case Rule::Price:
        // With the option on, "45 3/8" becomes 45.375 and shows as 45.38, with the user's decimal
        // sign; a text without a readable number shows as nothing. With it off, the stored text
        // appears unchanged.
        lblData(f - 1).Caption = fractions ? ShownDecimal(FractionToDecimal(text)) : text;
        break;
      case Rule::AsStored: lblData(f - 1).Caption = text; break;
      case Rule::Volume:
        if (!volumeInHundreds) {
          lblData(3).Caption = text;
        } else if (auto shown = VolumeInHundreds(text)) {
          // A volume that does not read as a number leaves the label as it was.
          lblData(3).Caption = *shown;
        }
        break;
      case Rule::Time: lblTime.Caption = text; break;
      case Rule::None: break;
    }
  }
}

void Properties::Form_Activate() {
  std::string folder = ProgramFolder();
  // The sign is taken from the "% Change:" label, whose text is shown as stored. Anything not
  // starting with "+", such as "0.00", an empty text or the initial "-", gets the dn.kep picture.
  bool up = !lblData(2).Caption->empty() && lblData(2).Caption->front() == '+';
  Picture arrow = LoadPicture(PictureFile(folder, up ? "up.kep" : "dn.kep"));
  // When the picture cannot be loaded, pic1 keeps the one it has.
  if (!arrow.empty()) pic1.SetPicture(arrow);
  std::string key = SlotKeyPath(SetKey, Slot);
  // Both boxes are loaded from the slot's key at every activation, not only at the first.
  txtTarget(0).Text = GetRegText(HKEY_CURRENT_USER, key, "Low");
  txtTarget(1).Text = GetRegText(HKEY_CURRENT_USER, key, "High");
}

void Properties::cmdOK_Click() {
  std::string key = SlotKeyPath(SetKey, Slot);
  // An empty box keeps what is stored; a slot key that does not exist receives nothing.
  RegBatch save;
  for (int i = 0; i < 2; ++i)
    if (!txtTarget(i).Text->empty())
      SetRegValue(HKEY_CURRENT_USER, key, i == 0 ? "Low" : "High", FixedNumberText(txtTarget(i).Text.get()));
  // Both targets go through one batch, which is committed before the dialog unloads.
  save.Commit();
  Unload();
}

// Nothing is written, so the stored targets stay as they are.
void Properties::cmdCancel_Click() { Unload(); }

void Properties::cmdHelp_Click() { platform::CurrentHelp().ShowContext(HelpTopic); }
