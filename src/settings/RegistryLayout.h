// Where the program keeps its settings, its five stock sets and what it stores per stock: the
// key paths under HKEY_CURRENT_USER.
//
// ProductKey holds the program-wide values; ProductKey\Sets the display names of the sets
// (values "Set1".."Set5"); ProductKey\Set<n> is set n; ProductKey\Set<n>\Stock<k> is slot k
// (0..10) of set n, with the values Symbol, Low, High, Name, Time, Data and Rec.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view ProductKey = "Software\\Tirvak\\Pellandory";

inline constexpr int SetCount = 5;      // sets 1..5
inline constexpr int SlotsPerSet = 11;  // slots 0..10
inline constexpr int SlotCount = SetCount * SlotsPerSet;

// ProductKey\Sets.
std::string SetsKey();
// ProductKey\<setKey>, for a set key name such as "Set1".
std::string SetKeyPath(std::string_view setKey);
// ProductKey\<setKey>\Stock<slot>, the slot number in decimal without leading zeros.
std::string SlotKeyPath(std::string_view setKey, int slot);
// "Set1".."Set5" for n = 1..5.
std::string SetKeyName(int n);

// The running number 0..54 over all slots, set by set: 0..10 are slots 0..10 of Set1, 11..21
// those of Set2, and so on. The walks over all slots go in this order.
struct SlotRef {
  std::string setKey;  // "Set1".."Set5"
  int slot;            // 0..10
};
SlotRef SlotOfIndex(int j);                // j = 0..54
int SlotIndexOf(int setNumber, int slot);  // set 1..5, slot 0..10
