// The program's way in and out of its settings: the registry operations every window and
// task calls, working on the settings store chosen at start.
//
// Nothing here reports a failure other than through its result: a write into a missing key
// is lost, a read of a missing key or value gives no value, a failed delete is ignored.
// Without a store (before the start has chosen one) every read gives no value and every
// write is lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/SettingsStore.h"

// The predefined root keys; the program uses only this one.
enum HKEY : uint32_t { HKEY_CURRENT_USER = 0x80000001u };

// The registry's value types and the system's result codes that the operations on an open
// key give.
namespace reg {
inline constexpr int TypeText = 1;    // REG_SZ
inline constexpr int TypeNumber = 4;  // REG_DWORD
inline constexpr int32_t Success = 0;
inline constexpr int32_t FileNotFound = 2;          // no such value (or key)
inline constexpr int32_t InvalidHandle = 6;         // no store, or not a root key
inline constexpr int32_t InvalidData = 13;          // a number to write that is no number
inline constexpr int32_t ArithmeticOverflow = 534;  // a number to write beyond 32 bits
inline constexpr int32_t IoFailed = 1016;           // the store could not write
inline constexpr int32_t KeyDeleted = 1018;         // the open key is gone
inline constexpr int32_t OtherType = -1;            // a value neither text nor number
}  // namespace reg

// The store every operation below works on; not owned. Null: no store.
void UseSettingsStore(platform::SettingsStore* store);
platform::SettingsStore* CurrentSettingsStore();

// The value of `valueName` in `subKey`: text as stored, a 32-bit number as its decimal text;
// no value for a missing key or value or a value of another type.
std::optional<std::string> GetRegValue(HKEY root, std::string_view subKey, std::string_view valueName);
// The same for a reader of text: no value gives an empty text.
std::string GetRegText(HKEY root, std::string_view subKey, std::string_view valueName);
// Writes into the existing key `subKey` only; into a missing key the write is lost.
void SetRegValue(HKEY root, std::string_view subKey, std::string_view valueName, std::string_view value,
                 int type = reg::TypeText);
// Makes the key and every missing key on its path.
void CreateRegKey(HKEY root, std::string_view subKey);
// Deletes the key with all its values; a key with sub-keys or a missing key stays as it is.
void DeleteRegKey(HKEY root, std::string_view subKey);

// Holds back the writes of the operations above from its making until Commit(), which keeps
// them all together; when that fails, or the batch ends without Commit(), none is kept. For
// every save of several values that belong together. Without a store it holds nothing.
class RegBatch {
 public:
  RegBatch();
  bool Commit();

 private:
  std::optional<platform::SettingsStore::Batch> batch_;
};

// A key opened by one of the operations above, for the time of that operation.
struct OpenKey {
  platform::SettingsStore* store = nullptr;
  std::string path;
};

// Writes one value into the open key. Type 1: the text as it is. Type 4: the text read as a
// number the way a CLng reads it (blanks around it, a sign, "," digit grouping, a decimal
// point, an exponent, "&H" hex and "&O" octal; a fraction rounded half to even) and written as
// a 32-bit number; a text that is no number gives reg::InvalidData and one beyond 32 bits
// reg::ArithmeticOverflow, and nothing is written. Any other type: nothing is written and
// the result is 0.
int32_t WriteOpenKeyValue(OpenKey& key, std::string_view valueName, int type, std::string_view value);
// Reads one value of the open key into `value`: a text as stored, a number as its decimal
// text; the result is 0. A missing value gives reg::FileNotFound, a value of another type
// reg::OtherType (-1); both leave `value` as it was.
int32_t ReadOpenKeyValue(OpenKey& key, std::string_view valueName, std::optional<std::string>& value);
