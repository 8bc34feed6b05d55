// A program on the test bench: the headless toolkit, an in-memory settings store, a fresh
// program folder, and the program-wide values as before a start.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ScopedLocale.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/store/SettingsStore.h"
#include "platform/sys/Dialup.h"
#include "platform/sys/Shell.h"
#include "platform/sys/System.h"
#include "platform/ui/Headless.h"
#include "settings/Globals.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pellandor-test-XXXXXX";
    folder = mkdtemp(tmpl);
    store = platform::SettingsStore::memory();
    UseSettingsStore(store.get());
    SetProgramFolder(folder);
    ResetProgramValues();
    platform::UseShell(&shell);
    platform::UseHelp(&help);
    platform::UseDialup(&dialup);
  }
  void TearDown() override {
    ui::forms::closeAll();
    platform::UseShell(nullptr);
    platform::UseHelp(nullptr);
    platform::UseDialup(nullptr);
    UseSettingsStore(nullptr);
    SetProgramFolder("");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // Writes a slot's value, making its key.
  void putSlot(int set, int slot, const std::string& name, const std::string& value) {
    std::string key = SlotKeyPath(SetKeyName(set), slot);
    CreateRegKey(HKEY_CURRENT_USER, key);
    SetRegValue(HKEY_CURRENT_USER, key, name, value);
  }
  void putProduct(const std::string& name, const std::string& value) {
    CreateRegKey(HKEY_CURRENT_USER, ProductKey);
    SetRegValue(HKEY_CURRENT_USER, ProductKey, name, value);
  }
  std::optional<std::string> product(const std::string& name) {
    return GetRegValue(HKEY_CURRENT_USER, ProductKey, name);
  }

  ScopedLocale userLocale{"C.UTF-8"};  // the texts the tests expect; a test may name another
  ui::HeadlessScope ui;
  std::string folder;
  std::unique_ptr<platform::SettingsStore> store;
  platform::RecordingShell shell;
  platform::RecordingHelp help;
  platform::RecordingDialup dialup;  // off line: no active connection
};
