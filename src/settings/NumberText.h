// How the dialogs and the connection check read a number that the user typed or that the
// settings hold as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A decimal number: blanks around it allowed, a sign, digits with at most one decimal point
// (".5" and "5." too) and an exponent ("1e3"). Nothing for any other text, an empty one
// included, and for hex, "inf" or "nan".
std::optional<double> NumberText(std::string_view s);
// A number the user typed: as NumberText, with the user's decimal sign (LC_NUMERIC: "," in
// German and French) taken as well as ".".
std::optional<double> TypedNumberText(std::string_view s);
// A typed number in the settings' fixed form: the user's decimal sign becomes "." ("70,5" is
// kept as "70.5"); any other text is given back as it is.
std::string FixedNumberText(std::string_view s);
// A whole number within the range of int, blanks around it allowed; nothing otherwise.
std::optional<int> WholeNumberText(std::string_view s);
