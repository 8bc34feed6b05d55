// How the dialogs and the connection check read a number that the user typed or that the
// settings hold as text.
#pragma once

#include <optional>
#include <string_view>

// A decimal number: blanks around it allowed, a sign, digits with at most one decimal point
// (".5" and "5." too) and an exponent ("1e3"). Nothing for any other text, an empty one
// included, and for hex, "inf" or "nan".
std::optional<double> NumberText(std::string_view s);
// A whole number within the range of int, blanks around it allowed; nothing otherwise.
std::optional<int> WholeNumberText(std::string_view s);
