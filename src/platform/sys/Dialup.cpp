/*
 * Counts connections by listing network interfaces and dials by starting NetworkManager's
 * programs. The base class keeps the list of entries and leaves the actual starting to the virtual
 * connectionUp and connectionDown, so a replacement service keeps the same bookkeeping. The list
 * changes only after a start succeeded; it does not tell whether the connection was then
 * established.
 */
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
    // An interface without an address can have a null ifa_addr, so this comes before sa_family is
    // read.
    if (!a->ifa_name || !a->ifa_addr) continue;
    int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;  // no address of its own
    unsigned flags = a->ifa_flags;
    if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
    // A copy, because freeifaddrs releases the name with the list.
    std::string name = a->ifa_name;
    // One entry per address: an interface with several counts once.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  ::freeifaddrs(list);
  return true;
}

bool DialupService::firstConnected(std::string* entry) const {
  if (broughtUp_.empty()) return false;
  if (entry) *entry = broughtUp_.front();
  return true;
}

bool DialupService::startDialog(const std::string& entry) {
  if (!connectionUp(entry)) return false;
  // Dialling an entry again starts nmcli again but keeps its one place, so a single hangUp clears
  // it.
  if (std::find(broughtUp_.begin(), broughtUp_.end(), entry) == broughtUp_.end()) broughtUp_.push_back(entry);
  return true;
}

bool DialupService::hangUp(const std::string& entry) {
  auto it = std::find(broughtUp_.begin(), broughtUp_.end(), entry);
  // When the start fails the entry stays listed, so hanging up can be tried again.
  if (it == broughtUp_.end() || !connectionDown(entry)) return false;
  broughtUp_.erase(it);
  return true;
}

SystemDialup::SystemDialup() : nmcli_(FindProgram("nmcli")), editor_(FindProgram("nm-connection-editor")) {}

int SystemDialup::activeConnections() {
  std::vector<std::string> names;
  if (!ActiveInterfaces(names)) return -1;
  return int(names.size());
}

bool SystemDialup::connectionUp(const std::string& entry) {
  if (nmcli_.empty()) return false;
  return CurrentShell().Spawn(nmcli_, {"connection", "up", "id", entry});
}

bool SystemDialup::connectionDown(const std::string& entry) {
  if (nmcli_.empty()) return false;
  return CurrentShell().Spawn(nmcli_, {"connection", "down", "id", entry});
}

bool SystemDialup::openEditor() {
  if (editor_.empty()) return false;
  return CurrentShell().Spawn(editor_, {});
}

DialupService& CurrentDialup() {
  if (gDialup) return *gDialup;
  // Made on first use, so the programs are looked up once per run.
  static SystemDialup system;
  return system;
}

// Not owned: the object must outlive its use here.
void UseDialup(DialupService* d) { gDialup = d; }

}  // namespace platform
