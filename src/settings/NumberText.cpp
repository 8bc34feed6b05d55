/*
 * Turns number texts into values, or into the point form the settings keep. NumberText checks the
 * shape character by character before std::from_chars converts it. TypedNumberText and
 * FixedNumberText first go through WithFixedDecimal, which asks for the user's decimal sign at
 * each call. WholeNumberText has a shorter path of its own.
 */
#include "settings/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/sys/Locale.h"

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}
}  // namespace

std::optional<double> NumberText(std::string_view s) {
  s = trimmed(s);
  // The shape first, so nothing but plain decimal notation gets through.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  // "." and "-" stop here, while "5." and ".5" go on.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;

  std::string_view body = s;
  // std::from_chars takes a leading "-" but no "+", so "+5" would fail without this.
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  double v = 0;
  auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  // A well-formed text can still be out of range: "1e999" passes the shape check and fails here.
  if (ec != std::errc() || p != body.data() + body.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

namespace {
// The text with the user's decimal sign, where it has one and no ".", written as ".".
std::string WithFixedDecimal(std::string_view s) {
  std::string text(s);
  std::string sign = platform::SystemNumberSigns().decimal;
  if (sign.empty() || sign == "." || text.find('.') != std::string::npos) return text;
  size_t at = text.find(sign);
  // With "," as the sign, "1,5" becomes "1.5", but "1,2,3" stays as it is and NumberText refuses
  // it.
  if (at == std::string::npos || text.find(sign, at + sign.size()) != std::string::npos) return text;
  return text.replace(at, sign.size(), ".");
}
}  // namespace

std::optional<double> TypedNumberText(std::string_view s) { return NumberText(WithFixedDecimal(s)); }

std::string FixedNumberText(std::string_view s) {
  std::string fixed = WithFixedDecimal(s);
  return NumberText(fixed) ? fixed : std::string(s);
}

std::optional<int> WholeNumberText(std::string_view s) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // "12.5" is refused because the conversion stops at the point.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}
