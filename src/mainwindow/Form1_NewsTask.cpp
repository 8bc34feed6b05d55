// The news task of the update run: for every symbol, the news-quote page's "Recent News"
// section becomes the stock's news file, one quoted line per news item, which the ticker
// shows later without going on line.
//
// Per symbol: the page is kept as OrgHTML.htm in the program folder; its section from
// "Recent News" up to the next "<hr>" loses every " - " with the rest of its cell (the age of
// a source such as "Wire - 6 min ago"), is wrapped into a small page, FixHTML.htm, and that
// page's first table gives the news items: date, time, headline (a link cell), the unused
// category, and source.
//
// What a failure does: the stock's news file is replaced only once its page was read and its
// items taken, and then written whole (a temporary file renamed over it), so a failure at any
// step leaves the former news file as it was. An HTTP error status or a page without its
// "Recent News" section gives that stock up (the host did answer) and the task goes on with
// the next one; everything else ends the task: a network failure, a fetch after Stop, a page
// too long to read, a "Recent News" without a later "<hr>", a section without a table or with
// fewer than five columns, a file that cannot be written (also the news file of a symbol that
// cannot be a file name). A section whose table has no rows leaves no news file.
// The files go to disk on the cache writer, in the order the task hands them over, while the
// task goes on; a write that fails ends the task where the next file is handed over (a later
// step of the same stock, or the next stock), and nothing handed over after it is written, so
// that stock keeps its former news too. The task ends with every file of it on disk.
// While a stock's page is handled the next stock's page is already being fetched; whatever
// ends the task drops that fetch.
#include <exception>

#include "mainwindow/Form1.h"
#include "platform/sys/Characters.h"
#include "platform/sys/Files.h"
#include "settings/Globals.h"
#include "update/CacheFiles.h"
#include "update/HtmlTableImport.h"
#include "update/Sites.h"

namespace {

// Ends the task.
struct TaskEnds {};
// Gives up the stock: the task goes on with the next one.
struct StockGivenUp {};

// Texts and positions are 16-bit: a longer page cannot be read.
constexpr long kLongestText = 32767;

using platform::CharCount;

std::string NewsUrl(const std::string& S) { return SiteBase(Site::NewsQuote) + "/q?s=" + UrlEncodeQueryValue(S); }

std::vector<uint8_t> FetchNewsPage(Form1& w, const std::string& url) {
  if (!w.ActiveInet) throw TaskEnds{};
  try {
    return w.ActiveInet->OpenURL(url);
  } catch (const platform::InetError& e) {
    if (e.code == platform::kInetHttpStatus) throw StockGivenUp{};
    throw TaskEnds{};
  }
}

// From each "Recent News" up to the first "<hr>" at or after it. The scan goes on over the
// shortened text, so a second "Recent News" inside the section finds no "<hr>" after it.
// A page without the section holds no news of the stock.
std::string CutNewsSection(std::string text) {
  static const std::string kStart = "Recent News";
  if (text.find(kStart) == std::string::npos) throw StockGivenUp{};
  const size_t L = text.size();
  for (size_t i = 0; i < L && i < text.size(); ++i) {
    if (text.compare(i, kStart.size(), kStart) != 0) continue;
    size_t end = text.find("<hr>", i);
    if (end == std::string::npos) throw TaskEnds{};
    text = text.substr(i, end - i);
  }
  return text;
}

// Drops every " - " and what follows it up to the next "</td>", which stays.
std::string DropAfterDashes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool copying = true;
  size_t q = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, " - ") == 0) {
      copying = false;
      q = text.find("</td>", i);
    } else if (i == q) {
      copying = true;
    }
    if (copying) out += text[i];
  }
  return out;
}

std::string NewsDocument(const std::string& section) {
  return "<HTML><HEAD><TITLE>Pellandor</TITLE></HEAD><BODY><B><FONT>" + section + "</BODY></HTML>";
}

// The news item of one row: date, time, headline, " - ", source, ";".
std::string NewsRecord(const platform::RecordSet& rs) {
  return CellText(rs.Value(0)) + " " + CellText(rs.Value(1)) + " " + CellText(rs.Value(2)) + " - " +
         CellText(rs.Value(4)) + ";";
}

// At most this many of the task's file operations wait on the cache writer.
constexpr std::size_t kWritesAhead = 4;

// Hands an operation to the writer; a file no write takes, or a write failed before, ends the
// task (a failed write thus ends it at a later step of the same stock or of the next one).
void Handed(cache::PageWriter& writer, bool taken) {
  if (!taken || writer.Failed()) throw TaskEnds{};
}

// `next` is the symbol after S, empty for the last. `sectionThere` tells whether FixHTML.htm
// stands in the program folder (or is on its way there), and is kept up to date.
void UpdateStockNews(Form1& w, const std::string& S, const std::string& next, bool& sectionThere) {
  cache::PageWriter& writer = cache::PageWriter::Shared();
  const std::string newsFile = cache::NewsFile(w.Path, S);
  const std::string pageFile = cache::ProgramFolderFile(w.Path, cache::NewsPageTemp);
  const std::string sectionFile = cache::ProgramFolderFile(w.Path, cache::NewsSectionTemp);

  writer.QueueDelete(pageFile, kWritesAhead);
  writer.QueueDelete(sectionFile, kWritesAhead);
  if (writer.Failed()) throw TaskEnds{};
  if (sectionThere) ui::DoEvents();
  sectionThere = false;

  std::vector<uint8_t> page = FetchNewsPage(w, NewsUrl(S));
  if (!next.empty()) w.FetchAhead(NewsUrl(next));
  // The page is read from memory; the file is its copy for whoever looks later.
  const std::string_view text = platform::files::AsText(page);
  Handed(writer, writer.QueueFile(pageFile, std::string(text), kWritesAhead));
  ui::DoEvents();

  std::string joined;
  for (const std::string& line : platform::files::SplitLines(text)) joined += line;
  if (CharCount(joined) > kLongestText) throw TaskEnds{};

  std::string document = NewsDocument(DropAfterDashes(CutNewsSection(std::move(joined))));
  ui::DoEvents();
  document += "\r\n";
  Handed(writer, writer.QueueFile(sectionFile, document, kWritesAhead));
  sectionThere = true;
  ui::DoEvents();

  auto db = HtmlTableImportBytes(document);
  platform::RecordSet rs = db->openRecordset(db->tableDef(0).name);
  std::vector<std::string> items;
  if (rs.RecordCount() > 0) {
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) items.push_back(NewsRecord(rs));
  }
  rs.Close();
  Handed(writer, writer.QueueQuotedLines(newsFile, std::move(items), kWritesAhead));
  w.RegText.Text = "";
}

}  // namespace

void Form1::UpdateNews() {
  Panel1(6).Caption = "";
  Cancel = 0;
  const std::size_t n = AllSymbols.size();  // the list as the task starts
  cache::WritesFinished finished;
  bool sectionThere =
      platform::files::IsRegularFile(cache::ProgramFolderFile(Path, cache::NewsSectionTemp));
  try {
    for (std::size_t a = 0; a < n && Cancel != -1; ++a) {
      // A run nested in this one (Update Selected) may have narrowed the list meanwhile.
      if (a >= AllSymbols.size()) break;
      const std::string S = AllSymbols[a];
      RegText.Text = S;
      SetCaption(Capt + "    Getting " + S + " Latest News...");
      const std::string next = a + 1 < n && a + 1 < AllSymbols.size() ? AllSymbols[a + 1] : std::string();
      try {
        UpdateStockNews(*this, S, next, sectionThere);
      } catch (const StockGivenUp&) {
      }
    }
  } catch (const TaskEnds&) {
  } catch (const platform::DaoError&) {
    // no table in the section, or fewer than five columns
  } catch (const std::exception&) {
  }
  Inet1.DropAhead();
  Panel1(6).Caption = "Finished Updating";
  SetCaption(Capt);
}
