// The page table reader against libxml2's bare parse of the same page (a tree built and freed,
// nothing read from it), on the sample site's pages and on generated pages up to 32 MiB made to
// hurt: wide x tall tables, many tables, entity-dense text, and deep nesting followed by stray
// end tags. For each page it reports the reader's time over the bare parse's (`x_bare`) and the
// reader's peak heap over the page's size (`peak_x_page`); a summary against the goals follows
// the run:
//   ordinary pages (the sample site's, many tables, wide x tall)   reader <= 0.7 x bare parse
//   entity-dense text (the parser's own look-up is the floor)     reader <= 1.0 x bare parse
//   a heading row of millions of cells, a million one-cell tables reader <= 2 x bare parse
//   tables after 127 paragraphs of unclosed font, or in 300 divs  reader <= 0.7 x the bare
//   (the bare parse gives up at its depth limit)                   parse of many tables as big
//   deep nesting with stray end tags (the bare parse gives up)    reader <= 2 x the bare parse
//                                                                 of a many-tables page as big
//   hostile nesting: nested tables (bare, in b, in a), q, unknown;  reader <= 2 x the bare parse
//   one tag of millions of attributes (the bare parse gives up)   of a many-tables page as big
//   every page                                                    peak <= 4 x page + constant
// Every reading runs in a process of its own, forked with the page ready, as the program reads
// a page: neither reading inherits the heap the other left. Times are processor times, the
// best of a few runs taken in turns, so that a busy machine disturbs the ratios little. Set PELLANDOR_BENCH_MIB (say "1,8,32") for other page sizes.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/xmlmemory.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "../tools/sample-site/SampleSite.h"
#include "platform/html/HtmlDatabase.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// ---- the heap in use, and its peak, through operator new and libxml2's allocator -------------

namespace heap {
size_t current = 0, peak = 0;
bool counting = false;  // only while a peak is taken, so that the timed runs pay nothing
void add(void* p) {
  if (!p || !counting) return;
  current += malloc_usable_size(p);
  peak = std::max(peak, current);
}
void remove(void* p) {
  if (p && counting) current -= malloc_usable_size(p);
}
void* allocate(size_t n) {
  void* p = std::malloc(n ? n : 1);
  add(p);
  return p;
}
void release(void* p) {
  remove(p);
  std::free(p);
}
void* reallocate(void* p, size_t n) {
  remove(p);
  void* q = std::realloc(p, n);
  add(q ? q : p);
  return q;
}
char* duplicate(const char* s) {
  size_t n = std::strlen(s) + 1;
  char* d = static_cast<char*>(allocate(n));
  if (d) std::memcpy(d, s, n);
  return d;
}
// The peak above what is in use now, for what `f` does.
template <class F>
size_t peakOf(F&& f) {
  current = peak = 0;
  counting = true;
  f();
  counting = false;
  return peak;
}
}  // namespace heap

void* operator new(size_t n) {
  if (void* p = heap::allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { heap::release(p); }
void operator delete[](void* p) noexcept { heap::release(p); }
void operator delete(void* p, size_t) noexcept { heap::release(p); }
void operator delete[](void* p, size_t) noexcept { heap::release(p); }

namespace {

// ---- the pages ----------------------------------------------------------------------------

enum Kind {
  SampleSite, ManyTables, WideTall, Entities, DeepStray, DeepStrayOpened, DeepStrayFormatting, WideHeadingRow,
  OneCellTables, UnclosedFonts, DeepDivs, NestedTables, NestedQuotes, ManyAttributes, DeepUnknown,
  NestedBoldTables, NestedLinkTables, FormattingAttributes, kKinds
};
const char* const kKindNames[] = {"sample site's pages", "many tables", "wide x tall", "entity-dense text",
                                  "deep nesting, stray end tags", "deep nesting, stray end tags of an open name",
                                  "deep nesting, stray </b></i> of open b, i", "one heading row of unclosed cells",
                                  "one-cell tables", "tables after 127 unclosed fonts", "tables in 300 divs",
                                  "nested <table><tr><td>", "nested <q>", "one tag of millions of attributes",
                                  "nesting of millions of unknown names", "nested <b><table><tr><td>",
                                  "nested <a href=x><table><tr><td>", "one <b> of millions of attributes, a table"};

std::string head(const char* title) {
  return std::string("<html><head><title>") + title + "</title></head><body>\n";
}

// Small tables of quotes, one after the other, as a market overview has them, after `before`.
std::string manyTables(size_t size, const std::string& before = "") {
  std::string p = head("Markets") + before;
  for (int t = 0; p.size() < size; ++t) {
    p += "<table border=0 cellpadding=2><tr><th>Index</th><th>Last</th><th>Change</th></tr>";
    for (int r = 0; r < 3; ++r)
      p += "<tr><td><a href=\"/q?s=IX" + std::to_string(t) + "\">Index " + std::to_string(r) + "</a></td><td>" +
           std::to_string(1000 + t % 977) + ".25</td><td>+" + std::to_string(r) + ".5</td></tr>";
    p += "</table>\n";
  }
  return p + "</body></html>";
}

// One table: a first row as wide as a fifth of the page, then rows of one cell each.
std::string wideTall(size_t size) {
  std::string p = head("Wide") + "<table><tr>";
  for (int c = 0; p.size() < size / 5; ++c) p += "<td>" + std::to_string(c) + ".5</td>";
  p += "</tr>\n";
  for (int r = 0; p.size() < size; ++r) p += "<tr><td>" + std::to_string(r) + "</td></tr>\n";
  return p + "</table></body></html>";
}

// Text cells made mostly of named references, most of them past the five common ones.
std::string entities(size_t size) {
  std::string p = head("Entities") + "<table><tr><th>Name</th><th>Note</th></tr>\n";
  const char* refs = "&eacute;&copy;&nbsp;&mdash;&hellip;&trade;&euro;&amp;&frac12;&laquo;&raquo;&uuml;&deg;&lt;";
  for (int r = 0; p.size() < size; ++r)
    p += "<tr><td>Caf&eacute; " + std::to_string(r) + "</td><td>" + refs + refs + "</td></tr>\n";
  return p + "</table></body></html>";
}

// Deep nesting, then nothing but end tags that close nothing: of a name never opened, or of
// one opened at the bottom that the elements above keep open (li; b and i, which a browser
// would close by its adoption of formatting elements, were the divs not in the way).
std::string deepStray(size_t size, Kind kind) {
  const char* open = kind == DeepStrayOpened ? "<li>" : kind == DeepStrayFormatting ? "<b><i>" : "";
  const char* stray = kind == DeepStrayOpened ? "</li>" : kind == DeepStrayFormatting ? "</b></i>" : "</x>";
  std::string p = head("Deep") + open;
  for (size_t d = 0; d < 246; ++d) p += "<div>";
  while (p.size() < size) p += stray;
  return p;
}

// One table whose first row is nothing but unclosed cells.
std::string wideHeadingRow(size_t size) {
  std::string p = head("Wide") + "<table><tr>";
  while (p.size() < size) p += "<td>a";
  return p;
}

// Nothing but tables of one cell each.
std::string oneCellTables(size_t size) {
  std::string p = head("Cells");
  while (p.size() < size) p += "<table><tr><td>a</td></tr></table>\n";
  return p;
}

// Hostile pages, one open element after the other, as cheap in markup as each can be.
std::string repeated(size_t size, Kind kind) {
  std::string p = head("Hostile");
  if (kind == ManyAttributes) p += "<div";
  for (size_t i = 0; p.size() < size; ++i) {
    if (kind == NestedTables) p += "<table><tr><td>";
    if (kind == NestedBoldTables) p += "<b><table><tr><td>";
    if (kind == NestedLinkTables) p += "<a href=x><table><tr><td>";
    if (kind == NestedQuotes) p += "<q>";
    if (kind == ManyAttributes) p += " a" + std::to_string(i);
    if (kind == DeepUnknown) p += "<x" + std::to_string(i) + ">";
  }
  return p + (kind == ManyAttributes ? ">" : "");
}

// Every page of the sample site that the program reads, for a few symbols.
std::vector<std::string> sampleSitePages() {
  std::vector<std::string> pages;
  for (const char* symbol : {"IBM", "MSFT", "GE", "INTC"}) {
    sample::PageRequest r;
    r.root = "http://localhost:8080";
    r.symbol = symbol;
    r.now = 946728000;  // 2000-01-01
    r.path = std::string("/q?s=") + symbol;
    pages.push_back(sample::QuotePage(r));
    pages.push_back(sample::NewsQuotePage(r));
    pages.push_back(sample::AnalystsReportPage(r));
    pages.push_back(sample::BalanceSheetPage(r));
    pages.push_back(sample::IncomeStatementPage(r));
    pages.push_back(sample::SurprisesPage(r));
    pages.push_back(sample::EstimatesPage(r));
    pages.push_back(sample::InsiderTradesPage(r));
    pages.push_back(sample::QuarterlyReportsPage(r));
    pages.push_back(sample::OptionChainPage(r));
    pages.push_back(sample::RatingChangesPage(r));
    pages.push_back(sample::ScreenPage(r));
  }
  sample::PageRequest r;
  r.root = "http://localhost:8080";
  r.now = 946728000;
  pages.push_back(sample::WinnersLosersPage(r, true));
  pages.push_back(sample::WinnersLosersPage(r, false));
  pages.push_back(sample::BigMoversPage(r, "price-gain"));
  return pages;
}

std::vector<std::string> pagesOf(Kind kind, size_t size) {
  switch (kind) {
    case SampleSite: return sampleSitePages();
    case ManyTables: return {manyTables(size)};
    case WideTall: return {wideTall(size)};
    case Entities: return {entities(size)};
    case DeepStray:
    case DeepStrayOpened:
    case DeepStrayFormatting: return {deepStray(size, kind)};
    case WideHeadingRow: return {wideHeadingRow(size)};
    case OneCellTables: return {oneCellTables(size)};
    // An older page's paragraphs, each with a font left open, and then its tables.
    case UnclosedFonts: {
      std::string fonts;
      for (int i = 0; i < 127; ++i) fonts += "<p><font face=Arial>text\n";
      return {manyTables(size, fonts)};
    }
    case DeepDivs: {
      std::string divs;
      for (int i = 0; i < 300; ++i) divs += "<div>";
      return {manyTables(size, divs)};
    }
    case NestedTables:
    case NestedQuotes:
    case ManyAttributes:
    case DeepUnknown:
    case NestedBoldTables:
    case NestedLinkTables: return {repeated(size, kind)};
    // A formatting element keeps its attributes (they tell elements alike), so they all count.
    case FormattingAttributes: {
      std::string p = head("Hostile") + "<b";
      for (size_t i = 0; p.size() < size; ++i) p += " a" + std::to_string(i) + "=1";
      return {p + "><table><tr><td>a</td></tr></table>"};
    }
    default: return {};
  }
}

// ---- the two readings ---------------------------------------------------------------------

void bareParse(const std::string& p) {
  htmlDocPtr doc = htmlReadMemory(p.data(), int(p.size()), nullptr, "UTF-8",
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                      HTML_PARSE_NONET | HTML_PARSE_COMPACT);
  benchmark::DoNotOptimize(doc);
  xmlFreeDoc(doc);
}

// What a caller does: open the page, take a table, all its rows.
void readPage(const std::string& p) {
  auto db = platform::HtmlDatabase::fromBytes(p);
  if (db->tableCount() == 0) return;
  auto rs = db->openRecordset(db->tableDef(db->tableCount() - 1).name);
  auto rows = rs.GetRows(rs.RecordCount());
  if (rows.rows() > 0) benchmark::DoNotOptimize(rows.at(0, rows.rows() - 1));
}

// The processor time `f` takes on this thread: other work on the machine counts for little.
template <class F>
double seconds(F&& f) {
  auto now = [] {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
  };
  double t0 = now();
  f();
  return now() - t0;
}

struct Result {
  size_t bytes = 0;
  double bare = 1e30, reader = 1e30;  // best times in seconds
  size_t peak = 0;                    // the reader's largest heap peak for one page
  double peakRatio = 0;               // that peak over the page's size
  double excess = -1e30;              // the most any page's peak went past 4 x its size
  int tables = 0;                     // the tables the (last) page gave
};
std::map<std::pair<int, size_t>, Result> results;

// What `f` gives, worked out in a child process.
template <class F>
double inChild(F&& f) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    double v = f();
    ssize_t w = write(fd[1], &v, sizeof v);
    _exit(w == sizeof v ? 0 : 1);
  }
  close(fd[1]);
  double v = -1;
  if (pid < 0 || read(fd[0], &v, sizeof v) != sizeof v) v = -1;
  close(fd[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return v;
}

double sumOf(const std::vector<std::string>& pages, void (*read)(const std::string&)) {
  return inChild([&] {
    double t = 0;
    for (const auto& p : pages) t += seconds([&] { read(p); });
    return t;
  });
}

void BM_Page(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  const size_t size = size_t(state.range(1)) << 20;
  const std::vector<std::string> pages = pagesOf(kind, size);
  Result& r = results[{kind, kind == SampleSite ? 0 : size}];
  for (const auto& p : pages) {
    r.bytes += p.size();
    size_t peak = size_t(inChild([&] { return double(heap::peakOf([&] { readPage(p); })); }));
    r.peak = std::max(r.peak, peak);
    r.peakRatio = std::max(r.peakRatio, double(peak) / double(p.size()));
    r.excess = std::max(r.excess, double(peak) - 4.0 * double(p.size()));
  }
  for (auto _ : state) {
    // The hostile pages are measured against an ordinary page as big: libxml2 gives up on
    // their nesting, and checks a tag's attributes one against the other.
    if (kind < NestedTables) r.bare = std::min(r.bare, sumOf(pages, bareParse));
    double t = sumOf(pages, readPage);
    r.reader = std::min(r.reader, t);
    state.SetIterationTime(t);
  }
  state.SetLabel(kKindNames[kind]);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.bytes));
  if (kind < NestedTables) state.counters["x_bare"] = r.reader / r.bare;
  state.counters["peak_x_page"] = r.peakRatio;
  // How many tables the (last) page gave: a reading that stopped short is quick but no success.
  r.tables = platform::HtmlDatabase::fromBytes(pages.back())->tableCount();
  state.counters["tables"] = double(r.tables);
}

std::vector<size_t> pageSizes() {
  std::vector<size_t> sizes;
  const char* env = std::getenv("PELLANDOR_BENCH_MIB");
  std::string list = env && *env ? env : "1,32";
  for (size_t at = 0; at < list.size();) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    int mib = std::atoi(list.substr(at, comma - at).c_str());
    if (mib > 0 && mib <= 256) sizes.push_back(size_t(mib));
    at = comma + 1;
  }
  return sizes;
}

void summary() {
  std::printf("\nreader against the bare parse (best of the runs; goals in brackets)\n");
  for (auto& [key, r] : results) {
    const int kind = key.first;
    const size_t size = key.second;
    double ratio = r.reader / r.bare;
    double goal = kind == Entities ? 1.0 : kind == WideHeadingRow || kind == OneCellTables ? 2.0 : 0.7;
    const char* against = "its own bare parse";
    if (kind == DeepStray || kind == DeepStrayOpened || kind == DeepStrayFormatting || kind == UnclosedFonts ||
        kind == DeepDivs || kind >= NestedTables) {
      // The bare parse gives up on these pages: the measure is an ordinary page as big.
      auto ordinary = results.find({ManyTables, size});
      if (ordinary == results.end()) continue;
      ratio = r.reader / ordinary->second.bare;
      goal = kind == UnclosedFonts || kind == DeepDivs ? 0.7 : 2.0;
      against = "the bare parse of many tables as big";
    }
    // Every page but the stray end tags', the nested q's, the many attributes' and the unknown
    // names' holds tables; one that gave none was not read.
    const bool tableless = kind == DeepStray || kind == DeepStrayOpened || kind == DeepStrayFormatting ||
                           kind == NestedQuotes || kind == ManyAttributes || kind == DeepUnknown;
    const bool lost = r.tables == 0 && !tableless;
    std::printf("  %-46s %8.2f MiB  %6.3f x %-36s [<= %.1f] %s\n", kKindNames[kind], double(r.bytes) / (1 << 20),
                ratio, against, goal, lost ? "NO TABLES READ" : ratio <= goal ? "ok" : "OVER");
    const double constant = 1 << 20;  // what any page may take besides
    bool memoryOk = r.excess <= constant;
    std::printf("  %-46s peak heap %8.2f MiB, %5.2f x page [<= 4 x page + 1 MiB] %s\n", "", double(r.peak) / (1 << 20),
                r.peakRatio, memoryOk ? "ok" : "OVER");
  }
}

}  // namespace

int main(int argc, char** argv) {
  xmlMemSetup(heap::release, heap::allocate, heap::reallocate, heap::duplicate);
  xmlInitParser();
  readPage("<table><tr><td>&eacute;&nbsp</table>");  // the reader's tables, made once for every child
  benchmark::RegisterBenchmark("BM_Page", BM_Page)->Args({SampleSite, 0})->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
  for (size_t mib : pageSizes())
    for (int kind = ManyTables; kind < kKinds; ++kind)
      benchmark::RegisterBenchmark("BM_Page", BM_Page)
          ->Args({kind, int64_t(mib)})
          ->Iterations(mib >= 8 ? 5 : 10)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  summary();
  return 0;
}
