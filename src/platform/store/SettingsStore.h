// The settings store: a tree of keys holding named values, kept in one SQLite file, in
// place of the system registry's HKEY_CURRENT_USER.
//
// Paths are key names separated by "\"; the empty path is the root. Empty components are
// skipped, so "A\", "\A" and "A\\" all name the key "A". Key and value names compare without
// regard to ASCII case and keep the case they were created with. The empty value name is the
// key's default value. Text is kept byte for byte.
//
// Every write is one transaction and is on disk when the call returns, unless a Batch holds
// it (see there); another process may read the file at any time. Calls from several threads
// are taken one after the other. No
// call throws and none reports more than its result: a store whose file cannot be written
// any more simply fails its writes.
//
// The file is this program's alone while it runs, so reads are answered from a copy of what
// was read or written before; a write enters the copy only once it is on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

struct RegData {
  // The registry's own type numbers. A value that a hand-edited file holds in any other form
  // comes back with a kind that is neither (see SettingsStore::value).
  enum Kind { Text = 1, Number = 4 };
  Kind kind = Text;
  std::string text;
  int32_t number = 0;
};

class SettingsStore {
 public:
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // A store that lives only as long as the object (tests, and the fall-back when no file can
  // be used).
  static std::unique_ptr<SettingsStore> memory();

  struct OpenResult {
    std::unique_ptr<SettingsStore> store;  // never null
    std::string notice;                    // empty, or one paragraph to show the user
  };
  // Opens the store kept in `file`, making it when it does not exist. A file that is not a
  // settings store (not SQLite, another program's database, damaged) is never overwritten:
  // it is renamed to "<file>.damaged-YYYYMMDD-HHMMSS" (its "-wal" and "-shm" with it), a new
  // store takes its place and the notice says where the old file went. When no store can be
  // kept in the file at all, the result is a memory store, and the notice says that the
  // settings of this run will not be kept.
  static OpenResult open(const std::string& file);

  // $XDG_CONFIG_HOME/pellandor/settings.db, by default ~/.config/pellandor/settings.db; the
  // folders are made when missing. Empty when no home folder can be found.
  static std::string defaultFile();

  bool keyExists(std::string_view path) const;
  // Makes every missing key on the path; true when the key exists afterwards.
  bool createKey(std::string_view path);
  // Deletes the key with all its values; false when it has sub-keys, does not exist or is
  // the root.
  bool deleteKey(std::string_view path);
  // Nothing when the key or the value is missing or the read fails. A value that is neither
  // text nor a 32-bit number (only a hand-edited file holds one) comes back with a kind other
  // than Text and Number and its stored bytes as text.
  std::optional<RegData> value(std::string_view path, std::string_view name) const;
  // Writes only into an existing key; false when the key is missing or the write fails. A
  // value of a kind other than Text and Number, a text over 64 MiB and a name over 16,383
  // bytes are not written.
  bool setValue(std::string_view path, std::string_view name, const RegData& v);

  // `tell` gets one paragraph for the user, naming the store's folder, when a write fails
  // because the file cannot take it (a full disk, a file or folder that cannot be written, a
  // damaged file; not a write into a missing key): at the first such failure after the store
  // last saved or was opened. A write that succeeds again arms it anew. A batch counts as one
  // write, told when it ends. The call comes after the store has let go of its lock. Stores
  // without a file tell nothing.
  void onWriteFailure(std::function<void(const std::string& notice)> tell);

  // Lets go of the file with everything on disk: the write-ahead log is folded into it and
  // removed, with the shared-memory file. Every call after it reads nothing and fails its
  // writes. The destructor does the same.
  void close();

  // Several writes kept as one. While a batch is open, the writes this thread makes through
  // the store are held back, and other threads wait; commit() puts them on disk together, or,
  // when it fails, none of them. A batch that ends without commit() drops its writes, and so
  // does a process that ends before it. Each write still succeeds or fails on its own, and
  // the thread reads what it has written. A batch opened inside another one is part of it:
  // its commit() only ends it, the outer commit() writes (and its drop undoes only its own
  // writes).
  class Batch {
   public:
    explicit Batch(SettingsStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // True when the writes are kept (for a batch inside another: until the outer one ends).
    bool commit();

   private:
    bool end(bool keep);
    SettingsStore& store_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool counted_ = false;  // the store counts this batch as open
    bool open_ = false;     // its transaction or savepoint began
  };

 private:
  struct Statements;
  SettingsStore(sqlite3* db, std::unique_ptr<Statements> st);
  static std::unique_ptr<SettingsStore> fromConnection(sqlite3* db);
  std::optional<int64_t> findKey(std::string_view path) const;
  bool begin();
  bool commit();
  void rollback();
  bool step(sqlite3_stmt* s);

  // What the file holds as far as this process has read or written it: key ids by path, and
  // values (or their absence) by key id and name, both with names folded to lower case.
  // Only what is on disk enters it, so it is filled and updated only outside batches; a
  // write inside a batch takes its entries out.
  struct Known {
    std::unordered_map<std::string, std::optional<int64_t>> keys;
    std::unordered_map<int64_t, std::unordered_map<std::string, std::optional<RegData>>> values;
  };
  void forgetValue(int64_t key, std::string_view name);
  std::optional<RegData> read(int64_t key, std::string_view name) const;
  mutable Known known_;

  mutable std::recursive_mutex mutex_;
  int batches_ = 0;  // batches open
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> st_;

  // A write that the file refused (the result is the connection's), and one that is on disk;
  // the failure is told once the lock is let go (see onWriteFailure).
  void failed();
  void saved();
  void tellFailure();
  // Declared before a write's lock, it tells what the write recorded after the lock is gone.
  struct TellAfter {
    SettingsStore& store;
    ~TellAfter() { store.tellFailure(); }
  };
  std::string file_;  // empty for a store without a file
  std::function<void(const std::string&)> tellFailure_;
  bool saving_ = true;      // the last write the file was asked to take, it took
  int failedCode_ = 0;      // the result of the write that failed, to tell why
  bool failureToTell_ = false;
};

}  // namespace platform
