// The cache's files: every file the update run writes under the cache folders or into the
// program folder, with the one name its writer and all its readers use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cache {

// Names of the pages of one stock (S = the symbol as the task holds it).
std::string BalanceSheetPage(std::string_view S);   // "ABS" S ".Sh"
std::string IncomeStatementPage(std::string_view S);  // "AIS" S ".Sh"
std::string AnnualReportPage(std::string_view kind, std::string_view S);  // kind "ABS"/"AIS"
std::string EstimatesPage(std::string_view S);      // "EE" S ".Sh"
std::string QuarterlyReportsPage(std::string_view S);  // "QR" S
std::string InsiderTradesPage(std::string_view S);  // "IT" S
std::string OptionChainPage(std::string_view S);    // "Op" S
std::string BigMoversPage(std::string_view code);   // "Br" C
std::string NewsFileName(std::string_view S);       // S ".txt"

// Fixed names.
inline constexpr const char* SurprisesPage = "25_surp.Sh";
inline constexpr const char* WinnersPage = "mwwinners.Sh";
inline constexpr const char* LosersPage = "mwlosers.Sh";
inline constexpr const char* UpDownPage = "UpDown.Sh";
inline constexpr const char* RecommendationPage = "Rec.Sh";
inline constexpr const char* QuoteFile = "Current.Sh";
inline constexpr const char* QuoteBackupFile = "CurrentBackup.Sh";
inline constexpr const char* QuoteTemp = "quote.htm";
inline constexpr const char* NewsPageTemp = "OrgHTML.htm";
inline constexpr const char* NewsSectionTemp = "FixHTML.htm";

// Full paths under the program folder `path`. A name that cannot be one component of a
// path (a symbol holding "/" or a control character, "." or "..", a leading ".") gives an
// empty path, which every write refuses: no file outside the cache is ever touched.
std::string DataSheetFile(const std::string& path, std::string_view name);
std::string NewsFile(const std::string& path, std::string_view symbol);
std::string ProgramFolderFile(const std::string& path, std::string_view name);
std::string DataSheetFolder(const std::string& path);

// A download shorter than this counts as failed.
inline constexpr long long MinimumPageBytes = 1000;

enum class PageWrite { Kept, TooShort, WriteFailed };
// Writes a downloaded page as the file's whole content under the cached-page rule: a page
// under 1000 bytes counts as a failed download and is not written, so yesterday's page stays
// for the views and reports. The former page is replaced whole, or left as it was when the
// page is too short or the write fails.
PageWrite WriteCachedPage(const std::string& file, const std::vector<uint8_t>& bytes);
// Cached pages and the update run's other files written on a thread of their own, one after
// the other in the order they were handed over, so that a task fetches its next page while the
// last one goes to disk. Every write is whole (a temporary file renamed over the file). One
// writer serves the whole program, so a run nested in another writes after it.
class PageWriter {
 public:
  static PageWriter& Shared();
  ~PageWriter();
  // Hands a page over to be written as WriteCachedPage writes it; false at once for a file
  // that no write takes (an empty path). Waits until every file handed over before is written.
  bool Queue(std::string file, std::vector<uint8_t> bytes);
  // Hands over the whole content of a file of any length (a temporary page), quoted lines as
  // WriteQuotedLines writes them, or the deletion of a regular file (which fails nothing).
  // These wait only while `ahead` or more operations are still to be done.
  bool QueueFile(std::string file, std::string bytes, std::size_t ahead);
  bool QueueQuotedLines(std::string file, std::vector<std::string> lines, std::size_t ahead);
  bool QueueDelete(std::string file, std::size_t ahead);
  // True once a write has failed since the last Finish; the operations handed over after it
  // are not done.
  bool Failed();
  // Waits until every operation handed over is done or dropped; false when a write failed.
  // The next operations start afresh.
  bool Finish();

 private:
  PageWriter();
  struct Operation;
  bool hand(Operation op, std::size_t ahead);
  struct State;
  State* state_;
};
// Waits, as it goes out of scope, until the writer has done everything handed over: a task
// holds one so that it ends with its files on disk, however it ends.
struct WritesFinished {
  ~WritesFinished() { PageWriter::Shared().Finish(); }
};
// Writes a temporary page (quote.htm and the like) as the file's whole content.
bool WriteTemporaryPage(const std::string& file, const std::vector<uint8_t>& bytes);

// Empty Cache: every regular file of the data-sheet folder of the program folder `path`;
// nothing else. Nothing for a relative `path`, or a data-sheet folder that is a link. Gives
// the number of files deleted.
int EmptyDataSheetCache(const std::string& path);

}  // namespace cache
