/*
 * Turns a site into the base address the rest of the program puts its paths after. LoadSites fills
 * one process-wide map from sites.ini; SiteBase looks there first, then at the site another one
 * follows, and last joins the root and the default path. Nothing else is cached, so a change of
 * the environment variable shows at the next call, while a change of the file needs another
 * LoadSites. The map has no lock, so loading must not overlap with a lookup on another thread.
 * SiteLink and the two encoders build on this to make complete addresses.
 */
#include "update/Sites.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>

#include "platform/sys/Shell.h"

namespace {

// Has no closing "/" because the paths in the table start with one and are appended as they are.
constexpr std::string_view kDefaultRoot = "http://127.0.0.1:47311";

struct SiteInfo {
  Site site;
  std::string_view name;    // in sites.ini
  std::string_view path;    // under the root; empty when the site follows another
  // A site with a path of its own names itself here, which ends the recursion in SiteBase; a loop
  // between two sites would never end.
  Site follows;             // the site whose address it takes when it has no entry of its own
};

// The size must equal the number of rows: a larger one compiles but adds zeroed rows with an empty
// name.
constexpr std::array<SiteInfo, 20> kSites = {{
    {Site::CompanyReport, "company-report", "/company", Site::CompanyReport},
    {Site::Estimates, "estimates", "/estimates", Site::Estimates},
    {Site::Filings, "filings", "/filings", Site::Filings},
    {Site::MarketLists, "market-lists", "/lists", Site::MarketLists},
    {Site::MarketReports, "market-reports", "/reports", Site::MarketReports},
    {Site::Quote, "quote", "/quote", Site::Quote},
    {Site::NewsQuote, "news-quote", "/newsquote", Site::NewsQuote},
    {Site::AnalystsReport, "analysts", "/analysts", Site::AnalystsReport},
    {Site::Options, "options", "/options/", Site::Options},
    {Site::Charts, "charts", "/charts", Site::Charts},
    {Site::NewsService1, "news-1", "", Site::Estimates},
    {Site::NewsService2, "news-2", "/news2", Site::NewsService2},
    {Site::NewsService3, "news-3", "/news3", Site::NewsService3},
    {Site::NewsService4, "news-4", "/news4", Site::NewsService4},
    {Site::Profile, "profile", "", Site::Estimates},
    {Site::SymbolLookup, "symbol-lookup", "", Site::NewsQuote},
    {Site::Screening, "screening", "/screen", Site::Screening},
    {Site::HomePage, "home-page", "/home", Site::HomePage},
    {Site::IntradayCharts, "intraday-charts", "/intraday", Site::IntradayCharts},
    {Site::RatioCharts, "ratio-charts", "/ratiocharts", Site::RatioCharts},
}};

// Entries of sites.ini, by site.
std::map<Site, std::string>& Entries() {
  static std::map<Site, std::string> entries;
  return entries;
}

const SiteInfo* InfoOf(Site s) {
  for (const auto& info : kSites)
    if (info.site == s) return &info;
  return nullptr;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for the negative values a plain char may hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The result points into the argument's characters, so they must outlive it.
std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r\n\f\v";
  auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

// An http or https address with a host, and nothing a base address cannot hold.
bool IsWebAddress(std::string_view v) {
  std::string lower = Lower(v);
  std::size_t rest;
  if (lower.rfind("http://", 0) == 0)
    rest = 7;
  else if (lower.rfind("https://", 0) == 0)
    rest = 8;
  else
    return false;
  if (rest >= v.size() || v[rest] == '/' || v[rest] == ':') return false;
  for (char c : v) {
    auto u = static_cast<unsigned char>(c);
    // After a "?" or "#", an appended path would land in the query or fragment. Bytes from 0x80 up
    // pass.
    if (u <= 0x20 || u == 0x7f || c == '#' || c == '?') return false;
  }
  return true;
}

std::string WithoutClosingSlashes(std::string v) {
  while (!v.empty() && v.back() == '/') v.pop_back();
  return v;
}

std::string Root() {
  const char* env = std::getenv("PELLANDOR_SITE_ROOT");
  if (env) {
    std::string root = WithoutClosingSlashes(std::string(Trim(env)));
    if (IsWebAddress(root)) return root;
  }
  return std::string(kDefaultRoot);
}

std::string Normalised(Site s, std::string v) {
  v = WithoutClosingSlashes(std::move(v));
  // Cutting first and adding one back gives exactly one "/" whether the entry had none, one or
  // several.
  if (s == Site::Options) v += '/';
  return v;
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The byte must be unsigned for both indexes to stay within 0 to 15; "&" is 0x26 and gives "%26".
void AppendEncoded(std::string& out, unsigned char c) {
  static const char* hex = "0123456789ABCDEF";
  out += '%';
  out += hex[c >> 4];
  out += hex[c & 15];
}

}  // namespace

std::string SiteBase(Site s) {
  const SiteInfo* info = InfoOf(s);
  if (!info) return {};
  auto& entries = Entries();
  if (auto it = entries.find(s); it != entries.end()) return it->second;
  // Without an entry of its own, Profile takes whatever Estimates resolves to, be it an entry or
  // the default.
  if (info->follows != s) return SiteBase(info->follows);
  return Root() + std::string(info->path);
}

std::string OptionsSite() { return SiteBase(Site::Options); }

std::string SiteLink(Site site, std::string_view address) {
  std::string a(address);
  // The qualified name picks the platform's check; the local function of the same name would
  // refuse a link with a query.
  if (platform::IsWebAddress(a)) return a;
  if (!IsSiteRootAddress(a)) return {};
  std::string base = SiteLinkBase(site);
  return base.empty() ? std::string() : base + a;
}

std::string SiteLinkBase(Site site) { return WithoutClosingSlashes(SiteBase(site)); }

bool IsSiteRootAddress(std::string_view a) {
  // A second "/" would make the text name another host, and browsers read "\" there as "/".
  if (a.size() < 2 || a[0] != '/' || a[1] == '/' || a[1] == '\\') return false;
  // With a signed char, bytes from 0x80 up would be negative and be refused as control characters.
  for (unsigned char c : a)
    if (c < 0x21 || c == 0x7F) return false;
  return true;
}

std::string_view SiteName(Site s) {
  const SiteInfo* info = InfoOf(s);
  return info ? info->name : std::string_view{};
}

void LoadSites(const std::string& programFolder) {
  auto& entries = Entries();
  entries.clear();
  std::ifstream in(programFolder + "/sites.ini", std::ios::binary);
  if (!in) return;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    std::string_view text = line;
    // A UTF-8 byte order mark would otherwise become part of the first name, which would then
    // match no site.
    if (first && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    first = false;
    text = Trim(text);
    if (text.empty() || text.front() == '#') continue;
    // Splits at the first "=", so a later one stays in the address.
    auto eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    std::string name = Lower(Trim(text.substr(0, eq)));
    std::string value(Trim(text.substr(eq + 1)));
    if (!IsWebAddress(value)) continue;
    for (const auto& info : kSites) {
      if (info.name == name) {
        // A later valid line for the same site replaces an earlier one; an invalid one was skipped
        // above and leaves it standing.
        entries[info.site] = Normalised(info.site, value);
        break;
      }
    }
  }
}

std::string UrlEncodeQueryValue(std::string_view s) {
  std::string out;
  // Three output characters for each byte is the worst case, so the text never has to grow.
  out.reserve(s.size() * 3);
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c))
      out += ch;
    else
      AppendEncoded(out, c);
  }
  return out;
}

std::string UrlEncodePathSegment(std::string_view s) {
  static constexpr std::string_view kSegmentChars = "!$&'()*+,;=:@";
  // Also true for "...", while in "A.B" the dot stays, being unreserved; ".." comes out as
  // "%2E%2E".
  bool onlyDots = !s.empty() && s.find_first_not_of('.') == std::string_view::npos;
  std::string out;
  out.reserve(s.size() * 3);
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (onlyDots)
      AppendEncoded(out, c);
    else if (Unreserved(c) || kSegmentChars.find(ch) != std::string_view::npos)
      out += ch;
    else
      AppendEncoded(out, c);
  }
  return out;
}
