#include "platform/sys/Dialup.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>

#include "platform/sys/Shell.h"

namespace platform {

namespace {
DialupService* gDialup = nullptr;
}  // namespace

bool ActiveInterfaces(std::vector<std::string>& names) {
  names.clear();
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name || !a->ifa_addr) continue;
    int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;  // no address of its own
    unsigned flags = a->ifa_flags;
    if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
    std::string name = a->ifa_name;
    // One entry per address: an interface with several counts once.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  ::freeifaddrs(list);
  return true;
}

SystemDialup::SystemDialup() : nmcli_(FindProgram("nmcli")) {}

int SystemDialup::activeConnections() {
  std::vector<std::string> names;
  if (!ActiveInterfaces(names)) return -1;
  return int(names.size());
}

bool SystemDialup::firstConnected(std::string* iface) {
  std::vector<std::string> names;
  if (!ActiveInterfaces(names) || names.empty()) return false;
  if (iface) *iface = names.front();
  return true;
}

bool SystemDialup::hangUp(const std::string& iface) {
  if (nmcli_.empty() || iface.empty()) return false;
  return CurrentShell().Spawn(nmcli_, {"device", "disconnect", iface});
}

bool SystemDialup::startDialog(const std::string& entry) {
  if (nmcli_.empty()) return false;
  return CurrentShell().Spawn(nmcli_, {"connection", "up", "id", entry});
}

DialupService& CurrentDialup() {
  if (gDialup) return *gDialup;
  static SystemDialup system;
  return system;
}

void UseDialup(DialupService* d) { gDialup = d; }

}  // namespace platform
