// The current-prices task of the update run: for every stock slot of the five sets, in slot
// order, the stock's quote page from the quote site becomes its quote record, kept in the
// slot's values "Name", "Time" and "Data" and as one quoted line of Current.Sh. Each slot of
// the set shown has its row redrawn as a price row as the walk passes it.
//
// The quote record: the company name (heading of column 0 of table 5), then column 1 of
// every row of table 6, then column 4 of every row of table 6, then the quote time (heading of
// column 1 of table 5), each followed by ";". Cells go in exactly as the page reader gives
// them; nothing is escaped.
//
// The former Current.Sh is set aside as CurrentBackup.Sh before the walk and put back after
// it when the new one turned out too small (under 50 bytes).
//
// What a failure does:
//   - a page the reader cannot read, or an HTTP error status (the host did answer), gives
//     the slot up: it keeps its stored values, its row is not redrawn, and the walk goes on;
//   - everything else ends the task at once, without putting the former file back: a
//     network failure, a fetch after Stop, a page with fewer than seven tables, a table 5
//     with fewer than two columns or a table 6 with fewer than five, a file that cannot be
//     written. The slots after it keep their stored values. The quote page, quote.htm, goes
//     to disk on the cache writer while the walk goes on: a failed write of it ends the task
//     at the next slot with a symbol, or before the former file would be put back, so the slot
//     whose page it was still takes its record.
// The task shows no message and no status text.
#include <exception>
#include <stdexcept>

#include "mainwindow/Form1.h"
#include "platform/html/HtmlDatabase.h"
#include "platform/sys/Characters.h"
#include "platform/sys/Files.h"
#include "settings/Globals.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"
#include "update/CacheFiles.h"
#include "update/HtmlTableImport.h"
#include "update/Sites.h"

namespace {

// Ends the task.
struct TaskEnds {};
// Gives the slot up: the walk goes on with the next slot.
struct SlotGivenUp {};

// A file shorter than this after the walk is replaced by the one set aside.
constexpr long long SmallestQuoteFile = 50;
// Row counts are 16-bit.
constexpr int MostRows = 32767;


struct CurrentPricesRecord {
  std::string name;  // field 0
  std::string time;  // the last field
  std::string data;  // the whole record
};

std::vector<uint8_t> FetchQuotePage(Form1& w, const std::string& symbol) {
  if (!w.ActiveInet) throw TaskEnds{};
  try {
    return w.ActiveInet->OpenURL(SiteBase(Site::Quote) + "/fq/quotecom/quote?symbols=" + UrlEncodeQueryValue(symbol));
  } catch (const platform::InetError& e) {
    if (e.code == platform::kInetHttpStatus) throw SlotGivenUp{};
    throw TaskEnds{};
  }
}

CurrentPricesRecord ReadCurrentPricesRecord(std::string_view page) {
  try {
    auto db = HtmlTableImportBytes(page);
    platform::RecordSet head = db->openRecordset(db->tableDef(5).name);
    CurrentPricesRecord q;
    q.name = head.SourceField(0);
    q.time = head.SourceField(1);
    platform::RecordSet detail = db->openRecordset(db->tableDef(6).name);
    const int count = detail.RecordCount();
    if (count > MostRows) throw TaskEnds{};
    platform::Rows rows = detail.GetRows(count);
    std::string values, fundamentals;
    for (int r = 0; r < count; ++r) {
      values += CellText(rows.at(1, r)) + ";";
      fundamentals += CellText(rows.at(4, r)) + ";";
    }
    q.data = q.name + ";" + values + fundamentals + q.time + ";";
    return q;
  } catch (const platform::DaoError& e) {
    if (e.number == platform::DaoError::BadTableFormat) throw SlotGivenUp{};
    throw TaskEnds{};
  }
}

// One slot with a symbol: fetch, keep the page, read the record, write the line and the
// slot's values.
void UpdateSlotQuote(Form1& w, const std::string& slotKey, const std::string& symbol, const std::string& quoteFile) {
  w.SetCaption(w.Capt + "   Updating Current Price - " + symbol + " Current Prices");
  std::vector<uint8_t> bytes = FetchQuotePage(w, symbol);
  ui::DoEvents();
  ui::DoEvents();

  // The page is read from memory; quote.htm, its copy, goes to disk on the cache writer.
  cache::PageWriter& writer = cache::PageWriter::Shared();
  const std::string_view page = platform::files::AsText(bytes);
  if (!writer.QueueFile(cache::ProgramFolderFile(w.Path, cache::QuoteTemp), std::string(page), 2) || writer.Failed())
    throw TaskEnds{};
  ui::DoEvents();

  CurrentPricesRecord q = ReadCurrentPricesRecord(page);
  if (!platform::files::AppendQuotedLine(quoteFile, q.data)) throw TaskEnds{};
  ui::DoEvents();

  RegBatch save;
  SetRegValue(HKEY_CURRENT_USER, slotKey, "Name", q.name);
  SetRegValue(HKEY_CURRENT_USER, slotKey, "Time", q.time);
  SetRegValue(HKEY_CURRENT_USER, slotKey, "Data", q.data);
  save.Commit();
}

void Fails(const std::string& what) { throw std::runtime_error(what); }

}  // namespace

void Form1::FileBackup(const std::string& LocalFile, const std::string& BackupFile, int16_t Action) {
  namespace files = platform::files;
  if (Action == -1) {
    if (!files::Exists(LocalFile)) return;
    if (files::Exists(BackupFile) && !files::Delete(BackupFile)) Fails("cannot delete " + BackupFile);
    if (!files::Copy(LocalFile, BackupFile)) Fails("cannot copy " + LocalFile);
    if (!files::Delete(LocalFile)) Fails("cannot delete " + LocalFile);
    ui::DoEvents();
  } else if (Action == 0) {
    auto length = files::Length(LocalFile);
    if (!length) Fails("no file " + LocalFile);
    if (*length >= SmallestQuoteFile) return;
    if (!files::Delete(LocalFile)) Fails("cannot delete " + LocalFile);
    if (files::Exists(BackupFile)) {
      if (!files::Copy(BackupFile, LocalFile)) Fails("cannot copy " + BackupFile);
      if (!files::Delete(BackupFile)) Fails("cannot delete " + BackupFile);
    }
    ui::DoEvents();
  }
}

void Form1::UpdateCurrentPrices() {
  const std::string quoteFile = cache::DataSheetFile(Path, cache::QuoteFile);
  const std::string backupFile = cache::DataSheetFile(Path, cache::QuoteBackupFile);
  cache::WritesFinished finished;
  try {
    FileBackup(quoteFile, backupFile, -1);
    // The graph's scale has no place among price rows, whatever view is shown.
    for (int i = 0; i <= 4; ++i) {
      Line1(i).Visible = false;
      lblImg0(i).Visible = false;
    }
    for (int j = 0; j < SlotCount; ++j) {
      if (Cancel == -1) return;
      const SlotRef slot = SlotOfIndex(j);
      const std::string key = SlotKeyPath(slot.setKey, slot.slot);
      RegText.Text = GetRegText(HKEY_CURRENT_USER, key, "Symbol");
      const std::string symbol = RegText.Text;
      bool redraw = true;
      if (!symbol.empty()) {
        try {
          UpdateSlotQuote(*this, key, symbol, quoteFile);
        } catch (const SlotGivenUp&) {
          redraw = false;
        }
      }
      if (redraw && slot.setKey == CurrentSetKey) LoadOneStockDetatils(symbol, slot.setKey, int16_t(slot.slot));
    }
    // A quote page that could not be written ends the task before the former file is put back.
    if (!cache::PageWriter::Shared().Finish()) throw TaskEnds{};
    FileBackup(quoteFile, backupFile, 0);
  } catch (const TaskEnds&) {
  } catch (const std::exception&) {
    // a file step of the backup, or anything else a step raises, ends the task the same way
  }
}
