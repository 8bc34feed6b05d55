/*
 * Reads number signs and date and time formats from locale objects chosen by the environment. Each
 * category has one cached object, which reloads when the chosen name changes and runs the caller's
 * function under its lock. Results are copied into strings before the lock is released.
 */
#include "platform/sys/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

// The environment's choice for one category, as the C library reads it.
std::string LocaleName(const char* category) {
  // A variable set to an empty text counts as unset, so the next one decides.
  for (const char* name : {"LC_ALL", category, "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return "C";
}

// The user's locale for one category, loaded again only when the environment names another.
class UserLocale {
 public:
  UserLocale(int mask, const char* category) : mask_(mask), category_(category) {}
  ~UserLocale() {
    if (loc_) freelocale(loc_);
  }
  // f runs with mutex_ held, so it must not call use on the same object, nor return pointers into
  // the locale, which a later reload frees.
  template <class F>
  auto use(F f) {
    std::lock_guard lock(mutex_);
    std::string name = LocaleName(category_);
    if (!loc_ || name != name_) {
      if (loc_) freelocale(loc_);
      loc_ = newlocale(mask_, name.c_str(), locale_t(0));
      if (!loc_) loc_ = newlocale(mask_, "C", locale_t(0));
      // The name asked for is kept even when "C" was loaded instead, so a failing name is not
      // tried again on each call.
      name_ = name;
    }
    return f(loc_);
  }

 private:
  int mask_;
  const char* category_;
  std::mutex mutex_;
  locale_t loc_ = locale_t(0);
  std::string name_;
};

UserLocale& Numeric() {
  static UserLocale l(LC_NUMERIC_MASK, "LC_NUMERIC");
  return l;
}

UserLocale& Time() {
  static UserLocale l(LC_TIME_MASK, "LC_TIME");
  return l;
}

std::string Formatted(const std::tm& t, nl_item format) {
  return Time().use([&](locale_t loc) {
    if (!loc) return std::string();
    const char* f = nl_langinfo_l(format, loc);
    char buf[128];
    // strftime_l returns 0 when the text does not fit, which gives an empty string.
    size_t n = f && *f ? strftime_l(buf, sizeof buf, f, &t, loc) : 0;
    return std::string(buf, n);
  });
}

}  // namespace

NumberSigns SystemNumberSigns() {
  return Numeric().use([](locale_t loc) {
    NumberSigns s;
    if (!loc) return s;
    const char* thousands = nl_langinfo_l(THOUSEP, loc);
    const char* decimal = nl_langinfo_l(RADIXCHAR, loc);
    if (thousands && *thousands) s.thousands = thousands;
    if (decimal && *decimal) s.decimal = decimal;
    return s;
  });
}

std::string SystemShortDate(const std::tm& t) { return Formatted(t, D_FMT); }
std::string SystemTime(const std::tm& t) { return Formatted(t, T_FMT); }

}  // namespace platform
