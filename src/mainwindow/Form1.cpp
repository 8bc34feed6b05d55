// The main window's controls as designed, and the wiring of their events to the handlers.
#include "mainwindow/Form1.h"

#include <algorithm>

using namespace ui;

namespace {
constexpr Color Grey = RGB(128, 128, 128);
constexpr Color LightGrey = RGB(192, 192, 192);
}  // namespace

// The reference members are bound here in the order the header declares them. StatusBar1 comes
// before Rect because Rect is created as its child, and a menu comes before its entries because
// `add` is called on it. Moving a declaration in the header would change this order, whatever the
// list below says.
Form1::Form1()
    : Form("Form1"),
      NewsTicker1(make<NewsTicker>(this, "NewsTicker1")),
      StatusBar1(make<PictureBox>(this, "StatusBar1")),
      Rect(make<Shape>(&StatusBar1, "Rect")),
      cmdFind(make<Label>(this, "cmdFind")),
      TrayIcon1(make<TrayIcon>(this, "TrayIcon1")),
      Timer1(make<Timer>(this, "Timer1")),
      RegText(make<TextBox>(this, "RegText")),
      Text2(make<TextBox>(this, "Text2")),
      Text3(make<TextBox>(this, "Text3")),
      Text4(make<TextBox>(this, "Text4")),
      mnuAction(menu("mnuAction", "A&ction")),
      mnu_update(mnuAction.add("mnu_update", "Update Set")),
      mnu_stop(mnuAction.add("mnu_stop", "Stop")),
      mnuStart(menu("mnuStart", "Start")),
      mnuStartAction(mnuStart.add("mnuStartAction", "Action")),
      SHang([this]() -> Menu& {
        // The SAction entries are added while SHang is being bound, which puts them and the
        // separator ahead of "Hang Up" in the popup. This relies on SAction being declared before
        // SHang, so that the array is already constructed here.
        SAction.set(0, &mnuStartAction.add("SAction", "Update Set", 0));
        SAction.set(1, &mnuStartAction.add("SAction", "Stop", 1));
        SAction.set(2, &mnuStartAction.add("SAction", "Load From Disk", 2));
        mnuStartAction.add("sepAction", "-");
        return mnuStartAction.add("SHang", "Hang Up");
      }()),
      mnuStartSets(mnuStart.add("mnuStartSets", "Sets")),
      mnuStartSetting(mnuStart.add("mnuStartSetting", "Setting")),
      mnuStartHelp(mnuStart.add("mnuStartHelp", "Help")),
      SAbout([this]() -> Menu& {
        // Same technique as for SHang: SHelp and SContact are filled on the way to binding SAbout,
        // so both arrays must be declared before it. The third argument of `add` is the index that
        // SHelp_Click and SContact_Click later receive.
        SHelp.set(0, &mnuStartHelp.add("SHelp", "&Pellandor Help", 0));
        SHelp.set(1, &mnuStartHelp.add("SHelp", "Analysts List", 1));
        mnuStartHelp.add("sepHelp1", "-");
        const char* contacts[4] = {"Report On Bugs", "Tell It To Your Friends", "Check For Upgrade", "Contact Us"};
        for (int i = 0; i < 4; ++i) SContact.set(i, &mnuStartHelp.add("SContact", contacts[i], i));
        mnuStartHelp.add("sepHelp2", "-");
        return mnuStartHelp.add("SAbout", "About Pellandor");
      }()),
      SExit([this]() -> Menu& {
        // Runs after Action, Sets, Setting and Help have been added, so the separator and the exit
        // entry close the Start menu.
        mnuStart.add("sepStart", "-");
        return mnuStart.add("SExit", "Shut Down Pellandor");
      }()),
      mnu_tray(menu("mnu_tray", "Tray")),
      Show_mnu(menu("Show_mnu", "Show")),
      mnu_option(menu("mnu_option", "Option")),
      mnu_setting(mnu_option.add("mnu_setting", "Stock &Symbols")),
      mnu_options(mnu_option.add("mnu_options", "&Options")),
      mnuPop(menu("mnuPop", "Web")),
      mnuChart(mnuPop.add("mnuChart", "Charts")),
      MnuNews(mnuPop.add("MnuNews", "News")),
      mnuReport(mnuPop.add("mnuReport", "Reports")),
      mnuProfile(mnuPop.add("mnuProfile", "Profile")),
      mnu_StockPop(menu("mnu_StockPop", "Stock")) {
  SetCaption("Pellandor 3.3");
  BorderStyle = 1;
  MaxButton = false;
  // Width and Height must be set before the layout below, which derives the ticker, status bar and
  // button caption positions from them.
  Width = 9585;
  Height = 6390;
  BackColor = SystemWindow;

  NewsTicker1.Move(0, 0, Width, 405);

  // Rows are 315 high on a pitch of 360, leaving gaps of 45. Row 10 starts at 1200 + 3600 = 4800
  // and ends at 5115, just above the scale captions at 5160.
  for (int k = 0; k <= 10; ++k) {
    auto& row = make<PictureBox>(this, "img", k);
    row.Move(960, 1200 + 360 * k, 6975, 315);
    // The mouse handlers of the rows take X and Y in pixels, although the row itself is placed in
    // the window's larger units.
    row.PixelScale = true;
    row.AutoRedraw = true;
    row.FillStyle = 0;
    row.BorderStyle = 0;
    row.ForeColor = Grey;
    row.BackColor = SystemWindow;
    row.ToolTipText = k == 0 ? "Click For Latest News, Click With Shift For Current Prices" : "Click For Latest News";
    img.set(k, &row);

    // The marker is a child of its row, so its position is relative to that row. It stays hidden
    // at first, as there is nothing to mark yet.
    auto& mark = make<PictureBox>(&row, "PicPoint", k);
    mark.Move(120, 15, 300, 285);
    mark.AutoSize = true;
    mark.BorderStyle = 0;
    mark.Visible = false;
    PicPoint.set(k, &mark);

    auto& cap = make<Label>(this, "lbl", k);
    cap.Move(120, 1260 + 360 * k, 825, 255);
    cap.Transparent = true;
    cap.ForeColor = Grey;
    lbl.set(k, &cap);
  }

  const int lineX[5] = {1200, 2760, 4440, 6000, 7560};
  for (int i = 0; i < 5; ++i) {
    auto& l = make<LineControl>(this, "Line1", i);
    // Equal X1 and X2 make the line vertical. It ends at 5160, where the scale captions begin.
    l.X1 = lineX[i];
    l.X2 = lineX[i];
    l.Y1 = 1320;
    l.Y2 = 5160;
    l.BorderColor = LightGrey;
    Line1.set(i, &l);
  }
  struct ScaleCaption {
    const char* text;
    int left, width, align;
  };
  // The scale runs from Sell on the left to Strong Buy on the right, the reverse of the
  // recommendation numbers, where 1 is Strong Buy and 5 is Sell. The outer captions are aligned to
  // their outer edges and the middle three are centred near their lines.
  const ScaleCaption scale[5] = {{"Sell", 1080, 1095, 0},
                                 {"Underperform", 2160, 1335, 2},
                                 {"Hold", 3480, 1815, 2},
                                 {"Buy", 5280, 1335, 2},
                                 {"Strong Buy", 6600, 1215, 1}};
  for (int i = 0; i < 5; ++i) {
    auto& c = make<Label>(this, "lblImg0", i);
    c.Move(scale[i].left, 5160, scale[i].width, 255);
    c.Caption = scale[i].text;
    c.Alignment = scale[i].align;
    c.ForeColor = Grey;
    c.Transparent = true;
    lblImg0.set(i, &c);
  }

  StatusBar1.Move(0, Height - 285, Width, 285);
  StatusBar1.BackColor = Black;
  StatusBar1.BorderStyle = 0;
  struct PanelDesign {
    const char* caption;
    int left, top, width, height, border;
    const char* tip;
  };
  // The position in this table becomes the index passed to the Panel1 handlers, so entries can't
  // be reordered freely: 0 is Start, 1 to 5 are the set tabs, 6 the status text and 7 the task
  // counter. The last panel ends at 9030 + 555 = 9585, the window's width.
  const PanelDesign panels[8] = {
      {"Start", 0, 35, 1095, 200, 0, "Click here to begin"},
      {"Set1", 1200, 35, 1000, 195, 0, "Double click to modify"},
      {"Set2", 2280, 35, 1000, 195, 0, "Double click to modify"},
      {"Set3", 3360, 35, 1000, 195, 0, "Double click to modify"},
      {"Set4", 4440, 35, 1000, 195, 0, "Double click to modify"},
      {"Set5", 5520, 35, 1005, 195, 0, "Double click to modify"},
      {"", 6975, -15, 2085, 300, 1, ""},
      {"", 9030, -15, 555, 375, 1, "Tasks"},
  };
  for (int k = 0; k < 8; ++k) {
    auto& p = make<Label>(&StatusBar1, "Panel1", k);
    p.Move(panels[k].left, panels[k].top, panels[k].width, panels[k].height);
    p.Caption = panels[k].caption;
    p.BorderStyle = panels[k].border;
    p.ToolTipText = panels[k].tip;
    p.Alignment = 2;
    p.BackColor = Black;
    p.ForeColor = White;
    Panel1.set(k, &p);
  }
  Rect.Move(2400, 0, 1000, 255);
  Rect.ShapeType = Shape::RoundedRectangle;
  Rect.BorderColor = RGB(0, 255, 0);
  Rect.FillTransparent = true;

  struct ButtonDesign {
    int left, top;
    const char* tip;
    const char* caption;
  };
  // The table order fixes the index on which Picture1_Click switches. Button 6 differs from the
  // others below: it is wider, has a white background and does not size itself to its picture.
  const ButtonDesign buttons[7] = {
      {7320, 480, "Connect to the Internet and update data", "Update"},
      {8400, 1080, "Load data/stock details from disk", "Show"},
      {8760, 2160, "Show data sheet", "Data Sheet"},
      {8760, 3360, "link web to selected stocks", "Web"},
      {8520, 4560, "Show ticker", "Ticker"},
      {7440, 5400, "Not available in this  version, Coming Soon....", "Screen"},
      {5640, 5520, "Stocks and program options", "Setting"},
  };
  for (int k = 0; k < 7; ++k) {
    auto& b = make<PictureBox>(this, "Picture1", k);
    b.Move(buttons[k].left, buttons[k].top, k == 6 ? 810 : 750, 375);
    b.BorderStyle = 0;
    b.AutoSize = k != 6;
    b.ToolTipText = buttons[k].tip;
    b.BackColor = k == 6 ? White : SystemWindow;
    Picture1.set(k, &b);
    auto& d = make<Label>(this, "lblDesc", k);
    // Centred under the button, and kept inside the window.
    int w = 1095;
    // For button 6 this gives 5640 + 405 - 547 = 5498, which is kept. A button at 8760 that is 750
    // wide would give 8588, so the limit 9585 - 1095 = 8490 applies instead.
    int left = std::min(buttons[k].left + b.Width / 2 - w / 2, Width - w);
    d.Move(left, buttons[k].top + 375 + 15, w, 225);
    // Caption 0 is also state: RunGoing and Picture1_Click compare it with "Update" and "Stop" to
    // tell whether a run is going. Rewording it here means changing those comparisons too.
    d.Caption = buttons[k].caption;
    d.Alignment = 2;
    d.ForeColor = Grey;
    d.Transparent = true;
    lblDesc.set(k, &d);
  }

  cmdFind.Move(0, 5760, 1215, 255);
  cmdFind.Caption = "Symbol Lookup";
  cmdFind.ForeColor = RGB(0, 0, 255);
  cmdFind.SetFontUnderline(true);
  cmdFind.Transparent = true;
  cmdFind.Pointer = MousePointer::Custom;

  TrayIcon1.ToolTipText = "Double Click To Update";
  // One tick per second. Timer1_Timer compares its tick count with the delay in minutes times 60,
  // so a delay of 10 minutes needs 600 ticks; another interval would stretch or shrink that delay.
  Timer1.Interval = 1000;
  for (TextBox* t : {&RegText, &Text2, &Text3, &Text4}) t->Visible = false;

  // The menus must be built first, because the wiring loops over SSet, mFile, Showmenu and
  // mnuStockPop and would attach no handlers to arrays that are still empty.
  buildMenus();
  wireEvents();
}

Form1::~Form1() = default;

void Form1::buildMenus() {
  // No run is going at startup, so the stop entries of the action, Start and tray menus all begin
  // disabled.
  mnu_stop.Enabled = false;
  SAction(1).Enabled = false;
  // Menu indexes start at 0 while the set tabs in Panel1 start at 1: SSet(0) is captioned "Set1",
  // like tab 1.
  for (int i = 0; i < 5; ++i) SSet.set(i, &mnuStartSets.add("SSet", "Set" + std::to_string(i + 1), i));
  SSet(0).Checked = true;
  SSetting.set(0, &mnuStartSetting.add("SSetting", "Stock Symbols", 0));
  SSetting.set(1, &mnuStartSetting.add("SSetting", "Option", 1));

  const char* tray[] = {"Update", "Stop", "-", "Setting", "Analysts", "About", "-"};
  for (int i = 0; i < 7; ++i) mFile.set(i, &mnu_tray.add("mFile", tray[i], i));
  // Close has index 10, not 7, and mFile_Click switches on that number. Indexes 7 to 9 are not
  // filled. The separators at 2 and 6 do take a place in the array, and wireCommands skips them.
  mFile.set(10, &mnu_tray.add("mFile", "Close", 10));
  mFile(1).Enabled = false;

  Showmenu.set(0, &Show_mnu.add("Showmenu", "Analyst Recommendations  Graph", 0));
  Showmenu.set(1, &Show_mnu.add("Showmenu", "Current Prices", 1));
  // Exactly one view entry is checked at a time; Showmenu_Click clears both before checking the
  // chosen one.
  Showmenu(0).Checked = true;

  // mnuStockPop_Click acts on indexes 3 and 5, so inserting an entry ahead of them would shift the
  // commands.
  const char* stock[] = {"Enter Purchase", "Enter Sale", "-", "Update Selected", "-", "Stock Properties"};
  for (int i = 0; i < 6; ++i) mnuStockPop.set(i, &mnu_StockPop.add("mnuStockPop", stock[i], i));
  mnuStockPop(0).Enabled = false;
  mnuStockPop(1).Enabled = false;
}

void Form1::wireEvents() {
  OnLoad = [this] { Form_Load(); };
  OnClick = [this] { Form_Click(); };
  OnMouseMove = [this](int b, int s, int x, int y) { Form_MouseMove(b, s, x, y); };
  // `cancel` is passed by reference, so a value that Form_Unload writes gets back to the form.
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };

  for (auto& [k, p] : Panel1) {
    // The key is copied to a plain local because a C++17 lambda can't capture a structured
    // binding. Capturing the copy by value also gives each panel's handlers their own index after
    // the loop has moved on.
    int i = k;
    p->Click = [this, i] { Panel1_Click(i); };
    p->DblClick = [this, i] { Panel1_DblClick(i); };
    p->MouseDown = [this, i](int b, int s, int x, int y) { Panel1_MouseDown(i, b, s, x, y); };
    p->MouseMove = [this, i](int b, int s, int x, int y) { Panel1_MouseMove(i, b, s, x, y); };
    p->MouseUp = [this, i](int b, int s, int x, int y) { Panel1_MouseUp(i, b, s, x, y); };
  }
  for (auto& [i, m] : SSet) {
    int n = i;
    m->Click = [this, n] { SSet_Click(n); };
  }
  mnuStartSets.Click = [this] { mnuStart_Click(); };
  mnuStart.Click = [this] { mnuStart_Click(); };

  mnu_update.Click = [this] { mnu_update_Click(); };
  mnu_stop.Click = [this] { mnu_stop_Click(); };
  SAction(0).Click = [this] { mnu_update.Choose(); };
  SAction(1).Click = [this] { mnu_stop.Choose(); };
  mFile(0).Click = [this] { mnu_update.Choose(); };
  mFile(1).Click = [this] { mnu_stop.Choose(); };

  Inet1.StateChanged = [this](int state) { Inet1_StateChanged(int16_t(state)); };
  // Gives Inet1 a callback that runs pending window events, so clicks can be handled whenever it
  // is called.
  Inet1.PumpEvents = [] { ui::DoEvents(); };

  wireRows();
  wirePrices();
  wireNews();
  wireCommands();
}

// Only the relative part has its backslashes turned into slashes, and no separator is inserted
// between the two parts. With Path "/opt/app", "\Cache\News" gives "/opt/app/Cache/News", while
// "Cache" without its leading backslash would give "/opt/appCache". An empty argument returns Path
// unchanged.
std::string Form1::At(std::string_view relative) const {
  std::string p = Path;
  for (char c : relative) p += c == '\\' ? '/' : c;
  return p;
}
