#include "settings/mdlRegistry.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

platform::SettingsStore* g_store = nullptr;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A text read as a 32-bit number the way CLng reads it. reg::Success with the number in `out`,
// reg::InvalidData for a text that is no number, reg::ArithmeticOverflow beyond 32 bits.
int32_t toLong(std::string_view s, int32_t& out) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  if (s.empty()) return reg::InvalidData;

  // "&H1F", "&O17": the digits form 32 bits, so "&HFFFFFFFF" is -1.
  if (s.front() == '&') {
    if (s.size() < 3) return reg::InvalidData;
    char base = char(s[1] | 0x20);
    unsigned radix = base == 'h' ? 16 : base == 'o' ? 8 : 0;
    if (radix == 0) return reg::InvalidData;
    uint64_t v = 0;
    for (char c : s.substr(2)) {
      unsigned d;
      if (isDigit(c))
        d = unsigned(c - '0');
      else if (radix == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        d = unsigned((c | 0x20) - 'a' + 10);
      else
        return reg::InvalidData;
      if (d >= radix) return reg::InvalidData;
      v = v * radix + d;
      if (v > 0xFFFFFFFFu) return reg::ArithmeticOverflow;
    }
    out = int32_t(uint32_t(v));
    return reg::Success;
  }

  size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';

  // The digits of the number without its point; `point` digits of them stand before it.
  std::string digits;
  long point = 0;
  for (; i < s.size(); ++i) {
    if (isDigit(s[i])) {
      digits += s[i];
      ++point;
    } else if (s[i] == ',' && !digits.empty() && i + 1 < s.size() && isDigit(s[i + 1])) {
      continue;  // digit grouping
    } else {
      break;
    }
  }
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && isDigit(s[i]); ++i) digits += s[i];
  if (digits.empty()) return reg::InvalidData;

  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    if (i >= s.size() || !isDigit(s[i])) return reg::InvalidData;
    long exp = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) exp = std::min(exp * 10 + (s[i] - '0'), 100000L);
    point += expNegative ? -exp : exp;
  }
  if (i != s.size()) return reg::InvalidData;

  // Leading zeros say nothing; what is left starts with its first significant digit.
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    out = 0;
    return reg::Success;
  }
  digits.erase(0, first);
  point -= long(first);
  if (point > 10) return reg::ArithmeticOverflow;

  // The whole part, then the rounding by the digits after the point: half to even.
  int64_t whole = 0;
  for (long k = 0; k < point; ++k) whole = whole * 10 + (size_t(k) < digits.size() ? digits[size_t(k)] - '0' : 0);
  if (point >= 0 && size_t(point) < digits.size()) {
    int next = digits[size_t(point)] - '0';
    bool restNonZero = digits.find_first_not_of('0', size_t(point) + 1) != std::string::npos;
    if (next > 5 || (next == 5 && (restNonZero || whole % 2 == 1))) ++whole;
  }
  if (negative) whole = -whole;
  if (whole < INT32_MIN || whole > INT32_MAX) return reg::ArithmeticOverflow;
  out = int32_t(whole);
  return reg::Success;
}

}  // namespace

void UseSettingsStore(platform::SettingsStore* store) { g_store = store; }

platform::SettingsStore* CurrentSettingsStore() { return g_store; }

int32_t WriteOpenKeyValue(OpenKey& key, std::string_view valueName, int type, std::string_view value) {
  platform::RegData data;
  if (type == reg::TypeText) {
    data.kind = platform::RegData::Text;
    data.text = std::string(value);
  } else if (type == reg::TypeNumber) {
    data.kind = platform::RegData::Number;
    if (int32_t rc = toLong(value, data.number); rc != reg::Success) return rc;
  } else {
    return reg::Success;
  }
  if (!key.store) return reg::InvalidHandle;
  if (key.store->setValue(key.path, valueName, data)) return reg::Success;
  return key.store->keyExists(key.path) ? reg::IoFailed : reg::KeyDeleted;
}

int32_t ReadOpenKeyValue(OpenKey& key, std::string_view valueName, std::optional<std::string>& value) {
  if (!key.store) return reg::InvalidHandle;
  // The store answers type and content at once; a failed read is a missing value.
  std::optional<platform::RegData> read = key.store->value(key.path, valueName);
  if (!read) return reg::FileNotFound;
  switch (read->kind) {
    case platform::RegData::Text:
      value = std::move(read->text);
      return reg::Success;
    case platform::RegData::Number:
      value = std::to_string(read->number);
      return reg::Success;
  }
  return reg::OtherType;
}

// The one-call operations hold the key open for themselves. The only root is HKEY_CURRENT_USER,
// the store's root; a missing key fails the store's own read or write just as opening it
// would, so each call is one visit to the file.
std::optional<std::string> GetRegValue(HKEY root, std::string_view subKey, std::string_view valueName) {
  if (root != HKEY_CURRENT_USER || !g_store) return std::nullopt;
  OpenKey key{g_store, std::string(subKey)};
  std::optional<std::string> value;
  ReadOpenKeyValue(key, valueName, value);
  return value;
}

std::string GetRegText(HKEY root, std::string_view subKey, std::string_view valueName) {
  return GetRegValue(root, subKey, valueName).value_or(std::string());
}

void SetRegValue(HKEY root, std::string_view subKey, std::string_view valueName, std::string_view value, int type) {
  if (root != HKEY_CURRENT_USER || !g_store) return;
  OpenKey key{g_store, std::string(subKey)};
  WriteOpenKeyValue(key, valueName, type, value);
}

void CreateRegKey(HKEY root, std::string_view subKey) {
  if (root != HKEY_CURRENT_USER || !g_store) return;
  g_store->createKey(subKey);
}

RegBatch::RegBatch() {
  if (g_store) batch_.emplace(*g_store);
}

bool RegBatch::Commit() { return batch_ && batch_->commit(); }

void DeleteRegKey(HKEY root, std::string_view subKey) {
  if (root != HKEY_CURRENT_USER || !g_store) return;
  g_store->deleteKey(subKey);
}
