#include "settings/Startup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mainwindow/Form1.h"
#include "platform/store/SettingsStore.h"
#include "platform/sys/System.h"
#include "settings/Globals.h"
#include "settings/RegistryLayout.h"
#include "settings/frmSplash.h"
#include "settings/mdlRegistry.h"

namespace {
StartupHooks gHooks;

// A number as the text starts with one (blanks before it allowed, a fraction allowed);
// nothing when the text is no number.
std::optional<double> LeadingNumber(const std::string& s) {
  const char* p = s.c_str();
  while (*p == ' ') ++p;
  if (!*p) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(p, &end);
  if (end == p || !std::isfinite(v)) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end) return std::nullopt;
  return v;
}
}  // namespace

void SetStartupHooks(StartupHooks hooks) { gHooks = std::move(hooks); }

int SplashPauseMs(const std::optional<std::string>& stored) {
  if (!stored) return 5000;
  auto v = LeadingNumber(*stored);
  if (!v) return 0;
  // Kept within the options dialog's range, so a hand-edited value cannot freeze the start.
  double seconds = std::clamp(*v, 0.0, 20.0);
  return int(std::lround(seconds * 1000));
}

int SaverMinutes(const std::optional<std::string>& stored) {
  if (!stored) return 12;
  auto v = LeadingNumber(*stored);
  if (!v || *v < 0) return 0;
  return int(std::min(*v, 32767.0));
}

void Main() {
  // 1. One copy only: a second one ends at once, silently. The lock is on the store itself,
  // so a copy that reaches it by another path, or with another session's environment, finds it.
  bool another = gHooks.anotherCopyRuns
                     ? gHooks.anotherCopyRuns()
                     : !platform::AcquireSingleInstance(platform::SettingsStore::defaultFile());
  if (another) return;
  if (gHooks.firstCopy) gHooks.firstCopy();

  // 2..4. The values the whole run needs.
  MenuHeight = platform::MenuHeight();
  int pause = SplashPauseMs(GetRegValue(HKEY_CURRENT_USER, ProductKey, "SplashDelay"));
  SaverDelayMinutes = SaverMinutes(GetRegValue(HKEY_CURRENT_USER, ProductKey, "SaverDelay"));

  // 5..7. The splash, for the pause; the program handles nothing meanwhile.
  auto& splash = ui::Instance<frmSplash>();
  splash.Show();
  splash.Refresh();
  ui::Sleep(pause);
  splash.Unload();

  // 8. The main window.
  ui::Instance<Form1>().Show();
}
