// Tests of the program's registry operations and of the layout of its keys: the read-back
// rule every window relies on, writes only into existing keys, slot numbering, and the
// inner steps on an open key.
#include "settings/mdlRegistry.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "settings/RegistryLayout.h"

namespace {

using platform::RegData;
using platform::SettingsStore;

// Every operation works on a store of its own, set for the time of one test.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override { UseSettingsStore(store.get()); }
  // The program holds only a plain pointer, and the fixture destroys the store after TearDown, so
  // the pointer is cleared first.
  void TearDown() override { UseSettingsStore(nullptr); }

  // Made when the fixture object is built, which is before SetUp hands it over.
  std::unique_ptr<SettingsStore> store = SettingsStore::memory();
};

// Appends rest as it stands, so a subkey has to bring its own leading backslash, as in
// product("\\Set9").
std::string product(std::string_view rest = "") { return std::string(ProductKey) + std::string(rest); }

TEST_F(Registry, ValuesReadBackAsStored) {
  // Holds a two-byte UTF-8 letter, semicolons and an empty field, none of which may change on the
  // way. The hex escape ends before "r" because that is no hex digit.
  const std::string record = "Tirvak \xC3\x84rger AG;10:42;27.50;;0.25;";
  CreateRegKey(HKEY_CURRENT_USER, ProductKey);
  CreateRegKey(HKEY_CURRENT_USER, SlotKeyPath("Set1", 0));
  SetRegValue(HKEY_CURRENT_USER, ProductKey, "Fractions", "");
  SetRegValue(HKEY_CURRENT_USER, ProductKey, "Exchange", "1");
  SetRegValue(HKEY_CURRENT_USER, ProductKey, "SplashDelay", " 5 ");
  SetRegValue(HKEY_CURRENT_USER, SlotKeyPath("Set1", 0), "Data", record);
  // Put straight into the store, because SetRegValue is the way for texts and these two must have
  // the number kind.
  ASSERT_TRUE(store->setValue(ProductKey, "Counter", RegData{RegData::Number, "", 42}));
  ASSERT_TRUE(store->setValue(ProductKey, "Offset", RegData{RegData::Number, "", -7}));

  // expected tells a missing value or key (no value) from a stored empty text. Key and value names
  // are matched without regard to case, as the mixed-case row shows.
  struct Case {
    std::string subKey;
    const char* valueName;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {product(), "Fractions", ""},         // a stored empty text
      {product(), "Volume", std::nullopt},  // a missing value
      {product(), "Exchange", "1"},
      {product("\\"), "Exchange", "1"},  // the same key with a trailing "\"
      {"software\\TIRVAK\\pellandory", "EXCHANGE", "1"},
      {product(), "SplashDelay", " 5 "},
      {SlotKeyPath("Set1", 0), "Data", record},
      {product("\\Set1\\Stock0\\"), "Data", record},
      {SlotKeyPath("Set2", 0), "Data", std::nullopt},  // a missing key
      {"Software\\Nowhere", "Path", std::nullopt},
      {product(), "Counter", "42"},  // a number, as decimal text
      {product(), "Offset", "-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subKey + " | " + c.valueName);
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, c.subKey, c.valueName), c.expected);
    // GetRegText folds the two cases together: a missing value reads as an empty text, so callers
    // that need the difference must use GetRegValue.
    EXPECT_EQ(GetRegText(HKEY_CURRENT_USER, c.subKey, c.valueName), c.expected.value_or(""));
  }
}

TEST_F(Registry, SetRegValueIntoAMissingKeyChangesNothing) {
  CreateRegKey(HKEY_CURRENT_USER, ProductKey);
  SetRegValue(HKEY_CURRENT_USER, SlotKeyPath("Set3", 4), "Low", "12.5");
  // Not even the parent Set3 may appear; a write makes no part of the path.
  EXPECT_FALSE(store->keyExists(SetKeyPath("Set3")));
  EXPECT_FALSE(store->keyExists(SlotKeyPath("Set3", 4)));
  EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, SlotKeyPath("Set3", 4), "Low"), std::nullopt);

  // Into an existing key it writes, and a second write replaces the first.
  SetRegValue(HKEY_CURRENT_USER, ProductKey, "Switch", "0");
  // A trailing backslash names the same key, so this replaces the "0" and does not create a second
  // value.
  SetRegValue(HKEY_CURRENT_USER, product("\\"), "Switch", "1");
  EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, ProductKey, "Switch"), "1");
}

TEST_F(Registry, DeletingASlotTakesAllItsValues) {
  const std::string slot = SlotKeyPath("Set2", 7);
  const char* names[] = {"Symbol", "Low", "High", "Name", "Time", "Data", "Rec"};
  // Creating the slot also creates Set2 above it, which the checks below rely on.
  CreateRegKey(HKEY_CURRENT_USER, slot);
  for (const char* n : names) SetRegValue(HKEY_CURRENT_USER, slot, n, "x");

  // A key that still has a subkey is not deleted, and its content stays whole.
  DeleteRegKey(HKEY_CURRENT_USER, SetKeyPath("Set2"));  // has a slot: stays
  EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, slot, "Symbol"), "x");

  DeleteRegKey(HKEY_CURRENT_USER, slot);
  EXPECT_FALSE(store->keyExists(slot));
  // Deleting the last slot does not take the now empty set with it.
  EXPECT_TRUE(store->keyExists(SetKeyPath("Set2")));
  DeleteRegKey(HKEY_CURRENT_USER, slot);  // already gone: nothing happens

  // Making the slot again proves that its values were really removed: leftovers under the same
  // path would show up here.
  CreateRegKey(HKEY_CURRENT_USER, slot);
  for (const char* n : names) EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, slot, n), std::nullopt) << n;
}

// Reads and writes without a store must be harmless, since callers get no error back from these
// functions.
TEST_F(Registry, WithoutAStoreReadsGiveNothingAndWritesAreLost) {
  UseSettingsStore(nullptr);
  EXPECT_EQ(CurrentSettingsStore(), nullptr);
  CreateRegKey(HKEY_CURRENT_USER, ProductKey);
  SetRegValue(HKEY_CURRENT_USER, ProductKey, "Path", "/opt");
  DeleteRegKey(HKEY_CURRENT_USER, ProductKey);
  EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, ProductKey, "Path"), std::nullopt);
  EXPECT_EQ(GetRegText(HKEY_CURRENT_USER, ProductKey, "Path"), "");

  // Nor does a root other than the user's reach the store.
  UseSettingsStore(store.get());
  const HKEY otherRoot = static_cast<HKEY>(0x80000002u);
  CreateRegKey(otherRoot, ProductKey);
  EXPECT_FALSE(store->keyExists(ProductKey));
  // The key now exists under the user's root, so if the root were ignored, the next write would
  // succeed and be noticed.
  CreateRegKey(HKEY_CURRENT_USER, ProductKey);
  SetRegValue(otherRoot, ProductKey, "Path", "/opt");
  EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, ProductKey, "Path"), std::nullopt);
  // With the value really stored, a read through the other root must still find nothing; before
  // this it would have been empty in any case.
  SetRegValue(HKEY_CURRENT_USER, ProductKey, "Path", "/opt");
  EXPECT_EQ(GetRegValue(otherRoot, ProductKey, "Path"), std::nullopt);
}

// Sets count from 1, slots from 0, and a set has 11 slots. Index 32 is 2 * 11 + 10, which gives
// Set3, slot 10; index 33 starts Set4.
TEST(RegistryLayout, KeyPathsAndSlotNumbers) {
  EXPECT_EQ(SetsKey(), "Software\\Tirvak\\Pellandory\\Sets");
  EXPECT_EQ(SetKeyPath(SetKeyName(1)), "Software\\Tirvak\\Pellandory\\Set1");
  EXPECT_EQ(SlotKeyPath("Set5", 10), "Software\\Tirvak\\Pellandory\\Set5\\Stock10");

  struct Case {
    int index;
    const char* setKey;
    int slot;
  };
  const Case cases[] = {{0, "Set1", 0},  {10, "Set1", 10}, {11, "Set2", 0}, {32, "Set3", 10},
                        {33, "Set4", 0}, {44, "Set5", 0},  {54, "Set5", 10}};
  for (const Case& c : cases) {
    SlotRef r = SlotOfIndex(c.index);
    EXPECT_EQ(r.setKey, c.setKey) << c.index;
    EXPECT_EQ(r.slot, c.slot) << c.index;
  }
  // Every slot of every set has exactly one running number.
  for (int set = 1; set <= SetCount; ++set)
    for (int slot = 0; slot < SlotsPerSet; ++slot) {
      // There and back: set 2, slot 3 becomes 11 + 3 = 14, and 14 must give Set2 and slot 3 again.
      SlotRef r = SlotOfIndex(SlotIndexOf(set, slot));
      EXPECT_EQ(r.setKey, SetKeyName(set));
      EXPECT_EQ(r.slot, slot);
    }
  // The last slot of the last set carries the highest number, so a loop from 0 to SlotCount - 1
  // covers all slots.
  EXPECT_EQ(SlotIndexOf(SetCount, SlotsPerSet - 1), SlotCount - 1);
}

// ---- The inner steps on an open key -----------------------------------------------------------

class OpenKeyValues : public Registry {
 protected:
  // The base SetUp comes first, as it puts the store in use. The key is then created in that
  // store, and the open key names the same path.
  void SetUp() override {
    Registry::SetUp();
    ASSERT_TRUE(store->createKey(ProductKey));
    key = OpenKey{store.get(), std::string(ProductKey)};
  }
  // Reads the store directly and puts the kind in front, so the number 12 ("number:12") cannot
  // pass for the text "12" ("text:12").
  std::string stored(const char* name) const {
    auto v = store->value(ProductKey, name);
    if (!v) return "none";
    if (v->kind == RegData::Number) return "number:" + std::to_string(v->number);
    return "text:" + v->text;
  }
  OpenKey key;
};

// Text becomes a 32-bit whole number. Halves go to the even neighbour, so "25e-1" is 2.5 and gives
// 2. Hex is taken as a bit pattern, so "&hffffffff" gives -1. The range is tested after rounding:
// "2147483647.5" becomes 2147483648 and overflows. Text that is not wholly a number is invalid
// data, not overflow.
TEST_F(OpenKeyValues, ANumberIsReadFromTextAsCLngReadsIt) {
  struct Case {
    const char* input;
    int32_t result;
    const char* stored;  // what the value holds afterwards
  };
  const Case cases[] = {
      {"12", reg::Success, "number:12"},
      {" -7 ", reg::Success, "number:-7"},
      {"+3", reg::Success, "number:3"},
      {"2.5", reg::Success, "number:2"},  // halves go to the even number
      {"3.5", reg::Success, "number:4"},
      {"-2.5", reg::Success, "number:-2"},
      {"2.500001", reg::Success, "number:3"},
      {".5", reg::Success, "number:0"},
      {"0.49", reg::Success, "number:0"},
      {"1,234", reg::Success, "number:1234"},
      {"1.5E3", reg::Success, "number:1500"},
      {"25e-1", reg::Success, "number:2"},
      {"&HFF", reg::Success, "number:255"},
      {"&hffffffff", reg::Success, "number:-1"},
      {"&O17", reg::Success, "number:15"},
      {"000000000000042", reg::Success, "number:42"},
      {"2147483647", reg::Success, "number:2147483647"},
      {"-2147483648", reg::Success, "number:-2147483648"},
      {"2147483647.5", reg::ArithmeticOverflow, "text:before"},
      {"2147483648", reg::ArithmeticOverflow, "text:before"},
      {"1e10", reg::ArithmeticOverflow, "text:before"},
      {"&H100000000", reg::ArithmeticOverflow, "text:before"},
      {"", reg::InvalidData, "text:before"},
      {"   ", reg::InvalidData, "text:before"},
      {"abc", reg::InvalidData, "text:before"},
      {"12abc", reg::InvalidData, "text:before"},
      {"1,", reg::InvalidData, "text:before"},
      {",1", reg::InvalidData, "text:before"},
      {"1e", reg::InvalidData, "text:before"},
      {"-", reg::InvalidData, "text:before"},
      {"&H", reg::InvalidData, "text:before"},
      {"&HG1", reg::InvalidData, "text:before"},
      {"&O8", reg::InvalidData, "text:before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.input + "\"");
    // Writes a text before each row. A failed conversion must leave it, and a success must change
    // the kind as well, so the result of an earlier row cannot hide an error.
    ASSERT_TRUE(store->setValue(ProductKey, "N", RegData{RegData::Text, "before", 0}));
    EXPECT_EQ(WriteOpenKeyValue(key, "N", reg::TypeNumber, c.input), c.result);
    EXPECT_EQ(stored("N"), c.stored);
  }
}

TEST_F(OpenKeyValues, OnlyTextAndNumberAreWritten) {
  EXPECT_EQ(WriteOpenKeyValue(key, "T", reg::TypeText, " 12 ; x"), reg::Success);
  EXPECT_EQ(stored("T"), "text: 12 ; x");
  // These types report success but write nothing, so a caller cannot tell from the result that the
  // value was ignored.
  for (int type : {0, 2, 3, 7, 11, -1}) {
    EXPECT_EQ(WriteOpenKeyValue(key, "T", type, "other"), reg::Success) << type;
    EXPECT_EQ(stored("T"), "text: 12 ; x") << type;
  }

  // A key deleted while open takes no value and is not made again.
  OpenKey gone{store.get(), product("\\Set9")};
  EXPECT_NE(WriteOpenKeyValue(gone, "T", reg::TypeText, "x"), reg::Success);
  EXPECT_FALSE(store->keyExists(gone.path));
  // An open key with no store and no path: the write has to fail and not use a null pointer.
  OpenKey none;
  // Checks only for failure, as the exact code is left open.
  EXPECT_NE(WriteOpenKeyValue(none, "T", reg::TypeText, "x"), reg::Success);
}

TEST_F(OpenKeyValues, AFailedReadLeavesTheValueAsItWas) {
  ASSERT_TRUE(store->setValue(ProductKey, "Empty", RegData{RegData::Text, "", 0}));
  ASSERT_TRUE(store->setValue(ProductKey, "Number", RegData{RegData::Number, "", 5}));

  // Starts with a text that no stored value has, so any write to it by a failed read would show.
  std::optional<std::string> value = "kept";
  EXPECT_EQ(ReadOpenKeyValue(key, "Missing", value), reg::FileNotFound);
  EXPECT_EQ(value, "kept");
  // An empty stored text is a successful read and does replace "kept", unlike the missing value
  // above.
  EXPECT_EQ(ReadOpenKeyValue(key, "Empty", value), reg::Success);
  EXPECT_EQ(value, "");
  EXPECT_EQ(ReadOpenKeyValue(key, "Number", value), reg::Success);
  EXPECT_EQ(value, "5");
}

// A value of a type the program does not read can only come from a hand-edited file.
TEST(RegistryFile, AValueOfAnotherTypeReadsAsNoValue) {
  // A folder of its own, removed with its content at the end.
  struct Folder {
    // mkdtemp replaces the X's in place, so this must be a writable array; the 30 characters and
    // the closing zero fit into 32. It is declared before made because made is initialized from
    // it.
    char path[32] = "/tmp/pellandor-registry-XXXXXX";
    bool made = ::mkdtemp(path) != nullptr;
    // FTW_DEPTH visits the content before the folder, so each directory is empty when remove
    // reaches it; FTW_PHYS keeps the walk from following links. Nothing is removed if the folder
    // was never made.
    ~Folder() {
      if (made)
        ::nftw(
            path, [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
  } folder;
  ASSERT_TRUE(folder.made);
  const std::string file = std::string(folder.path) + "/settings.db";
  {
    // The inner block closes the store before SQLite opens the same file directly.
    auto s = SettingsStore::open(file).store;
    ASSERT_TRUE(s->createKey(ProductKey));
    // The row has to exist already, since the UPDATE below changes rows but adds none.
    ASSERT_TRUE(s->setValue(ProductKey, "Binary", RegData{RegData::Text, "x", 0}));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // SQLite also reports OK when no row matches. That the row really changed is shown further down,
  // where the read returns OtherType.
  EXPECT_EQ(
      sqlite3_exec(db, "UPDATE vals SET kind = 3, data = x'0102' WHERE name = 'Binary'", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);

  auto opened = SettingsStore::open(file);
  // An odd value kind is no reason for a notice; the file as a whole still opens normally.
  EXPECT_EQ(opened.notice, "");
  UseSettingsStore(opened.store.get());
  OpenKey key{opened.store.get(), std::string(ProductKey)};
  std::optional<std::string> value = "kept";
  // The open-key read tells another type apart from a missing value, while the two outer functions
  // below report both as no value.
  EXPECT_EQ(ReadOpenKeyValue(key, "Binary", value), reg::OtherType);
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, ProductKey, "Binary"), std::nullopt);
  EXPECT_EQ(GetRegText(HKEY_CURRENT_USER, ProductKey, "Binary"), "");
  // Cleared while the store still exists. Locals are then destroyed in reverse order, so the store
  // closes its file before the folder is removed.
  UseSettingsStore(nullptr);
}

}  // namespace
