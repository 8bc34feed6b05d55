// The main window: the eleven stock rows of the set shown, the status bar with its set tabs,
// the picture buttons, the ticker, the tray icon, and the update run's tasks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/Inet.h"
#include "platform/ui/Ui.h"

class Form1 : public ui::Form {
 public:
  Form1();
  ~Form1() override;

  // ---- controls ----
  ui::NewsTicker& NewsTicker1;
  ui::Array<ui::PictureBox> img;       // rows 0..10
  ui::Array<ui::PictureBox> PicPoint;  // marker inside img(k)
  ui::Array<ui::Label> lbl;            // row captions
  ui::Array<ui::LineControl> Line1;    // the graph's scale 0..4
  ui::Array<ui::Label> lblImg0;        // scale captions 0..4
  ui::PictureBox& StatusBar1;
  ui::Array<ui::Label> Panel1;         // 0 Start, 1..5 set tabs, 6 status text, 7 task counter
  ui::Shape& Rect;
  ui::Array<ui::PictureBox> Picture1;  // picture buttons 0..6
  ui::Array<ui::Label> lblDesc;        // their captions
  ui::Label& cmdFind;
  ui::TrayIcon& TrayIcon1;
  ui::Timer& Timer1;
  ui::TextBox& RegText;
  ui::TextBox& Text2;
  ui::TextBox& Text3;
  ui::TextBox& Text4;
  platform::Inet Inet1;

  // ---- menus (all hidden as a bar; shown as popups) ----
  ui::Menu& mnuAction;  // "A&ction": the run's own entries
  ui::Menu& mnu_update;
  ui::Menu& mnu_stop;
  ui::Menu& mnuStart;
  ui::Menu& mnuStartAction;
  ui::Array<ui::Menu> SAction;  // 0 "Update Set", 1 "Stop", 2 "Load From Disk"
  ui::Menu& SHang;
  ui::Menu& mnuStartSets;
  ui::Array<ui::Menu> SSet;     // 0..4
  ui::Menu& mnuStartSetting;
  ui::Array<ui::Menu> SSetting;  // 0 "Stock Symbols", 1 "Option"
  ui::Menu& mnuStartHelp;
  ui::Array<ui::Menu> SHelp;     // 0 help, 1 analysts list
  ui::Array<ui::Menu> SContact;  // 0..3
  ui::Menu& SAbout;
  ui::Menu& SExit;
  ui::Menu& mnu_tray;
  ui::Array<ui::Menu> mFile;     // 0 Update, 1 Stop, 3 Setting, 4 Analysts, 5 About, 10 Close
  ui::Menu& Show_mnu;
  ui::Array<ui::Menu> Showmenu;  // 0 graph, 1 current prices
  ui::Menu& mnu_option;
  ui::Menu& mnu_setting;
  ui::Menu& mnu_options;
  ui::Menu& mnuPop;
  ui::Menu& mnuChart;
  ui::Menu& MnuNews;
  ui::Menu& mnuReport;
  ui::Menu& mnuProfile;
  ui::Menu& mnu_StockPop;
  ui::Array<ui::Menu> mnuStockPop;  // 0, 1 disabled, 3 Update Selected, 5 Stock Properties

  // ---- window-wide state ----
  std::string Path;  // the program folder
  std::string Capt;  // the caption at load
  int16_t Cancel = 0;
  bool ButtonLit = false;
  std::string StockCaption;

  // The full path of a program-folder path written the Windows way ("\Cache\News").
  std::string At(std::string_view relative) const;

  // ---- the window's load and its own events ----
  void Form_Load();
  void LoadData();
  void Form_Click();
  void Form_MouseMove(int button, int shift, int x, int y);
  void Form_Unload(int& cancel);

  // ---- status bar, set tabs and set choice ----
  void LoadSets();
  void CleanPanel();
  void Clear();
  void Panel1_Click(int k);
  void Panel1_DblClick(int k);
  void Panel1_MouseDown(int k, int button, int shift, int x, int y);
  void Panel1_MouseMove(int k, int button, int shift, int x, int y);
  void Panel1_MouseUp(int k, int button, int shift, int x, int y);
  void SSet_Click(int i);
  void mnuStart_Click();
  void RedrawRows();  // the rows of CurrentSetKey in ViewMode

  // ---- the rows (drawn by the graph and current-prices views) ----
  void LoadFromDisk();
  void LoadDetails();
  void LoadOneStockDetatils(const std::string& Symbol, const std::string& CurrentSet, int16_t Cout);

  // ---- the update run ----
  void mnu_update_Click();
  void mnu_stop_Click();
  void UpdateSelected();
  void Panel7(int16_t Task);
  void Inet1_StateChanged(int16_t State);
  platform::Inet* ActiveInet = nullptr;
  // Starts fetching the page a task will ask for next while it handles the one it has.
  void FetchAhead(const std::string& url);
  int16_t TaskCount = 0;
  int16_t TasksLeft = 0;
  std::string msg;

  // Performs task i of the task table (tests put a recorder in its place).
  std::function<void(Form1&, int)> TaskRunner;

  // The tasks, in run order.
  void UpdateRec();
  void UpdateCurrentPrices();
  void UpdateNews();
  void UpdateAnnualReport(const std::string& kind, const std::string& text);
  void UpdateEE();
  void UpdateQR();
  void UpdateIT();
  void UpdateOptions();
  void UpdateSurp();
  void UpdateWinners();
  void UpdateLosser();
  void UpdateBigReports(const std::string& Action, const std::string& OutPut, const std::string& Caption);
  void UpdateUpDown();

  // ---- row selection and the analysts' graph ----
  // Row k shows slot k of CurrentSetKey. A click selects the row's stock (CurrentSymbol,
  // CurrentStockIndex), puts its cached news into the ticker and highlights the row's label;
  // any other press but the right button's shows a border until released; the right button
  // opens the stock menu, which acts on the stock selected when it opens. Pointing at a row
  // or a label sets StockCaption and the tooltips. A press on a row's marker counts as one on
  // its row. X and Y are in the row's pixels.
  void img_Click(int Index);
  void img_MouseDown(int Index, int Button, int Shift, int X, int Y);
  void img_MouseUp(int Index, int Button, int Shift, int X, int Y);
  void img_MouseMove(int Index, int Button, int Shift, int X, int Y);
  void lbl_MouseMove(int Index, int Button, int Shift, int X, int Y);
  // The stock menu opens: its "Update" entry names the selected stock, usable only with one.
  void mnu_StockPop_Click();
  // The left edge, in pixels inside its row, of the marker of an average recommendation R
  // (1 Strong Buy .. 5 Sell) on a row W pixels wide. Not clamped: values outside 1..5 fall
  // beside the bar.
  static double MarkerLeft(double R, double W);

  // ---- current-prices rows and quotes ----
  // The quote file of the current-prices task and its backup, both full paths. Action -1
  // sets LocalFile aside: when it exists it replaces BackupFile and is deleted. Action 0 puts
  // it back when the new LocalFile is too small: under 50 bytes it is deleted and BackupFile,
  // when there is one, becomes LocalFile again. Any other Action does nothing. A step that
  // fails (a missing LocalFile at Action 0 included) throws std::runtime_error and leaves
  // the files as that step found them.
  void FileBackup(const std::string& LocalFile, const std::string& BackupFile, int16_t Action);

  // ---- news and the ticker ----
  // The story addresses of the news shown in the ticker, in the order they stand in the news
  // text, counted from 1, each with the number of the news item it stands in (the items of
  // the text are separated by ";" outside the addresses, counted from 1). There is no list
  // until the first ExtractLink or Clear; Clear makes an empty one.
  class NewsLinkList {
   public:
    void Clear() { made_ = true; items_.clear(); newsItems_.clear(); }
    void Add(std::string address, int newsItem) {
      made_ = true;
      items_.push_back(std::move(address));
      newsItems_.push_back(newsItem);
    }
    bool Exists() const { return made_; }
    int Count() const { return int(items_.size()); }
    // Address i, 1 <= i <= Count(); nullptr for any other i.
    const std::string* Item(int i) const { return i >= 1 && i <= Count() ? &items_[size_t(i - 1)] : nullptr; }
    // The story of news item k: the first address that stands in it; nullptr when it has none.
    const std::string* ForNewsItem(int k) const {
      for (size_t i = 0; i < items_.size(); ++i)
        if (newsItems_[i] == k) return &items_[i];
      return nullptr;
    }
    const std::vector<std::string>& items() const { return items_; }

   private:
    bool made_ = false;
    std::vector<std::string> items_;
    std::vector<int> newsItems_;
  };
  NewsLinkList NewsLinks;

  // The news text of a stock: the lines of its news file without their enclosing quotes,
  // joined without separators; empty text when there is none. A missing file also puts
  // "Please Update For Latest News" into the ticker.
  std::string ReadLocalText(const std::string& Symbol);
  // NewsLinks becomes the addresses marked by "#" pairs in Str.
  void ExtractLink(const std::string& Str);
  // Str without its "#"-marked addresses and their "#".
  std::string ExtractData(const std::string& Str);
  // A click on ticker item Item (from 1; item 1 names the stock): opens the story of news
  // item Item - 1.
  void NewsTicker1_ItemClick(int16_t Item);

  // ---- commands: menus, picture buttons, tray icon, screen-saver timer, help, web links ----
  // The entries of the Web menu's submenus (the submenus themselves are mnuChart and MnuNews):
  // Charts 0..11 with separators at 1, 3, 7 and 9; News 0..3.
  ui::Array<ui::Menu> mnuChartEntry;
  ui::Array<ui::Menu> MnuNewsEntry;
  int16_t SaverSeconds = 0;  // timer ticks since the load or the last screen-saver start
  std::string SymbolLetter;  // first character of CurrentSymbol, in lower case
  // Where the mouse was last pressed or released on a picture button, in window twips: the
  // buttons' menus open there.
  int ButtonMouseX = 0, ButtonMouseY = 0;

  // The companion ticker program, looked for in the program folder.
  static constexpr const char* TickerProgramName = "pellandor-ticker";
  std::string TickerDownloadAddress() const;

  // Start menu, tray menu, Setting menu and view menu.
  void SAction_Click(int Index);
  void SHang_Click();
  void SSetting_Click(int Index);
  void SHelp_Click(int Index);
  void SAbout_Click();
  void SExit_Click();
  void mFile_Click(int Index);
  void mnu_setting_Click();
  void mnu_options_Click();
  void Showmenu_Click(int Index);
  // Picture buttons.
  void Picture1_Click(int Index);
  void Picture1_MouseDown(int Index, int Button, int Shift, int X, int Y);
  void Picture1_MouseMove(int Index, int Button, int Shift, int X, int Y);
  void Picture1_MouseUp(int Index, int Button, int Shift, int X, int Y);
  // Screen-saver timer, tray icon, bare status bar.
  void Timer1_Timer();
  void TrayIcon1_DblClick();
  void TrayIcon1_MouseDown(int16_t Button);
  void StatusBar1_MouseDown(int Button, int Shift, int X, int Y);
  void StatusBar1_MouseMove(int Button, int Shift, int X, int Y);
  void HangUpDialUp();
  void mnuHelpContents_Click();
  void CloseHelp();
  // Stops a run going and ends the program at once (the tray menu's Close).
  [[noreturn]] void StopAndEnd();
  // Web and mail links.
  void mnuChart_Click(int Index);
  void MnuNews_Click(int Index);
  void mnuReport_Click();
  void mnuProfile_Click();
  void cmdFind_Click();
  void SContact_Click(int Index);
  // The stock properties dialog: a row's double click and the stock popup's entries.
  void img_DblClick(int Index);
  void mnuStockPop_Click(int Index);

 private:
  void buildMenus();
  void wireEvents();
  // Each area of the window wires its own controls' events.
  void wireRows();      // row selection and the graph
  void wirePrices();    // current-prices rows
  void wireNews();      // news ticker
  void wireCommands();  // menus, buttons, tray, timer, links
};

// Links, reports and mail are handed to the user's opener: when it cannot be started (or
// finds no browser or mail program), the user is told so once.
void TellOnceWhenNothingOpens();
std::string NothingOpensText();
