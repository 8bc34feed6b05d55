// The program's start: one copy only, the splash for the stored delay, then the main window.
#pragma once

#include <functional>
#include <optional>
#include <string>

struct StartupHooks {
  // True when another copy of the program runs.
  std::function<bool()> anotherCopyRuns;
  // Runs once the program knows it is the only copy, before anything is shown.
  std::function<void()> firstCopy;
};
void SetStartupHooks(StartupHooks hooks);

// The splash pause in milliseconds for a stored "SplashDelay" (nothing = missing).
int SplashPauseMs(const std::optional<std::string>& stored);
// The screen-saver delay in minutes for a stored "SaverDelay".
int SaverMinutes(const std::optional<std::string>& stored);

void Main();
