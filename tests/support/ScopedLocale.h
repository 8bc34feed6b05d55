// The user's locale for the life of the object: LC_ALL names it, as the user's environment
// would; the former value comes back at its end.
#pragma once

#include <locale.h>
#include <stdlib.h>

#include <optional>
#include <string>

class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) {
    if (const char* v = getenv("LC_ALL")) before_ = v;
    setenv("LC_ALL", name, 1);
  }
  ~ScopedLocale() {
    if (before_) setenv("LC_ALL", before_->c_str(), 1);
    else unsetenv("LC_ALL");
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // Whether the system has the locale (tools/install-deps.sh makes de_DE.UTF-8).
  static bool installed(const char* name) {
    locale_t l = newlocale(LC_ALL_MASK, name, locale_t(0));
    if (l) freelocale(l);
    return l != locale_t(0);
  }

 private:
  std::optional<std::string> before_;
};
