#include "datasheet/PageLinks.h"

#include "platform/sys/Shell.h"

namespace {

// An address relative to the site's root: "/" and a path (not "//host" nor "/\"), with no
// blank or control character.
bool FromTheRoot(std::string_view a) {
  if (a.size() < 2 || a[0] != '/' || a[1] == '/' || a[1] == '\\') return false;
  for (unsigned char c : a)
    if (c < 0x21 || c == 0x7F) return false;
  return true;
}

}  // namespace

PageLinks::PageLinks(Site site) : base_(SiteBase(site)) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

bool PageLinks::Append(std::string_view address, std::string& out) const {
  if (platform::IsWebAddress(address)) {
    out += address;
    return true;
  }
  if (base_.empty() || !FromTheRoot(address)) return false;
  out += base_;
  out += address;
  return true;
}

bool PageLinks::IsLink(std::string_view address) const {
  return platform::IsWebAddress(address) || (!base_.empty() && FromTheRoot(address));
}
