// The screener window: its criteria, its industry list and the query it opens.
#include "screener/Scr.h"

#include <vector>

#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Shell.h"
#include "update/Sites.h"

namespace {

using ui::Array;
using ui::Frame;
using ui::OptionButton;

// One criterion: its query key, its frame, its options 1, 2, ... and where they stand.
struct Criterion {
  const char* key;
  // Pointers to members, so the one shared table names controls without holding any window; a Scr
  // object resolves them with this->*.
  Array<OptionButton> Scr::*options;
  const char* arrayName;
  Array<Frame> Scr::*frames;
  const char* frameName;
  int frameIndex;
  const char* caption;
  // Option 0, "None", has no entry here, so option k has caption values[k - 1]. The position k is
  // also the value the query sends, so reordering the captions changes what is sent.
  std::vector<const char*> values;  // the captions of options 1, 2, ...
  int left, top, width, height;     // the frame
  int firstTop;                     // option 0 within the frame
  int optionWidth, optionHeight;
};

constexpr int OptionLeft = 120;   // within the frame
constexpr int OptionStep = 240;   // from one option's top to the next

// In the order the query sends them (the industry goes between the first two).
const std::vector<Criterion>& Criteria() {
  // Built once, on the first call. The S&P row has to stay first, because cmdShow_Click puts the
  // industry after row 0. A frame index may appear only once within the same frame array.
  static const std::vector<Criterion> table = {
      {"sandp", &Scr::opt_SP, "opt_SP", &Scr::frm, "frm", 0, "S&&P 500 only?", {"Yes", "No"},
       120, 4080, 3135, 1215, 360, 855, 255},
      {"book", &Scr::opt_PBV, "opt_PBV", &Scr::frm, "frm", 1, "Price to Book Value",
       {"less than 50% of book value", "50% to 100% of book value", "1x to 2x book value", "2x to 5x book value",
        "5x times book value"},
       120, 240, 3135, 1815, 240, 2295, 255},
      {"pe", &Scr::opt_PER, "opt_PER", &Scr::frm, "frm", 2, "Price to Earnings Ratio",
       {"Less than 10", "10 - 20", "20 - 30", "Over 30"}, 3480, 4200, 1815, 1455, 240, 1575, 195},
      {"est", &Scr::opt_FYEEG, "opt_FYEEG", &Scr::frm, "frm", 3, "Five Year Estimated Earnings Growth Rate",
       {"Negative", "0 - 10 %", "10 - 25 %", "25+ %"}, 5520, 2160, 3135, 1815, 360, 2175, 255},
      {"analyst", &Scr::opt_Analysts, "opt_Analysts", &Scr::v, "v", 2, "Average Analysts' Recommendation",
       {"Strong Buy", "Buy", "Hold", "Moderate Sell", "Strong Sell"}, 120, 2160, 3135, 1815, 240, 2295, 255},
      {"peg", &Scr::opt_PEG, "opt_PEG", &Scr::frm, "frm", 4, "PEG Ratio",
       {"Less than 0.5", "0.5 - 0.65", "0.65 - 1.0", "1 - 1.3", "1.3 - 1.7", "Greater than 1.7"},
       3480, 2040, 1815, 2055, 240, 1575, 255},
      {"hist", &Scr::opt_HEEG, "opt_HEEG", &Scr::frm, "frm", 6, "Five Year Historic Earnings Growth Rate",
       {"Negative", "0 - 10 %", "10 - 25 %", "25+ %"}, 5520, 240, 3135, 1815, 360, 1575, 255},
      {"yield", &Scr::opt_CDY, "opt_CDY", &Scr::frm, "frm", 5, "Current Dividend Yield",
       {"0", "0.1% to 2%", "2% to 4%", "4% to 6%", "6% and Up"}, 3480, 120, 1815, 1815, 240, 1575, 255},
  };
  return table;
}

// The index of the chosen option of a group; -1 when none is (which the window never shows).
int Chosen(const Array<OptionButton>& group) {
  for (auto& [i, o] : group)
    if (o->Value) return i;
  // Callers test for a value above 0, so -1 counts as no condition, just like "None".
  return -1;
}

}  // namespace

// The address carries no query; cmdShow_Click and UpdateHTML each add their own, starting with
// "?".
std::string Scr::BasicScreenPage() { return SiteBase(Site::Screening) + "/basicscreen.asp"; }

// The controls are reference members, so they are bound in the initializer list. lstIndestry is
// made inside fraIndustry, which therefore must stay declared before it in the class.
Scr::Scr()
    : Form("Scr"),
      fraIndustry(make<Frame>(this, "fraIndustry")),
      lstIndestry(make<ui::ListBox>(&fraIndustry, "lstIndestry")),
      cmdShow(make<ui::CommandButton>(this, "cmdShow")),
      cmdReset(make<ui::CommandButton>(this, "cmdReset")) {
  SetCaption("Pellandor Screen");
  BorderStyle = 1;
  MinButton = false;
  MaxButton = false;
  StartUpPosition = 2;
  Width = 8820;
  Height = 5760;
  BackColor = ui::SystemWindow;
  Icon = ui::LoadPicture(PictureFile(ProgramFolder(), "pellandor.png"));

  // Makes a frame and its options for each table row and fills the arrays that the event wiring,
  // the reset and the query work on.
  for (const Criterion& c : Criteria()) {
    auto& f = make<Frame>(this, c.frameName, c.frameIndex);
    f.Caption = c.caption;
    f.Move(c.left, c.top, c.width, c.height);
    f.BackColor = ui::SystemWindow;
    f.ForeColor = GreyColor;
    (this->*c.frames).set(c.frameIndex, &f);
    auto& group = this->*c.options;
    // Runs to values.size() inclusive, one more than the captions, to make room for "None".
    for (int k = 0; k <= int(c.values.size()); ++k) {
      auto& o = make<OptionButton>(&f, c.arrayName, k);
      o.Caption = k == 0 ? "None" : c.values[size_t(k - 1)];
      // For the S&P group, with firstTop 360, "None" stands at 360, "Yes" at 600 and "No" at 840;
      // the last ends at 1095, within the frame's height of 1215.
      o.Move(OptionLeft, c.firstTop + OptionStep * k, c.optionWidth, c.optionHeight);
      o.BackColor = ui::SystemWindow;
      o.ForeColor = k == 0 ? ChosenColor : GreyColor;
      // No Click handler is wired yet, so the line above sets the matching colour itself.
      if (k == 0) o.Value.setQuiet(true);
      group.set(k, &o);
    }
  }

  fraIndustry.Caption = "Industry Group";
  fraIndustry.Move(5520, 4080, 3135, 1215);
  fraIndustry.BackColor = ui::SystemWindow;
  fraIndustry.ForeColor = GreyColor;
  lstIndestry.Move(120, 240, 2895, 840);

  cmdShow.Caption = "Show";
  cmdShow.Move(120, 5400, 975, 255);
  cmdReset.Caption = "Reset";
  cmdReset.Move(2160, 5400, 1095, 255);

  // Has to come after the loop above: it walks the option groups, and an option not yet in its
  // group would get no handler.
  wireEvents();
}

void Scr::wireEvents() {
  OnLoad = [this] { Form_Load(); };
  auto wire = [this](Array<OptionButton>& group, void (Scr::*handler)(int)) {
    for (auto& [n, o] : group) {
      // A plain copy, since a structured binding cannot be captured by a lambda before C++20; each
      // handler keeps its own index.
      int i = n;
      o->Click = [this, handler, i] { (this->*handler)(i); };
    }
  };
  wire(opt_SP, &Scr::opt_SP_Click);
  wire(opt_PBV, &Scr::opt_PBV_Click);
  wire(opt_PER, &Scr::opt_PER_Click);
  wire(opt_FYEEG, &Scr::opt_FYEEG_Click);
  wire(opt_Analysts, &Scr::opt_Analysts_Click);
  wire(opt_PEG, &Scr::opt_PEG_Click);
  wire(opt_HEEG, &Scr::opt_HEEG_Click);
  wire(opt_CDY, &Scr::opt_CDY_Click);
  cmdReset.Click = [this] { cmdReset_Click(); };
  cmdShow.Click = [this] { cmdShow_Click(); };
  Inet2.StateChanged = [this](int state) { Inet2_StateChanged(int16_t(state)); };
}

// The industry list and its codes, the first row selected.
void Scr::Form_Load() {
  // The codes and the rows are both emptied before filling, so a repeated load cannot double them
  // or shift row r away from item r + 1.
  IndustryCodes = IndustryCodeList();
  lstIndestry.ClearList();
  for (const IndustryRow& row : IndustryTable) {
    IndustryCodes.Add(row.code);
    lstIndestry.AddItem(row.caption);
  }
  lstIndestry.ListIndex = 0;
}

// ---- the criteria ----

void Scr::recolour(Array<OptionButton>& group, int Index) {
  // All go grey first, so the previously chosen option needs no tracking. If Index is not in the
  // group, all stay grey.
  for (auto& [i, o] : group) o->ForeColor = GreyColor;
  if (OptionButton* o = group.find(Index)) o->ForeColor = ChosenColor;
}

// These handlers only change colours; the choice itself stays in the buttons' Value, which
// cmdShow_Click reads.
void Scr::opt_SP_Click(int Index) { recolour(opt_SP, Index); }
void Scr::opt_PBV_Click(int Index) { recolour(opt_PBV, Index); }
void Scr::opt_PER_Click(int Index) { recolour(opt_PER, Index); }
void Scr::opt_FYEEG_Click(int Index) { recolour(opt_FYEEG, Index); }
void Scr::opt_Analysts_Click(int Index) { recolour(opt_Analysts, Index); }
void Scr::opt_PEG_Click(int Index) { recolour(opt_PEG, Index); }
void Scr::opt_HEEG_Click(int Index) { recolour(opt_HEEG, Index); }
void Scr::opt_CDY_Click(int Index) { recolour(opt_CDY, Index); }

// "None" everywhere but the S&P group, which goes to "Yes"; "All Industries".
void Scr::cmdReset_Click() {
  // opt_SP is left out because it goes to option 1 below. A reset therefore differs from a newly
  // built window, where S&P also starts at "None": Show then sends sandp=1.
  for (auto* group : {&opt_Analysts, &opt_CDY, &opt_FYEEG, &opt_HEEG, &opt_PBV, &opt_PEG, &opt_PER})
    if (OptionButton* o = group->find(0)) o->Value = true;
  if (OptionButton* o = opt_SP.find(1)) o->Value = true;
  if (lstIndestry.ListCount() > 0) lstIndestry.ListIndex = 0;
}

// ---- the query ----

void Scr::cmdShow_Click() {
  // The pieces are appended, so the address left by the previous Show has to go first.
  ScreenQuery.clear();
  auto piece = [this](const char* key, int value) {
    // The values are option positions and the site's codes; they go in encoded all the same.
    ScreenQuery += std::string("&") + key + "=" + UrlEncodeQueryValue(std::to_string(value));
  };
  const auto& criteria = Criteria();
  for (size_t n = 0; n < criteria.size(); ++n) {
    int chosen = Chosen(this->*criteria[n].options);
    // Option 0 and -1 send nothing, so the key is missing from the query altogether.
    if (chosen > 0) piece(criteria[n].key, chosen);
    // Tests the position, not the choice: the industry is added here even when the S&P group is at
    // "None".
    if (n == 0) {
      // A negative index means no row is selected; the codes count from 1, hence row + 1 below.
      int row = lstIndestry.ListIndex;
      if (row >= 0)
        if (auto code = IndustryCodes.Item(row + 1)) piece("industry", *code);
    }
  }
  // The right side is built from the pieces before the assignment replaces them. With S&P "Yes"
  // and P/E "10 - 20" the query reads noofrecs=25, sandp=1, the industry code, pe=2, name=Select,
  // joined by "&".
  ScreenQuery = BasicScreenPage() + "?noofrecs=25" + ScreenQuery + "&name=Select";
  platform::OpenWebAddress(ScreenQuery);
}
