#include "update/CacheFiles.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/sys/Files.h"

namespace cache {

namespace {
std::string cat(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size());
  s.append(a).append(b).append(c);
  return s;
}

// A symbol that can stand in a file name: the name it makes is one path component.
bool SymbolFits(std::string_view S) { return platform::files::IsSafeFileName(S); }

std::string under(const std::string& path, std::string_view folder, std::string_view name) {
  if (path.empty() || !platform::files::IsSafeFileName(name)) return {};
  return platform::files::Join(path + std::string(folder), name);
}
}  // namespace

std::string BalanceSheetPage(std::string_view S) { return SymbolFits(S) ? cat("ABS", S, ".Sh") : std::string(); }
std::string IncomeStatementPage(std::string_view S) { return SymbolFits(S) ? cat("AIS", S, ".Sh") : std::string(); }
std::string AnnualReportPage(std::string_view kind, std::string_view S) {
  return SymbolFits(S) ? cat(kind, S, ".Sh") : std::string();
}
std::string EstimatesPage(std::string_view S) { return SymbolFits(S) ? cat("EE", S, ".Sh") : std::string(); }
std::string QuarterlyReportsPage(std::string_view S) { return SymbolFits(S) ? cat("QR", S) : std::string(); }
std::string InsiderTradesPage(std::string_view S) { return SymbolFits(S) ? cat("IT", S) : std::string(); }
std::string OptionChainPage(std::string_view S) { return SymbolFits(S) ? cat("Op", S) : std::string(); }
std::string BigMoversPage(std::string_view code) { return SymbolFits(code) ? cat("Br", code) : std::string(); }
std::string NewsFileName(std::string_view S) { return SymbolFits(S) ? cat(S, ".txt") : std::string(); }

std::string DataSheetFolder(const std::string& path) { return path.empty() ? std::string() : path + "/Cache/DataSheet"; }
std::string DataSheetFile(const std::string& path, std::string_view name) { return under(path, "/Cache/DataSheet", name); }
std::string NewsFile(const std::string& path, std::string_view symbol) {
  return under(path, "/Cache/News", NewsFileName(symbol));
}
std::string ProgramFolderFile(const std::string& path, std::string_view name) { return under(path, "", name); }

PageWrite WriteCachedPage(const std::string& file, const std::vector<uint8_t>& bytes) {
  if (file.empty()) return PageWrite::WriteFailed;
  if (static_cast<long long>(bytes.size()) < MinimumPageBytes) return PageWrite::TooShort;
  return platform::files::WriteAll(file, bytes) ? PageWrite::Kept : PageWrite::WriteFailed;
}

// One operation of the writer.
struct PageWriter::Operation {
  enum class Kind { CachedPage, WholeFile, QuotedLines, Delete } kind;
  std::string file;
  std::string bytes;               // WholeFile
  std::vector<uint8_t> page;       // CachedPage
  std::vector<std::string> lines;  // QuotedLines

  bool done() const {
    switch (kind) {
      case Kind::CachedPage: return WriteCachedPage(file, page) != PageWrite::WriteFailed;
      case Kind::WholeFile: return platform::files::WriteAll(file, bytes);
      case Kind::QuotedLines: return platform::files::WriteQuotedLines(file, lines);
      case Kind::Delete:
        if (platform::files::IsRegularFile(file)) platform::files::Delete(file);
        return true;
    }
    return false;
  }
};

struct PageWriter::State {
  std::mutex mutex;
  std::condition_variable wake, done;
  // Handed over and not yet taken by the writer, oldest first.
  std::deque<Operation> waiting;
  bool writing = false, failed = false, stopping = false;
  std::thread thread;

  std::size_t pending() const { return waiting.size() + (writing ? 1 : 0); }

  void work() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stopping || !waiting.empty(); });
      if (waiting.empty()) return;  // stopping, and all done
      Operation next = std::move(waiting.front());
      waiting.pop_front();
      if (!failed) {  // after a failed write, none of the later operations
        writing = true;
        lock.unlock();
        bool ok = next.done();
        lock.lock();
        writing = false;
        if (!ok) failed = true;
      }
      done.notify_all();
    }
  }
};

PageWriter::PageWriter() : state_(new State) { state_->thread = std::thread([s = state_] { s->work(); }); }

PageWriter::~PageWriter() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
  state_->thread.join();
  delete state_;
}

PageWriter& PageWriter::Shared() {
  static PageWriter writer;
  return writer;
}

bool PageWriter::hand(Operation op, std::size_t ahead) {
  if (op.file.empty()) return false;
  {
    // A bounded number at a time: the operations before are done (or failed) before more are
    // taken, so a failed write ends a task soon after, and pages never pile up in memory.
    std::unique_lock lock(state_->mutex);
    state_->done.wait(lock, [&] { return state_->pending() < std::max<std::size_t>(ahead, 1); });
    state_->waiting.push_back(std::move(op));
  }
  state_->wake.notify_one();
  return true;
}

bool PageWriter::Queue(std::string file, std::vector<uint8_t> bytes) {
  // One page at a time: a failed write ends a per-stock task after at most the one page
  // fetched meanwhile.
  return hand({Operation::Kind::CachedPage, std::move(file), {}, std::move(bytes), {}}, 1);
}

bool PageWriter::QueueFile(std::string file, std::string bytes, std::size_t ahead) {
  return hand({Operation::Kind::WholeFile, std::move(file), std::move(bytes), {}, {}}, ahead);
}

bool PageWriter::QueueQuotedLines(std::string file, std::vector<std::string> lines, std::size_t ahead) {
  return hand({Operation::Kind::QuotedLines, std::move(file), {}, {}, std::move(lines)}, ahead);
}

bool PageWriter::QueueDelete(std::string file, std::size_t ahead) {
  return hand({Operation::Kind::Delete, std::move(file), {}, {}, {}}, ahead);
}

bool PageWriter::Failed() {
  std::lock_guard lock(state_->mutex);
  return state_->failed;
}

bool PageWriter::Finish() {
  std::unique_lock lock(state_->mutex);
  state_->done.wait(lock, [&] { return state_->pending() == 0; });
  bool ok = !state_->failed;
  state_->failed = false;
  return ok;
}

bool WriteTemporaryPage(const std::string& file, const std::vector<uint8_t>& bytes) {
  return !file.empty() && platform::files::WriteAll(file, bytes);
}

int EmptyDataSheetCache(const std::string& path) {
  // Only the folder under the program's own absolute folder, and only a real folder: a link
  // there could lead anywhere.
  if (path.empty() || path.front() != '/') return 0;
  std::string folder = DataSheetFolder(path);
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, ec))) return 0;
  return platform::files::DeleteMatching(folder, "*");
}

}  // namespace cache
