/*
 * Reads numbers from text and writes them by pattern, rounding on decimal digits instead of in
 * binary arithmetic. TakeDigits copies the digits into a plain text, which Parse converts;
 * ReadNumber demands that the whole text be used up, while LeadingNumber is content with a number
 * at its start. FormatWith does the formatting for two callers: FormatNumber passes it the user's
 * signs, FractionToDecimal the fixed ones, so that its result can be read again under any locale.
 */
#include "mainwindow/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "platform/sys/Locale.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<double> Parse(const std::string& plain) {
  double v = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  // The whole text must be consumed and the value must fit a double: "1e999" is out of range and
  // gives nothing.
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Digits and an optional decimal part and exponent from s[i], copied into out without the
// group separators. `grouped` tells whether a "," may stand between digits; `strictGroups`
// accepts it only before exactly three digits (so "3,5" stops at the ","). Returns whether
// at least one digit was read; i ends after what was taken.
bool TakeDigits(std::string_view s, std::size_t& i, std::string& out, bool strictGroups) {
  bool any = false;
  while (i < s.size()) {
    if (IsDigit(s[i])) {
      out += s[i++];
      any = true;
    } else if (s[i] == ',' && any && i + 1 < s.size() && IsDigit(s[i + 1])) {
      // With strict groups "1,234" is read whole, because three digits follow the comma, but "3,5"
      // gives 3. Without them the comma is simply dropped, and "3,5" gives 35.
      if (strictGroups) {
        std::size_t n = 0;
        while (i + 1 + n < s.size() && IsDigit(s[i + 1 + n])) ++n;
        if (n != 3) break;
      }
      ++i;
    } else {
      break;
    }
  }
  if (i < s.size() && s[i] == '.') {
    std::size_t j = i + 1;
    std::string frac;
    while (j < s.size() && IsDigit(s[j])) frac += s[j++];
    // A point counts only with a digit on one side of it. A lone "." is left unread, and i stays
    // in front of it.
    if (any || !frac.empty()) {
      out += '.';
      out += frac;
      any = true;
      i = j;
    }
  }
  if (any && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
    bool expDigits = false;
    while (j < s.size() && IsDigit(s[j])) {
      exp += s[j++];
      expDigits = true;
    }
    // An "e" without digits after it is not taken. For "3e", LeadingNumber therefore returns 3,
    // while ReadNumber refuses the text because i stops short of its end.
    if (expDigits) {
      out += exp;
      i = j;
    }
  }
  return any;
}

// The longest number the text starts with (after blanks); nothing when none is there.
std::optional<double> LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  std::string plain;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    // Only the minus is copied, since std::from_chars does not accept a leading plus.
    if (s[i] == '-') plain += '-';
    ++i;
  }
  if (!TakeDigits(s, i, plain, true)) return std::nullopt;
  return Parse(plain);
}

// To the nearest whole number, a half to the even one.
double RoundHalfEven(double x) {
  double r = std::round(x);
  // Halving first settles the tie: 2.5 becomes 2 * round(1.25) = 2, and 3.5 becomes 2 *
  // round(1.75) = 4.
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
  return r;
}

// The shortest decimal text that reads back as the value, in plain (not exponent) form.
std::string ShortestDecimal(double value) {
  // Fixed form can be long: the largest double has 309 whole digits, and 5e-324 takes 326
  // characters.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return {};
  std::string s(buf, end);
  // std::to_chars keeps the sign of a negative zero, which a text such as "-0" produces.
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

std::optional<double> ReadNumber(std::string_view text) {
  std::string_view s = Trimmed(text);
  std::size_t i = 0;
  std::string plain;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') plain += '-';
    ++i;
  }
  if (!TakeDigits(s, i, plain, false) || i != s.size()) return std::nullopt;
  return Parse(plain);
}

namespace {

std::string FormatWith(double value, std::string_view pattern, const platform::NumberSigns& signs) {
  if (!std::isfinite(value)) return {};
  std::string_view section = pattern.substr(0, pattern.find(';'));
  const std::size_t dot = section.find('.');
  std::string_view intPattern = section.substr(0, dot);
  std::string_view fracPattern = dot == std::string_view::npos ? std::string_view{} : section.substr(dot + 1);
  const bool grouping = intPattern.find(',') != std::string_view::npos;
  std::size_t minInt = 0, minDec = 0, maxDec = 0;
  for (char c : intPattern)
    if (c == '0') ++minInt;
  for (char c : fracPattern) {
    if (c == '0') ++minDec, ++maxDec;
    else if (c == '#') ++maxDec;
  }

  // The sign is left out here and put back at the end, when it is known whether any digit other
  // than 0 survived the rounding.
  std::string text = ShortestDecimal(std::fabs(value));
  if (text.empty()) return {};
  const std::size_t point = text.find('.');
  std::string digits = text.substr(0, point);  // whole digits, then the kept decimals
  std::string frac = point == std::string::npos ? std::string{} : text.substr(point + 1);
  // The first dropped digit alone decides the rounding. This is sound because the text is the
  // value's shortest decimal form, not its binary expansion.
  bool roundUp = frac.size() > maxDec && frac[maxDec] >= '5';
  frac.resize(std::min(frac.size(), maxDec));
  frac.append(maxDec - frac.size(), '0');
  const std::size_t wholeCount = digits.size();
  // Whole digits and decimals are joined so that a carry can run across the point. 9.995 with two
  // decimals is "999" here; rounding up gives "000", a "1" is put in front, wholeLen grows to 2,
  // and the result splits into "10" and "00".
  digits += frac;
  std::size_t wholeLen = wholeCount;
  if (roundUp) {
    std::size_t i = digits.size();
    while (i > 0) {
      --i;
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        ++wholeLen;
      }
    }
  }
  std::string whole = digits.substr(0, wholeLen);
  frac = digits.substr(wholeLen);
  while (frac.size() > minDec && frac.back() == '0') frac.pop_back();

  // Tested after rounding, so that -0.004 with two decimals shows as "0.00" without a minus.
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  std::size_t lead = whole.find_first_not_of('0');
  // Leading zeros go first, then the pattern's forced digits come back: 0.4 is "0.40" in "0.00;"
  // but an empty text in "#,##;".
  whole = lead == std::string::npos ? std::string{} : whole.substr(lead);
  if (whole.size() < minInt) whole.insert(0, minInt - whole.size(), '0');
  if (grouping) {
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      // A separator goes in where the digits still to come are a multiple of three: in 1234567
      // before the 2 and the 5.
      if (i > 0 && (whole.size() - i) % 3 == 0) grouped += signs.thousands;
      grouped += whole[i];
    }
    whole = grouped;
  }
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += whole;
  if (!frac.empty()) out += signs.decimal + frac;
  return out;
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
  return FormatWith(value, pattern, platform::SystemNumberSigns());
}

std::string ShownDecimal(const std::string& text) {
  const std::string decimal = platform::SystemNumberSigns().decimal;
  if (decimal == ".") return text;
  std::string out;
  for (char c : text) {
    if (c == '.') out += decimal;
    else out += c;
  }
  return out;
}

std::string FormatText(const std::string& text, std::string_view pattern) {
  auto v = ReadNumber(text);
  return v ? FormatNumber(*v, pattern) : text;
}

std::string FractionToDecimal(const std::string& text) {
  std::string_view t = Trimmed(text);
  const std::size_t blank = t.find_first_of(" \t");
  const bool hasW = blank != std::string_view::npos;
  std::string_view W = hasW ? t.substr(0, blank) : std::string_view{};
  std::string_view F = hasW ? Trimmed(t.substr(blank + 1)) : t;

  const std::size_t slash = F.find('/');
  if (slash != std::string_view::npos) {
    // An unreadable side counts as 0, so "/8" gives "0.00". The denominator is tested after
    // rounding, so "3/0.4" gives the empty text.
    double N = RoundHalfEven(LeadingNumber(F.substr(0, slash)).value_or(0));
    double D = RoundHalfEven(LeadingNumber(F.substr(slash + 1)).value_or(0));
    if (D == 0) return {};
    double value = N / D;
    if (hasW) {
      auto w = LeadingNumber(W);
      if (!w) return {};
      // The sign is taken from the text because the number cannot tell it for zero: "-0 1/4" must
      // give -0.25. W has a first character, since the trimmed text does not start with a blank.
      value = W.front() == '-' ? *w - value : *w + value;
    }
    return FormatWith(value, TwoDecimals, platform::FixedNumberSigns());
  }

  auto x = LeadingNumber(hasW ? W : F);
  if (!x) return {};
  if (*x != 0 && std::fabs(*x) < 1) return FormatWith(*x, TwoDecimals, platform::FixedNumberSigns());
  return ShortestDecimal(*x);
}
