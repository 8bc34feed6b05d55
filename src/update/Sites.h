// The outside web sites: the one place that knows their base addresses.
//
// A base address is the scheme, the host (with its port) and, where a site lives under a
// path, that path; it has no closing "/", except the option-chain site's, which ends in "/"
// because the option pages' own links are relative to it. Callers put the page's path and
// query after it.
//
// By default every site is a path prefix of the sample site on this machine
// (tools/sample-site, port 47311). PELLANDOR_SITE_ROOT, when set to an http or https
// address such as "http://127.0.0.1:53211", takes the place of "http://127.0.0.1:47311" in
// every default. The file sites.ini in the program folder (read by LoadSites) names the
// base address of any site outright and beats both:
//
//   # Pellandor sites
//   quote     = https://quotes.example.com
//   options   = https://options.example.com/        (the closing "/" is added when missing)
//
// One entry per line, "name = address"; blank lines and lines starting with "#" are
// skipped; names are matched without regard to case; an unknown name, or an address that
// is not http:// or https:// followed by a host, is ignored. A closing "/" is dropped
// (except for options). The names, the default paths and what each site serves:
//
//   name            default path   the program fetches / opens there
//   company-report  /company       annual balance sheet and income statement; top 25 surprises
//   estimates       /estimates     earnings estimates, insider trades, upgrades and downgrades
//   filings         /filings       the search for a stock's quarterly reports
//   market-lists    /lists         percentage winners and losers
//   market-reports  /reports       big-movers reports
//   quote           /quote         the quote page of the current-prices task
//   news-quote      /newsquote     the news-quote page of the news task; quote-and-reports page
//   analysts        /analysts      the analysts' report with the average recommendation
//   options         /options/      option chains (and the option pages their links name)
//   charts          /charts        price charts (browser)
//   intraday-charts /intraday      the one-day chart (browser)
//   ratio-charts    /ratiocharts   fundamental-ratio charts of the data sheet (browser)
//   news-1          = estimates    company news (browser); follows "estimates" unless named
//   news-2          /news2         outside news service 2 (browser)
//   news-3          /news3         outside news service 3 (browser)
//   news-4          /news4         outside news service 4 (browser)
//   profile         = estimates    company profile (browser); follows "estimates" unless named
//   symbol-lookup   = news-quote   symbol lookup (browser); follows "news-quote" unless named
//   screening       /screen        the screening site's basicscreen.asp (browser)
//   home-page       /home          the maker's home page (browser)
#pragma once

#include <string>
#include <string_view>

enum class Site {
  CompanyReport,
  Estimates,
  Filings,
  MarketLists,
  MarketReports,
  Quote,
  NewsQuote,
  AnalystsReport,
  Options,  // its base ends with "/"
  Charts,
  NewsService1,
  NewsService2,
  NewsService3,
  NewsService4,
  Profile,
  SymbolLookup,
  Screening,
  HomePage,
  IntradayCharts,
  RatioCharts,
};

// The base address of a site (see above); empty for a value outside the enumeration.
std::string SiteBase(Site s);

// Reads <programFolder>/sites.ini. Every call starts afresh: entries of an earlier call are
// forgotten, and a missing file leaves only the defaults.
void LoadSites(const std::string& programFolder);

// The option-chain site's base address, with its closing "/".
std::string OptionsSite();

// A link address found on a page fetched from `site`, as the program may open it or write it
// into a report: an absolute http or https address as it is; an address relative to the
// site's root ("/" and a path, not "//host") after the site's base address (less its closing
// "/"); anything else (another scheme, a path relative to the page, blanks or control
// characters) is no link: the empty text.
std::string SiteLink(Site site, std::string_view address);
// Whether `address` is one relative to a site's root as SiteLink takes it: "/" and a path
// (not "//host" nor "/\"), with no blank or control character.
bool IsSiteRootAddress(std::string_view address);
// What SiteLink puts before such an address: the site's base address less its closing "/".
std::string SiteLinkBase(Site site);

// The name of a site in sites.ini ("quote", "market-lists", ...).
std::string_view SiteName(Site s);

// Percent-encoding of a symbol put into a query value: everything but letters, digits and
// "-._~" becomes %XX of its UTF-8 bytes (capital hex digits), so "&", "=", "+", "#", "/"
// and blanks cannot break the query.
std::string UrlEncodeQueryValue(std::string_view s);

// Percent-encoding of a symbol put into one path segment: letters, digits, "-._~" and the
// characters a segment may hold ("!$&'()*+,;=:@") stay; "/", "?", "#", "%", blanks and all
// other bytes become %XX. A segment of only dots ("." or "..") has its dots encoded, so it
// cannot climb the path.
std::string UrlEncodePathSegment(std::string_view s);
