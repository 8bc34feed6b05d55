// The user's conventions for showing numbers, dates and times: the thousands separator and
// decimal sign of LC_NUMERIC, the short date and time formats of LC_TIME, as the environment
// names them (LC_ALL, then LC_NUMERIC or LC_TIME, then LANG).
//
// They serve only what the program shows. The program's own C locale is never changed, so
// numbers in pages, files and the settings keep their one fixed form ("1,006,366", "5.06")
// whatever the user's locale, and so do the C library's number conversions.
#pragma once

#include <ctime>
#include <string>

namespace platform {

struct NumberSigns {
  std::string thousands = ",";
  std::string decimal = ".";
};

// The user's signs. A locale without a thousands separator (C, POSIX) groups with ",", and
// a locale that cannot be loaded counts as C.
NumberSigns SystemNumberSigns();
// The fixed signs of the program's own number texts.
inline NumberSigns FixedNumberSigns() { return {}; }

// The time in the user's short date format ("11/14/23" in C, "14.11.2023" in German) and in
// the user's time format ("22:13:20").
std::string SystemShortDate(const std::tm& t);
std::string SystemTime(const std::tm& t);

}  // namespace platform
