// The main window's load: placement, the registry keys made sure of, the set captions, the
// symbol list, the cache folders, the view and the bar style; and the window's own events.
#include <charconv>

#include "mainwindow/Form1.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Files.h"
#include "platform/sys/System.h"
#include "settings/Globals.h"
#include "settings/Options.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"

namespace {

// The folders of the cache, created in this order when missing.
constexpr const char* CacheTree[10] = {
    "\\Cache",
    "\\Cache\\Chart",
    "\\Cache\\News",
    "\\Cache\\DataSheet",
    "\\Cache\\Reports",
    "\\Cache\\Reports\\Annual Balance Shit",
    "\\Cache\\Reports\\Annual Income statement",
    "\\Cache\\Reports\\Options",
    "\\Cache\\Reports\\Insiders Traders",
    "\\Cache\\Reports\\Quarterly Reports",
};

// A whole decimal number, blanks around it allowed; nothing for any other text.
std::optional<long> WholeNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

void Form1::Form_Load() {
  // 1. Centred across, near the top.
  Move((ui::Screen().widthTwips - ScaleWidth()) / 2, 10);

  // 2. The window-wide state.
  Path = ProgramFolder();
  Capt = Caption();
  Cancel = 0;
  CurrentSetKey = "Set1";

  // 3. The ticker starts empty.
  NewsTicker1.Text = "";

  // The picture buttons show their normal picture (a missing file leaves them bare).
  ui::Picture normal = ui::LoadPicture(PictureFile(Path, "B1.kep"));
  if (!normal.empty())
    for (auto& [k, button] : Picture1) button->SetPicture(normal);
  TrayIcon1.Icon = ui::LoadPicture(PictureFile(Path, "pellandor16.png"));
  Icon = ui::LoadPicture(PictureFile(Path, "pellandor.png"));
  cmdFind.MouseIcon = ui::LoadPicture(PictureFile(Path, "link.cur.png"));

  // 4. The keys every later step writes into.
  CreateRegKey(HKEY_CURRENT_USER, ProductKey);
  CreateRegKey(HKEY_CURRENT_USER, SetKeyPath(CurrentSetKey));
  CreateRegKey(HKEY_CURRENT_USER, SetsKey());

  // 5. Written at every start; nothing reads it back.
  SetRegValue(HKEY_CURRENT_USER, ProductKey, "Path", Path);

  // 6. The set captions.
  LoadSets();

  // 7. The symbols of all five sets.
  LoadData();

  // 8. The cache folders, each only when nothing of that name exists.
  for (const char* folder : CacheTree) {
    std::string full = At(folder);
    if (platform::files::Exists(full)) continue;
    if (platform::files::CreateFolder(full)) ui::DoEvents();
  }
  // What writes killed in an earlier run left behind in the folders the program writes.
  platform::files::RemoveLeftoverParts(Path);
  for (const char* folder : CacheTree) platform::files::RemoveLeftoverParts(At(folder));

  // 9. The view to start in.
  auto sw = WholeNumber(GetRegText(HKEY_CURRENT_USER, std::string(ProductKey) + "\\", "Switch"));
  ViewMode = (sw && *sw == 1) ? "Details" : "Pic";

  // 10. The bar style; anything but 0..10 gives the first style.
  auto bar = WholeNumber(GetRegText(HKEY_CURRENT_USER, std::string(ProductKey) + "\\", "PicBar"));
  int style = (bar && *bar >= 0 && *bar <= 10) ? int(*bar) : 0;
  BarPicture = BarStyleTable[style].bar;
  MarkerPicture = BarStyleTable[style].marker;
  if (BarPicture.empty()) {
    BarPicture = BarStyleTable[0].bar;
    MarkerPicture = BarStyleTable[0].marker;
  }
}

void Form1::LoadData() {
  for (int n = 1; n <= 5; ++n)
    for (int k = 0; k <= 10; ++k) {
      std::string symbol = GetRegText(HKEY_CURRENT_USER, SlotKeyPath(SetKeyName(n), k), "Symbol");
      if (!symbol.empty()) AllSymbols.push_back(symbol);
    }
}

void Form1::Form_Click() { Rect.Visible = false; }

void Form1::Form_MouseMove(int, int, int, int) {
  if (ButtonLit) {
    // The update button keeps its running picture while a run goes on.
    int first = lblDesc(0).Caption == "Stop" ? 1 : 0;
    // A missing picture leaves the buttons as they are.
    ui::Picture normal = ui::LoadPicture(PictureFile(Path, "B1.kep"));
    if (!normal.empty())
      for (int i = first; i <= 6; ++i) Picture1(i).SetPicture(normal);
    ButtonLit = false;
  }
  if (Rect.Visible) Rect.Visible = false;
  ui::DoEvents();
}

void Form1::Form_Unload(int&) {
  CloseHelp();
  // Closed while a run goes on (the update button offers Stop), the window would leave the run
  // fetching out of sight, and the program with it: the run stops and the program ends, as
  // the tray menu's Close does.
  if (lblDesc(0).Caption == "Stop") StopAndEnd();
}
