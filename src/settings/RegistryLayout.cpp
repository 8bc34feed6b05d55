/*
 * Builds each key path on ProductKey, so SlotKeyPath("Set2", 3) ends in "\Set2\Stock3".
 */
#include "settings/RegistryLayout.h"

std::string SetsKey() { return std::string(ProductKey) + "\\Sets"; }

std::string SetKeyPath(std::string_view setKey) {
  std::string path(ProductKey);
  path += '\\';
  path += setKey;
  return path;
}

std::string SlotKeyPath(std::string_view setKey, int slot) {
  return SetKeyPath(setKey) + "\\Stock" + std::to_string(slot);
}

std::string SetKeyName(int n) { return "Set" + std::to_string(n); }

// Sets count from 1, slots from 0: index 14 is slot 3 of "Set2", and SlotIndexOf(2, 3) returns 14.
SlotRef SlotOfIndex(int j) { return {SetKeyName(j / SlotsPerSet + 1), j % SlotsPerSet}; }

int SlotIndexOf(int setNumber, int slot) { return (setNumber - 1) * SlotsPerSet + slot; }
