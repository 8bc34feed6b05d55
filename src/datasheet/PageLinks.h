// The links of one cached page: what SiteLink makes of each address, with the site's base
// address looked up once for the page instead of once for every link of it.
#pragma once

#include <string>
#include <string_view>

#include "update/Sites.h"

class PageLinks {
 public:
  explicit PageLinks(Site site);
  // Appends SiteLink(site, address) to `out`; false, with nothing appended, when that is no
  // link.
  bool Append(std::string_view address, std::string& out) const;
  // Whether SiteLink(site, address) is a link.
  bool IsLink(std::string_view address) const;

 private:
  std::string base_;  // the site's base address less its closing "/"
};
