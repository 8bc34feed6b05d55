// The data sheet's controls and menus as designed, the wiring of their events, and the
// window's own handlers: its load, its resize, the symbol box.
#include "datasheet/Sheets.h"

#include <algorithm>
#include <stdexcept>

#include "datasheet/Steps.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/sys/PointerPictures.h"
#include "settings/Globals.h"

using namespace ui;
using sheets::Step;

namespace {

constexpr Color Yellow = RGB(255, 255, 0);
constexpr Color Green = RGB(0, 255, 0);
constexpr Color Blue = RGB(0, 0, 255);
constexpr Color LightYellow = RGB(255, 255, 192);
constexpr Color Grey = RGB(192, 192, 192);
// Shared by buildControls and Form_Resize, so the bar keeps one height; the symbol box in it is
// 315 high and must fit.
constexpr int StatusHeight = 330;

struct PanelDesign {
  const char* caption;
  int left, top, height;
  const char* tip;
};
constexpr PanelDesign Panels[7] = {
    {"Start", 0, 35, 200, ""},
    {"Consultation", 1215, 35, 195, "Daily Consultation"},
    {"Stock Data", 2415, 35, 195, "Stock data"},
    {"Options", 3600, 35, 200, ""},
    {"News", 4740, 45, 195, ""},
    {"Ratios Graphs", 6000, 35, 195, "Fundamental Data and Ratios Graphs"},
    {"Reports", 7200, 35, 195, ""},
};
constexpr int PanelWidth = 1095;
constexpr int SymbolBoxLeft = 8400;  // the symbol box's place right of the last label

// Must stay in the order of RatioFields in RatioCharts.cpp, because a click passes only the index:
// link 3 reads "Current Liabilities" and opens the field "currliabilities".
constexpr const char* RatioCaptions[21] = {
    "Book Value", "Common Equity", "Current Assets", "Current Liabilities", "Debt/Equity Ratio",
    "Depreciation", "Dividends", "Dividend Payout", "EBIT", "EPS", "Long Term Debt",
    "Interest Coverage Ratio", "Net Income", "P/E Ratio", "Price/Book Ratio", "Price/Sales Ratio",
    "Profit Margin", "Return on Equity", "Return on Assets", "Revenues", "Shares Out"};

// The position is the index given to mnu_Daily_Click, so inserting a caption shifts the entries
// that buildMenus disables (14 and 15) and the one that Form_Load ticks (1).
constexpr const char* DailyCaptions[16] = {
    "Top 25  Earnings Surprises", "Stock Prices", "Percentage Winners", "Percentage Losers ",
    "Largest % Gain In Price ", "Largest % Loss In Price ", "Largest % Gain In Volume",
    "Largest % Loss In Volume", "52 Week Price Highs ", "52 Week Price Lows", "Most Actives Stock  ",
    "Upgrades", "Downgrades", "Coverage Initiated", "Broad Market Overviews ",
    "Most Recent Corporate Earnings Releases "};

constexpr const char* SecCaptions[7] = {"Annual Balance Sheet", "Annual Income Statement", "Earnings Growth",
                                        "Earnings History", "Recommendations", "Insider Trades ",
                                        "Quarterly Reports "};

constexpr const char* ReportCaptions[6] = {"HTML", "Comma Delimited", "Tab Delimited", "MeataStock (ASCII)",
                                           "Excel", "Access"};

void Look(Label& l, Color back, Color text) {
  l.BackColor = back;
  l.ForeColor = text;
}

}  // namespace

// Members are initialised in the order the class declares them, so Status1 has to be declared
// before Cob_Stock and Rect, which are made as its children.
Sheets::Sheets()
    : Form("Sheets"),
      FG(make<Grid>(this, "FG")),
      RegText(make<TextBox>(this, "RegText")),
      frmQC(make<Frame>(this, "frmQC")),
      Status1(make<PictureBox>(this, "Status1")),
      Cob_Stock(make<ComboBox>(&Status1, "Cob_Stock")),
      Rect(make<Shape>(&Status1, "Rect")),
      mnu_Start(menu("mnu_Start", "Start")),
      mnuDaily(menu("mnuDaily", "Daily")),
      mnu_SEC(menu("mnu_SEC", "SEC")),
      mnu_Options(menu("mnu_Options", "Options")),
      mnu_Reports(menu("mnu_Reports", "Reports")) {
  // Wiring comes last: it walks Panel1, lbl_QC and the menu arrays, and an entry not yet set there
  // would get no handler.
  buildControls();
  buildMenus();
  wireEvents();
  // Closing the window keeps its window-wide values (the big-movers list, the sort, the drag,
  // the open page table) for the next opening, which loads it again.
  KeptWhenUnloaded = true;
}

Sheets::~Sheets() = default;

void Sheets::buildControls() {
  SetCaption("Pellandor Data Sheet");
  Icon = LoadPicture(PictureFile(ProgramFolder(), "pellandor.png"));
  BorderStyle = 2;
  MaxButton = false;
  Left = 165;
  Top = 165;
  Width = 9045;
  Height = 5145;

  FG.Move(240, 120, 9135, 4575);
  FG.Rows = 2;
  FG.Cols = 2;
  FG.FixedRows = 1;
  FG.FixedCols = 0;
  FG.Row = 1;
  FG.Col = 0;
  FG.BackColor = White;
  FG.MouseIcon = LoadPicture(PictureFile(ProgramFolder(), platform::kGridPointer.file));

  RegText.Move(120, 840, 975, 285);
  RegText.Visible = false;

  frmQC.Move(5280, 360, 3375, 3375);
  frmQC.Caption = "Fundamental Data and Ratios Graphs:";
  frmQC.Visible = false;
  Picture linkPointer = LoadPicture(PictureFile(ProgramFolder(), platform::kLinkPointer.file));
  for (int i = 0; i <= 20; ++i) {
    auto& l = make<Label>(&frmQC, "lbl_QC", i);
    if (i <= 12) {
      int left = (i == 3 || i == 6) ? 105 : 120;
      l.Move(left, 240 + 240 * i, i == 4 ? 1275 : 1800, i == 4 ? 195 : 255);
    } else {
      l.Move(2040, 240 + 240 * (i - 13), 1500, 255);
    }
    l.Caption = RatioCaptions[i];
    l.ForeColor = Blue;
    l.SetFontUnderline(true);
    l.Transparent = true;
    l.Pointer = MousePointer::Custom;
    l.MouseIcon = linkPointer;
    lbl_QC.set(i, &l);
  }

  Status1.Move(0, Height - StatusHeight, Width, StatusHeight);
  Status1.BackColor = Black;
  Status1.BorderStyle = 0;

  Cob_Stock.Move(SymbolBoxLeft, 0, 975, 315);
  Cob_Stock.Style = 2;
  Cob_Stock.BackColor = Black;
  Cob_Stock.ForeColor = LightYellow;

  for (int k = 0; k < 7; ++k) {
    auto& p = make<Label>(&Status1, "Panel1", k);
    p.Move(Panels[k].left, Panels[k].top, PanelWidth, Panels[k].height);
    p.Caption = Panels[k].caption;
    p.ToolTipText = Panels[k].tip;
    p.Alignment = 2;
    p.WordWrap = false;
    p.BackColor = Black;
    p.ForeColor = k == 4 ? Grey : White;
    Panel1.set(k, &p);
  }

  Rect.Move(2400, 0, 1215, 255);
  Rect.ShapeType = Shape::RoundedRectangle;
  Rect.BorderColor = Green;
  Rect.FillTransparent = true;
}

void Sheets::buildMenus() {
  const char* start[3] = {"Close DataSheet", "-", "Shut Down Pellandor"};
  // The "-" entry takes an index too, so shutting down reaches MnuClose_Click as 2, not 1.
  for (int i = 0; i < 3; ++i) MnuClose.set(i, &mnu_Start.add("MnuClose", start[i], i));
  for (int i = 0; i < 16; ++i) mnu_Daily.set(i, &mnuDaily.add("mnu_Daily", DailyCaptions[i], i));
  mnu_Daily(14).Enabled = false;
  mnu_Daily(15).Enabled = false;
  for (int i = 0; i < 7; ++i) mnuSEC.set(i, &mnu_SEC.add("mnuSEC", SecCaptions[i], i));
  mnuOpt.set(0, &mnu_Options.add("mnuOpt", "Calls", 0));
  mnuOpt.set(1, &mnu_Options.add("mnuOpt", "Puts", 1));
  for (int i = 0; i < 6; ++i) {
    mnuRpt.set(i, &mnu_Reports.add("mnuRpt", ReportCaptions[i], i));
    mnuRpt(i).Enabled = i == 0;
  }
  // The menus have no bar of their own: they open only as popups of the status-bar labels.
  for (Menu* m : {&mnu_Start, &mnuDaily, &mnu_SEC, &mnu_Options, &mnu_Reports}) m->Visible = false;
}

// The controls as designed again once the window is closed; the window-wide values stay.
void Sheets::restoreDesign() {
  SetCaption("Pellandor Data Sheet");
  Height = 5145;
  FG.Move(240, 120, 9135, 4575);
  frmQC.Visible = false;
  frmQC.Move(5280, 360, 3375, 3375);
  Cob_Stock.ClearList();
  Cob_Stock.Left = SymbolBoxLeft;
  for (auto& [k, p] : Panel1) Look(*p, Black, k == 4 ? Grey : White);
  Rect.Move(2400, 0, 1215, 255);
  Rect.Visible = true;
  for (Menu* m : {&mnu_Start, &mnuDaily, &mnu_SEC, &mnu_Options, &mnu_Reports})
    for (Menu* e : m->children()) e->Checked = false;
}

void Sheets::wireEvents() {
  OnUnload = [this](int&) { Step([&] { restoreDesign(); }); };
  OnLoad = [this] { Form_Load(); };
  OnResize = [this] { Form_Resize(); };
  OnClick = [this] { Form_Click(); };
  OnMouseMove = [this](int b, int s, int x, int y) { Form_MouseMove(b, s, x, y); };
  Cob_Stock.Click = [this] { Cob_Stock_Click(); };

  for (auto& [k, p] : Panel1) {
    // The handlers capture this copy by value, so each keeps its own index after the loop; a
    // structured binding itself cannot be captured before C++20.
    int i = k;
    p->Click = [this, i] { Panel1_Click(i); };
    p->MouseDown = [this, i](int b, int s, int x, int y) { Panel1_MouseDown(i, b, s, x, y); };
    p->MouseMove = [this, i](int b, int s, int x, int y) { Panel1_MouseMove(i, b, s, x, y); };
    p->MouseUp = [this, i](int b, int s, int x, int y) { Panel1_MouseUp(i, b, s, x, y); };
  }
  // One loop for all five menus: the member function is passed as a pointer and captured by value
  // together with the index, because the parameters are gone when a click arrives.
  auto wireMenu = [this](Array<Menu>& entries, void (Sheets::*handler)(int)) {
    for (auto& [k, m] : entries) {
      int i = k;
      m->Click = [this, handler, i] { (this->*handler)(i); };
    }
  };
  wireMenu(MnuClose, &Sheets::MnuClose_Click);
  wireMenu(mnu_Daily, &Sheets::mnu_Daily_Click);
  wireMenu(mnuSEC, &Sheets::mnuSEC_Click);
  wireMenu(mnuOpt, &Sheets::mnuOpt_Click);
  wireMenu(mnuRpt, &Sheets::mnuRpt_Click);
  for (auto& [k, l] : lbl_QC) {
    int i = k;
    l->Click = [this, i] { lbl_QC_Click(i); };
  }
  frmQC.MouseDown = [this](int b, int s, int x, int y) { frmQC_MouseDown(b, s, x, y); };

  FG.Click = [this] { FG_Click(); };
  FG.DblClick = [this] { FG_DblClick(); };
  FG.MouseDown = [this](int b, int s, int x, int y) { FG_MouseDown(b, s, x, y); };
  FG.MouseMove = [this](int b, int s, int x, int y) { FG_MouseMove(b, s, x, y); };
  FG.MouseUp = [this](int b, int s, int x, int y) { FG_MouseUp(b, s, x, y); };
  FG.DragDrop = [this](Control& source, int x, int y) { FG_DragDrop(source, x, y); };
}

// ---- the window ----

void Sheets::Form_Load() {
  // A window opened again still names the view of its last use; that view is no longer
  // shown, and choosing the symbol below must not run it again (or refit its columns).
  SheetName.clear();
  // The new width is a resize: it runs before the grid's place is read below, so the grid
  // goes to the top-left corner and spans the window from there.
  Step([&] { Width = Screen().widthTwips - 200; });
  Form_Resize();
  Step([&] { Rect.Width = Panel1(1).Width + 20; });
  Step([&] { Move(Screen().widthTwips / 2 - ScaleWidth() / 2, 500); });
  Step([&] {
    GridLeft = sheets::ToInt16(FG.Left);
    GridTop = sheets::ToInt16(FG.Top);
  });
  Step([&] {
    for (const std::string& s : AllSymbols) Cob_Stock.AddItem(s);
  });
  Step([&] {
    if (CurrentSymbol.empty()) CurrentSymbol = AllSymbols.at(0);
  });
  Step([&] {
    // Choosing the entry raises the box's Click, as the user's choice would.
    const auto& items = Cob_Stock.items();
    auto it = std::find(items.begin(), items.end(), CurrentSymbol);
    if (it == items.end()) throw std::invalid_argument("Invalid property value");
    Cob_Stock.ListIndex = int(it - items.begin());
  });
  Step([&] {
    Look(Panel1(1), Yellow, Black);
    Rect.Visible = false;
  });
  RunView("ReadStkPrice");
  SheetName = "Current";
  CurPanel = 1;
  Step([&] { DoEvents(); });
  Step([&] { mnu_Daily(1).Checked = true; });
  // And laid out again as it first shows.
  Form_Resize();
}

void Sheets::Form_Resize() {
  // The status bar lies along the bottom edge, the whole width.
  Step([&] { Status1.Move(0, std::max(0, ScaleHeight() - StatusHeight), ScaleWidth(), StatusHeight); });
  Step([&] {
    int w = ScaleWidth() - 50;
    if (w < 0) throw std::invalid_argument("Invalid property value");
    FG.Move(GridLeft, GridTop, w);
  });
  Step([&] {
    if (Fitter fit = FitterOf(SheetName)) (this->*fit)();
  });
  Step([&] { DoEvents(); });
  // ... and never over the menu labels: a window too narrow for both cuts the status bar's
  // right end, the box with it, as it cuts the last labels.
  Step([&] { Cob_Stock.Left = std::max(ScaleWidth() - (Cob_Stock.Width + 10), SymbolBoxLeft); });
}

void Sheets::Form_Click() {}

void Sheets::Form_MouseMove(int, int, int, int) {
  // Moves arrive in quick succession, so the outline is touched only while it still shows.
  Step([&] {
    if (Rect.Visible) Rect.Visible = false;
  });
}

void Sheets::Cob_Stock_Click() {
  // Set before any view runs, since the views are loaded for CurrentSymbol.
  Step([&] { CurrentSymbol = Cob_Stock.SelectedText(); });
  Step([&] { DoEvents(); });
  // The company views follow the symbol; the market lists and the prices stay as they are.
  const std::string& v = SheetName;
  // The name in SheetName is not always the one RunView takes: "ABS" runs "ABSH", "Call" runs
  // "Calls" and "Put" runs "Puts". v refers to SheetName itself, but the else chain tests nothing
  // more once a view has run.
  if (v == "AIS") RunView("AIS");
  else if (v == "ABS") RunView("ABSH");
  else if (v == "ER") RunView("ER");
  else if (v == "EG") RunView("EG");
  else if (v == "EH") RunView("EH");
  else if (v == "QR") RunView("QR");
  else if (v == "IT") RunView("IT");
  else if (v == "Call") RunView("Calls");
  else if (v == "Put") RunView("Puts");
  Step([&] {
    if (Rect.Visible) Rect.Visible = false;
  });
}

// The symbol is read at the moment of the call, so the text must be built after CurrentSymbol has
// been set.
std::string Sheets::NoInformationText() { return "Pellandor do not have additional information for " + CurrentSymbol; }
