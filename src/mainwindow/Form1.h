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

  // ---- current-prices rows and quotes ----

  // ---- news and the ticker ----

  // ---- commands: menus, picture buttons, tray icon, screen-saver timer, help, web links ----

 private:
  void buildMenus();
  void wireEvents();
  // Each area of the window wires its own controls' events.
  void wireRows();      // row selection and the graph
  void wirePrices();    // current-prices rows
  void wireNews();      // news ticker
  void wireCommands();  // menus, buttons, tray, timer, links
};
