// How the program reads and shows the numbers of a stock's quote: prices written with a
// fraction ("45 3/8"), volumes with thousands separators, and the three number patterns the
// windows format them with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The number patterns. Each is one section followed by ";":
//   "0.00;"      at least one digit before the decimal point, exactly two after it
//   "#,##0.00;"  the same with thousands separators
//   "#,##;"      thousands separators, no decimals, no digit forced (zero shows as nothing)
// A value is rounded to the pattern's decimals taking a half away from zero, reckoned on its
// shortest decimal form (so 1.005 rounds to 1.01). A negative value keeps its minus sign; a
// value that rounds to zero shows without one.
inline constexpr std::string_view TwoDecimals = "0.00;";
inline constexpr std::string_view GroupedTwoDecimals = "#,##0.00;";
inline constexpr std::string_view GroupedWhole = "#,##;";

// The value in the pattern, shown with the user's thousands separator and decimal sign
// (platform::SystemNumberSigns). A pattern is read as: "," anywhere before the decimal point
// asks for thousands separators, the "0"s before it are the digits forced, the "0"s and "#"s
// after it the decimals; what follows the first ";" is not used. A value that is not finite
// gives the empty text.
std::string FormatNumber(double value, std::string_view pattern);

// A text in the pattern: a text that reads as a number (ReadNumber) is formatted, any other
// text, the empty one included, comes back as it is.
std::string FormatText(const std::string& text, std::string_view pattern);

// A decimal text of the program's own (FractionToDecimal's) as it is shown: its "." as the
// user's decimal sign.
std::string ShownDecimal(const std::string& text);

// A whole text read as a number, in the fixed form of pages and the settings whatever the
// user's locale: blanks around it, a sign, digits grouped by "," or not, at
// most one decimal point (".5" and "5." too) and an exponent ("1e3"). Nothing for any other
// text, an empty one included.
std::optional<double> ReadNumber(std::string_view text);

// A price written with a fraction, as decimal text in the program's fixed form ("." before
// the decimals, no thousands separators), which ReadNumber reads back. W is the text before the first blank, F
// the text after it (without a blank, F is the whole text); blanks at either end do not count.
//   W and a fraction N/D in F: W + N/D, the fraction taking W's sign, as "0.00;" (-1 1/4 is -1.25)
//   a fraction N/D alone:      N/D as "0.00;" (3/8 is 0.38)
//   a plain number:            its shortest decimal form (45.50 is 45.5); one between -1 and 1
//                              (0 excepted) as "0.00;" (.5 is 0.50)
// N and D are the longest numbers that the text before and after the "/" starts with
// (nothing readable is 0), taken to the nearest whole number. Empty text for D = 0, for a text
// with nothing readable as a number, and for a W that is not a number. With a blank but no
// fraction after it, W alone is read as the plain number ("45 USD" is 45). Never fails.
std::string FractionToDecimal(const std::string& text);
