#include "datasheet/PageLinks.h"

#include "platform/sys/Shell.h"

PageLinks::PageLinks(Site site) : base_(SiteLinkBase(site)) {}

bool PageLinks::Append(std::string_view address, std::string& out) const {
  if (platform::IsWebAddress(address)) {
    out += address;
    return true;
  }
  if (base_.empty() || !IsSiteRootAddress(address)) return false;
  out += base_;
  out += address;
  return true;
}

bool PageLinks::IsLink(std::string_view address) const {
  return platform::IsWebAddress(address) || (!base_.empty() && IsSiteRootAddress(address));
}
