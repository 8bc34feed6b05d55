// The data sheet: one table of a cached page, or the stored quotes, in a grid, view by view.
// A black status bar at the bottom edge is its menu bar: seven labels, five of which open
// popup menus, a hover frame that follows the mouse over them, and the symbol box.
//
// Every view fills the grid FG the same way: row 0 the titles (the only fixed row), row 1
// a spacer of height 0, the data from row 2 on, a link cell's text blue and underlined with
// its address in a column of the same row that the view's column fitter makes 0 wide;
// redrawing off and the hourglass while it fills. A view that fails shows its message with
// CleanFG (or in a "Bad Downloaded Data" box).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/html/HtmlDatabase.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Ui.h"
#include "update/Sites.h"

class Sheets : public ui::Form {
 public:
  Sheets();
  ~Sheets() override;

  // ---- controls ----
  ui::Grid& FG;
  ui::TextBox& RegText;      // hidden: scratch box of the report writers
  ui::Frame& frmQC;          // hidden: the ratio-chart links
  ui::Array<ui::Label> lbl_QC;  // 0..20 inside frmQC
  ui::PictureBox& Status1;   // the status bar, along the bottom edge
  ui::ComboBox& Cob_Stock;   // the symbol box, at the status bar's right end
  ui::Shape& Rect;           // the hover frame
  ui::Array<ui::Label> Panel1;  // 0 Start, 1 Consultation, 2 Stock Data, 3 Options, 4 News,
                                // 5 Ratios Graphs, 6 Reports

  // ---- menus, shown as popups of the status-bar labels ----
  ui::Menu& mnu_Start;
  ui::Array<ui::Menu> MnuClose;   // 0 "Close DataSheet", 1 separator, 2 "Shut Down Pellandor"
  ui::Menu& mnuDaily;
  ui::Array<ui::Menu> mnu_Daily;  // 0..15 (14 and 15 disabled)
  ui::Menu& mnu_SEC;
  ui::Array<ui::Menu> mnuSEC;     // 0..6
  ui::Menu& mnu_Options;
  ui::Array<ui::Menu> mnuOpt;     // 0 "Calls", 1 "Puts"
  ui::Menu& mnu_Reports;
  ui::Array<ui::Menu> mnuRpt;     // 0 "HTML"; 1..5 disabled

  // ---- window-wide state ----
  // The view shown: "Current", "SUP", "WINLOS", "BR", "Upgrade", "Downgrade", "Coverage",
  // "ABS", "AIS", "EG", "EH", "ER", "IT", "QR", "Call" or "Put"; empty before the load.
  std::string SheetName;
  // The big-movers list last chosen ("brPG", "brPL", "brVG", "brVL", "br52-WPH", "br52-WPL",
  // "brMAS").
  std::string BRList;
  // The status-bar label of the menu group whose view is shown: 1, 2 or 3.
  uint8_t CurPanel = 0;
  // The grid's place as read at the load; the resize keeps it there.
  int16_t GridLeft = 0, GridTop = 0;
  // The sort last applied by a double click: 1 ascending, 2 descending; none before the first.
  std::optional<int16_t> SortDirection;
  // The column drag: armed by a press on the title row (-1 true, 0 false); the column taken
  // (-1 none yet); where the press was.
  int16_t DragArmed = 0;
  int16_t DragCol = 0;
  int16_t DragStartX = 0, DragStartY = 0;

  // The page table of the view shown, kept until the next view replaces it.
  std::shared_ptr<platform::HtmlDatabase> DB;
  platform::RecordSet RS;
  // Scratch of the views: the table's name, its records (field, record), its counts.
  std::string TableName;
  platform::Rows SheetRows;
  int16_t RecCount = 0;
  int16_t FldCount = 0;
  // The unit width of the last column fitting.
  int16_t FitUnit = 0;

  // ---- the window ----
  void Form_Load();
  void Form_Resize();
  void Form_Click();
  void Form_MouseMove(int Button, int Shift, int X, int Y);
  void Cob_Stock_Click();

  // ---- status bar and popups ----
  void CleanPanel();
  void Panel1_Click(int Index);
  void Panel1_MouseDown(int Index, int Button, int Shift, int X, int Y);
  void Panel1_MouseMove(int Index, int Button, int Shift, int X, int Y);
  void Panel1_MouseUp(int Index, int Button, int Shift, int X, int Y);
  void MnuClose_Click(int Index);
  void mnu_Daily_Click(int Index);
  void mnuSEC_Click(int Index);
  void mnuOpt_Click(int Index);
  void mnuRpt_Click(int Index);

  // ---- the grid ----
  void FG_Click();
  void FG_DblClick();
  void FG_MouseDown(int Button, int Shift, int x, int y);
  void FG_MouseMove(int Button, int Shift, int x, int y);
  void FG_MouseUp(int Button, int Shift, int x, int y);
  void FG_DragDrop(ui::Control& Source, int x, int y);
  // The site whose page a view with links shows (none for a view without links): an address
  // relative to the site's root is opened, and reported, on that site.
  static std::optional<Site> LinkSiteOf(const std::string& sheetName);
  // Gives the grid's current cell the look of a link (blue, underlined) when `address` is one
  // the program opens for a page of `site`: an absolute http or https address, or one
  // relative to the site's root; otherwise the cell is plain text (false).
  bool LinkLook(Site site, const std::string& address);
  // The same look for a cell already known to be a link or not.
  bool LinkLook(bool link);
  // What a click on the link cell of `row` opens in the view shown: its address made whole,
  // or empty when the view has no links or the row's address is refused.
  std::string LinkTarget(int row) const;
  // The index of cell (r, c) in the grid's TextArray: Cols * r + c. Throws
  // std::overflow_error when that leaves the 16-bit range.
  int16_t Fgi(int16_t r, int16_t c) const;
  // Shows msg in place of a view: as the caption and alone in the grid's first cell, the
  // grid emptied to 20 rows, column 0 as wide as the grid, no grid lines.
  void CleanFG(const std::string& msg);
  // Sorts all rows ascending, column 0 first.
  void DoSort();
  // "Pellandor do not have additional information for " and the symbol.
  static std::string NoInformationText();

  // ---- column fitters ----
  void FixAIS();
  void FixWinLos();
  void FixABS();
  void FixSUP();
  void FixEH();
  void FixEG();
  void FixER();
  void FixQR();
  void FixIT();
  void FixBR();
  void FixOptions();
  void FixUpDown();
  void FixCoverage();
  // The fitter that the resize runs for a view (nullptr: none).
  using Fitter = void (Sheets::*)();
  static Fitter FitterOf(const std::string& sheetName);

  // Runs a view routine by its name ("Sup", "ReadStkPrice", "WinLos", "BR", "ABSH", ...;
  // WinLos and BR get arg), or the report export ("Exoprt_HTML"). The popups, the symbol box
  // and the load run them through it; tests put a recorder in ViewRunner's place.
  void RunView(const std::string& routine, std::string arg = "");
  std::function<void(Sheets&, const std::string& routine, std::string& arg)> ViewRunner;

  // ---- views ----
  void ReadStkPrice();
  void ABSH();
  void AIS();
  void Sup();
  void WinLos(std::string& File);
  void ER();
  void EG();
  void EH();
  void IT();
  void QR();
  void BR(std::string& List);
  void Calls();
  void Puts();
  void Upgrade();
  void Downgrades();
  void Coverage();
  // (views: further declarations below this line)
  // A page view's reading failure, told by its condition (a page-reader number, 0 for any
  // other failure): 9, 3011 and 3265 show noInformation in the grid, 3274 shows badData in a
  // "Bad Downloaded Data" box and leaves the grid as it was, any other empties the grid.
  void ShowReadFailure(int condition, const std::string& noInformation, const std::string& badData);
  // Puts item i of strCaptions into the title cell of column i.
  static void SetGridTitle(ui::Grid& grd, const std::vector<std::string>& strCaptions);

  // ---- ratio-chart links ----
  void lbl_QC_Click(int Index);
  // (ratio-chart links: further declarations below this line)
  // A press on the frame outside its links hides it.
  void frmQC_MouseDown(int Button, int Shift, int X, int Y);
  // The chart page of link Index (0..20) for a symbol; empty for another index.
  static std::string RatioChartAddress(int Index, const std::string& Symbol);

  // ---- reports ----
  void Exoprt_HTML();
  // (reports: further declarations below this line)
  // The company name of the stock shown, set by Exoprt_HTML before every report; empty
  // until the first one.
  std::string CompanyName;
  // The writers, one per view with a report; each writes its page from the grid as shown
  // and opens it in the browser.
  void ExpABS();
  void ExpAIS();
  void ExpSUP();
  void ExpCurrent();
  void ExpWinners();
  void ExpIT();
  void ExpQR();
  void ExpBR();
  void ExpCall();
  void ExpPuts();
  void ExpUpgrades();
  void ExpDowngrade();
  void ExpCoverage();
  // CurrentSymbol passed through RegText: the symbol of a report's file name.
  std::string ReportSymbol();

 private:
  // True when the program folder holds prefix, CurrentSymbol and ".Sh"; else a message box.
  bool CheckFile(const std::string& prefix);
  void buildControls();
  void buildMenus();
  void wireEvents();
  void restoreDesign();
};
