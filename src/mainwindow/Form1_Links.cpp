// The web and mail links of the main window: pages about the selected stock (charts, news,
// reports, profile), the symbol lookup, and the contact entries. Every address is handed to
// the user's browser or mail program; nothing here fetches or checks a page.
#include <string>

#include "mainwindow/Form1.h"
#include "platform/sys/Shell.h"
#include "settings/Globals.h"
#include "settings/ProductInfo.h"
#include "update/Sites.h"

namespace {

// The first character of a symbol (all its bytes when it is not ASCII), in lower case.
std::string FirstLetterLower(const std::string& s) {
  if (s.empty()) return {};
  size_t n = 1;
  auto lead = static_cast<unsigned char>(s[0]);
  if (lead >= 0x80)
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  std::string letter = s.substr(0, n);
  if (lead >= 'A' && lead <= 'Z') letter[0] = char(lead - 'A' + 'a');
  return letter;
}

// A typed recipient put after "mailto:": letters, digits, "@" and "-._~" stay; everything
// else, "?", "&", "%", "," and line breaks included, is percent-encoded, so the text can
// neither add recipients nor headers.
std::string MailRecipient(const std::string& typed) {
  std::string out;
  for (char c : typed) {
    if (c == '@') out += c;
    else out += UrlEncodeQueryValue(std::string_view(&c, 1));
  }
  return out;
}

// A stock page: the site, the path before the symbol, whether the symbol stands as a query
// value or as the letter and the symbol in two path segments, and what follows the symbol.
struct StockAddress {
  Site site;
  const char* before;
  enum Shape { QuerySymbol, LetterThenSymbol } shape;
  const char* after;
};

std::string Build(const StockAddress& a, const std::string& symbol, const std::string& letter) {
  std::string address = SiteBase(a.site) + a.before;
  if (a.shape == StockAddress::QuerySymbol) {
    address += UrlEncodeQueryValue(symbol);
  } else {
    address += UrlEncodePathSegment(letter) + "/" + UrlEncodePathSegment(symbol);
  }
  return address + a.after;
}

constexpr StockAddress ChartAddress(int i) {
  switch (i) {
    case 0: return {Site::IntradayCharts, "/b?s=", StockAddress::QuerySymbol, ""};
    case 2: return {Site::Charts, "/c/3m/", StockAddress::LetterThenSymbol, ".gif"};
    case 4: return {Site::Charts, "/c/1y/", StockAddress::LetterThenSymbol, ".gif"};
    case 5: return {Site::Charts, "/c/2y/", StockAddress::LetterThenSymbol, ".gif"};
    case 6: return {Site::Charts, "/c/5y/", StockAddress::LetterThenSymbol, ".gif"};
    case 8: return {Site::Charts, "/c/my/", StockAddress::LetterThenSymbol, ".gif"};
    case 10: return {Site::Charts, "/c/mym/", StockAddress::LetterThenSymbol, ".gif"};
    case 11: return {Site::Charts, "/c/mys/", StockAddress::LetterThenSymbol, ".gif"};
    default: return {Site::Charts, nullptr, StockAddress::QuerySymbol, ""};
  }
}

constexpr StockAddress NewsAddress(int i) {
  switch (i) {
    case 0: return {Site::NewsService1, "/n/", StockAddress::LetterThenSymbol, ".html"};
    case 1: return {Site::NewsService2, "/news/pressrel.asp?Symbol=", StockAddress::QuerySymbol, ""};
    case 2: return {Site::NewsService3, "/bin/headlines?SearchOption=ticker&Query=", StockAddress::QuerySymbol, ""};
    case 3:
      return {Site::NewsService4,
              "/search/news?Action=FILTERSEARCH&Filter=EquitySnapshotFilter.hts&ResultTemplate="
              "EquitySnapshotResults3.hts&SortField=Date&SortOrder=Desc&ResultCount=10&type=ticker&TickerSymbols=",
              StockAddress::QuerySymbol, ""};
    default: return {Site::NewsService1, nullptr, StockAddress::QuerySymbol, ""};
  }
}

// Opens a page about the selected stock, or says that none is selected.
void OpenStockPage(Form1& w, const StockAddress& a) {
  if (!a.before) return;  // a separator, or no such entry
  if (CurrentSymbol.empty()) {
    ui::MsgBox("Select any stock graph.", ui::mb::Information, std::string("No stock symbol selected"));
    return;
  }
  ui::SetScreenPointer(ui::MousePointer::Hourglass);
  w.SymbolLetter = FirstLetterLower(CurrentSymbol);
  platform::OpenWebAddress(Build(a, CurrentSymbol, w.SymbolLetter));
  ui::DoEvents();
  ui::SetScreenPointer(ui::MousePointer::Default);
}

void OpenMailToMaker(const char* subject) {
  platform::OpenMail(std::string("mailto:") + MakerMailAddress + "?Subject=" + subject);
}

}  // namespace

void Form1::mnuChart_Click(int Index) { OpenStockPage(*this, ChartAddress(Index)); }

void Form1::MnuNews_Click(int Index) { OpenStockPage(*this, NewsAddress(Index)); }

void Form1::mnuReport_Click() {
  OpenStockPage(*this, {Site::NewsQuote, "/q?s=", StockAddress::QuerySymbol, "&d=v2"});
}

void Form1::mnuProfile_Click() {
  OpenStockPage(*this, {Site::Profile, "/p/", StockAddress::LetterThenSymbol, ".html"});
}

void Form1::cmdFind_Click() {
  std::string name = ui::InputBox("Insert a company name or any part of it.", "Finding Symbol", "");
  if (name.empty()) return;
  // The typed text is one query value: its blanks, "&" and "#" are encoded, not read as
  // parts of the address.
  platform::OpenWebAddress(SiteBase(Site::SymbolLookup) + "/l?s=" + UrlEncodeQueryValue(name));
  ui::DoEvents();
}

void Form1::SContact_Click(int Index) {
  switch (Index) {
    case 0: OpenMailToMaker("Pellandor Bug Report"); break;
    case 1: {
      std::string to = ui::InputBox("What is yout friends Email?", "Enter Email", "yourfriend@example.com");
      if (to.empty()) return;
      platform::OpenMail("mailto:" + MailRecipient(to) + "?Subject=You Must try it...");
      break;
    }
    case 2: platform::OpenWebAddress(MakerHomePage()); break;
    case 3: OpenMailToMaker("Pellandor user note"); break;
    default: break;
  }
}

std::string NothingOpensText() {
  return "Pellandor cannot start your web browser or mail program, so links, reports and mail do not "
         "open. Pellandor hands them to xdg-open (package xdg-utils), which needs a default browser "
         "and mail program.";
}

void TellOnceWhenNothingOpens() {
  platform::OnOpenFailure(
      [] { ui::MsgBox(NothingOpensText(), ui::mb::OKOnly | ui::mb::Exclamation, std::string("Pellandor")); });
}
