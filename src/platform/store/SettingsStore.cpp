#include "platform/store/SettingsStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform {

namespace {

// Marks a database as this program's settings store ("Plnd").
constexpr int32_t kApplicationId = 0x506C6E64;
constexpr int kSchemaVersion = 1;
// How long a call waits for another process that holds the file locked.
constexpr int kBusyMilliseconds = 5000;

// The root key has no row of its own: its id is 0, and top-level keys have it as parent.
// NOCASE folds ASCII letters only, which is the rule for key and value names.
constexpr const char* kSchema =
    "CREATE TABLE keys("
    "  id INTEGER PRIMARY KEY CHECK(id > 0),"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE(parent, name));"
    "CREATE TABLE vals("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  kind INTEGER NOT NULL,"
    "  data,"
    "  PRIMARY KEY(key, name));";

// The key names of a path, empty components left out.
std::vector<std::string_view> componentsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    size_t cut = path.find('\\');
    std::string_view part = path.substr(0, cut);
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return parts;
}

// Resets a statement when the step that uses it is done, whatever the outcome.
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : s_(s) {}
  ~Use() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* operator->() const { return s_; }
  operator sqlite3_stmt*() const { return s_; }

 private:
  sqlite3_stmt* s_;
};

// The longest key or value name kept, in bytes (the registry's limit for value names).
constexpr size_t kMaxName = 16383;
// The longest text value kept, in bytes.
constexpr size_t kMaxText = 64u << 20;

bool bindName(sqlite3_stmt* s, int i, std::string_view name) {
  return name.size() <= kMaxName &&
         sqlite3_bind_text(s, i, name.empty() ? "" : name.data(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// A key or value name, or a whole path, as the copy of the file files it: ASCII letters
// folded, empty path components left out.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}
std::string foldedPath(std::string_view path) {
  std::string out;
  for (std::string_view part : componentsOf(path)) {
    out += folded(part);
    out += '\\';
  }
  return out;
}

// Runs one statement that gives no rows; true on success.
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The first column of the first row of `sql`, as text; nothing when it fails.
std::optional<std::string> queryText(sqlite3* db, const char* sql, int* rcOut = nullptr) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  std::optional<std::string> out;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      out = t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      out = std::string();
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(s);
  if (rcOut) *rcOut = rc;
  return out;
}

bool isDamage(int rc) {
  int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool pathExists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Makes a folder and the folders above it, private to the user; true when it exists after.
bool makeFolders(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  std::vector<char> buf(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// SQLite reads a name that starts with "file:" as a URI when it is built so; a relative name
// is given with "./" in front so that it is always a plain file name.
std::string fileNameForSqlite(const std::string& file) {
  if (file.front() == '/') return file;
  return "./" + file;
}

}  // namespace

struct SettingsStore::Statements {
  sqlite3_stmt* findKey = nullptr;
  sqlite3_stmt* insertKey = nullptr;
  sqlite3_stmt* hasChild = nullptr;
  sqlite3_stmt* deleteValues = nullptr;
  sqlite3_stmt* deleteKey = nullptr;
  sqlite3_stmt* getValue = nullptr;
  sqlite3_stmt* putValue = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* savepoint = nullptr;
  sqlite3_stmt* release = nullptr;
  sqlite3_stmt* rollbackTo = nullptr;

  ~Statements() {
    for (sqlite3_stmt* s : {findKey, insertKey, hasChild, deleteValues, deleteKey, getValue, putValue, begin, commit,
                            rollback, savepoint, release, rollbackTo})
      sqlite3_finalize(s);
  }

  // The result code of the first statement that cannot be prepared, SQLITE_OK when all are.
  int prepare(sqlite3* db) {
    struct Item {
      sqlite3_stmt** to;
      const char* sql;
    };
    const Item items[] = {
        {&findKey, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2"},
        {&insertKey, "INSERT INTO keys(parent, name) VALUES(?1, ?2)"},
        {&hasChild, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1"},
        {&deleteValues, "DELETE FROM vals WHERE key = ?1"},
        {&deleteKey, "DELETE FROM keys WHERE id = ?1"},
        {&getValue, "SELECT kind, data FROM vals WHERE key = ?1 AND name = ?2"},
        {&putValue,
         "INSERT INTO vals(key, name, kind, data) VALUES(?1, ?2, ?3, ?4) "
         "ON CONFLICT(key, name) DO UPDATE SET kind = excluded.kind, data = excluded.data"},
        {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
        // Inside a batch every write and every inner batch is a savepoint of its own.
        {&savepoint, "SAVEPOINT s"},
        {&release, "RELEASE s"},
        {&rollbackTo, "ROLLBACK TO s"},
    };
    for (const Item& it : items) {
      int rc = sqlite3_prepare_v3(db, it.sql, -1, SQLITE_PREPARE_PERSISTENT, it.to, nullptr);
      if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  }
};

SettingsStore::SettingsStore(sqlite3* db, std::unique_ptr<Statements> st) : db_(db), st_(std::move(st)) {}

SettingsStore::~SettingsStore() { close(); }

void SettingsStore::close() {
  std::lock_guard lock(mutex_);
  st_.reset();
  if (db_) {
    // The log goes into the file first, without waiting for anyone, so the file holds every
    // setting even while another program still reads it. The last connection to close then
    // removes the log and the shared-memory file; a transaction still open is rolled back.
    if (!file_.empty()) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
  db_ = nullptr;
}

void SettingsStore::onWriteFailure(std::function<void(const std::string& notice)> tell) {
  std::lock_guard lock(mutex_);
  tellFailure_ = std::move(tell);
}

std::unique_ptr<SettingsStore> SettingsStore::fromConnection(sqlite3* db) {
  auto st = std::make_unique<Statements>();
  if (st->prepare(db) != SQLITE_OK) return nullptr;
  return std::unique_ptr<SettingsStore>(new SettingsStore(db, std::move(st)));
}

namespace {

// Lays out an empty database as a store; the connection is already in its journal mode.
bool createSchema(sqlite3* db) {
  if (!exec(db, "BEGIN IMMEDIATE")) return false;
  std::string sql = std::string(kSchema) + "PRAGMA application_id = " + std::to_string(kApplicationId) +
                    "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
  if (!exec(db, sql.c_str()) || !exec(db, "COMMIT")) {
    exec(db, "ROLLBACK");
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::memory() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) ==
          SQLITE_OK &&
      createSchema(db))
    if (auto store = fromConnection(db)) return store;
  sqlite3_close_v2(db);
  // Out of memory: a store without a database, which reads nothing and fails every write.
  return std::unique_ptr<SettingsStore>(new SettingsStore(nullptr, nullptr));
}

namespace {

enum class Outcome { Ready, Damaged, Unusable };

struct Attempt {
  Outcome outcome = Outcome::Unusable;
  sqlite3* db = nullptr;  // Ready: the connection, laid out and checked
  bool readOnly = false;  // Ready: the file can only be read
  std::string reason;     // Damaged, Unusable: for the notice
};

Attempt failed(sqlite3* db, Outcome outcome, int rc) {
  Attempt a;
  a.outcome = outcome;
  a.reason = db && rc != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // Closing must not fold a foreign write-ahead log into a file that is about to be moved
  // aside; the connection was told so when it was opened.
  sqlite3_close_v2(db);
  return a;
}

// How a file is opened. A folder that cannot be written, or a full disk, leaves no room for
// the shared-memory file SQLite keeps beside the store, and reading it in the usual way
// needs one. It is then only read, and alone (Read: holding the file to itself, SQLite keeps
// that index in memory and reads what a run that ended early left in the write-ahead log;
// nothing is written, not even a checkpoint when it closes), or, when even that cannot be,
// as it stands on its own (Unchanging), which is right while nothing else writes it and its
// write-ahead log holds nothing.
enum class Access { Write, Read, Unchanging };

// `file` as an SQLite URI that opens it as a file nobody changes.
std::string unchangingUri(const std::string& file) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : file) {
    if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += char(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

// Opens `file` and makes sure it is a settings store: lays out a new or empty file, and
// checks an existing one, without changing anything in a file that turns out not to be one.
Attempt tryOpen(const std::string& file, Access access = Access::Write) {
  sqlite3* db = nullptr;
  // Holding the file alone takes a lock that a descriptor open for reading only cannot take.
  int flags = access == Access::Write  ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
              : access == Access::Read ? SQLITE_OPEN_READWRITE
                                       : SQLITE_OPEN_READONLY;
  if (access == Access::Unchanging) flags |= SQLITE_OPEN_URI;
  int rc = sqlite3_open_v2(access == Access::Unchanging ? unchangingUri(file).c_str() : fileNameForSqlite(file).c_str(),
                           &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return failed(db, isDamage(rc) ? Outcome::Damaged : Outcome::Unusable, rc);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  if (access == Access::Read && !exec(db, "PRAGMA locking_mode = EXCLUSIVE"))
    return failed(db, Outcome::Unusable, sqlite3_errcode(db));
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

  // The first read of the file tells whether it is a database at all.
  auto tables = queryText(db, "SELECT count(*) FROM sqlite_schema", &rc);
  if (!tables) return failed(db, isDamage(rc) ? Outcome::Damaged : Outcome::Unusable, rc);
  auto appId = queryText(db, "PRAGMA application_id", &rc);
  if (!appId) return failed(db, isDamage(rc) ? Outcome::Damaged : Outcome::Unusable, rc);

  bool fresh = *tables == "0";
  if (!fresh && *appId != std::to_string(kApplicationId)) {
    Attempt a = failed(db, Outcome::Damaged, SQLITE_OK);
    a.reason = "it is a database of another kind";
    return a;
  }
  if (!fresh) {
    auto check = queryText(db, "PRAGMA quick_check(1)", &rc);
    if (!check) return failed(db, isDamage(rc) ? Outcome::Damaged : Outcome::Unusable, rc);
    if (*check != "ok") {
      Attempt a = failed(db, Outcome::Damaged, SQLITE_OK);
      a.reason = "it is damaged";
      return a;
    }
    // A store of the right kind whose tables do not have the columns used is damaged too.
    for (const char* sql : {"SELECT id, parent, name FROM keys", "SELECT key, name, kind, data FROM vals"}) {
      sqlite3_stmt* s = nullptr;
      rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
      sqlite3_finalize(s);
      if (rc != SQLITE_OK) {
        bool wrongTables = (rc & 0xFF) == SQLITE_ERROR;
        Attempt a = failed(db, wrongTables || isDamage(rc) ? Outcome::Damaged : Outcome::Unusable, rc);
        if (wrongTables) a.reason = "its tables are not those of a settings store";
        return a;
      }
    }
  }

  bool readOnly = access != Access::Write || sqlite3_db_readonly(db, "main") == 1;
  if (!readOnly) {
    auto mode = queryText(db, "PRAGMA journal_mode = WAL", &rc);
    if (!mode) return failed(db, isDamage(rc) ? Outcome::Damaged : Outcome::Unusable, rc);
    if (*mode != "wal") {
      Attempt a = failed(db, Outcome::Unusable, SQLITE_OK);
      a.reason = "its journal cannot be kept beside it";
      return a;
    }
    if (!exec(db, "PRAGMA synchronous = FULL")) return failed(db, Outcome::Unusable, sqlite3_errcode(db));
    if (fresh && !createSchema(db)) return failed(db, Outcome::Unusable, sqlite3_errcode(db));
  } else if (fresh) {
    Attempt a = failed(db, Outcome::Unusable, SQLITE_OK);
    a.reason = "it cannot be written";
    return a;
  }

  if (access == Access::Write) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  Attempt a;
  a.outcome = Outcome::Ready;
  a.db = db;
  a.readOnly = readOnly;
  return a;
}

// A local time stamp for the names of files moved aside.
std::string timeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Renames `file` and the files SQLite keeps beside it to a free "<file>.damaged-<time>" name;
// the new name, or empty when the file could not be moved. When a companion file cannot be
// moved, `complete` is false: a new store must not be made beside it.
std::string moveAside(const std::string& file, bool& complete) {
  complete = false;
  std::string stem = file + ".damaged-" + timeStamp();
  std::string aside = stem;
  for (int n = 2; n < 1000 && (pathExists(aside) || pathExists(aside + "-wal")); ++n)
    aside = stem + "-" + std::to_string(n);
  if (pathExists(aside) || ::rename(file.c_str(), aside.c_str()) != 0) return {};
  complete = true;
  for (const char* c : kCompanions) {
    std::string from = file + c;
    if (pathExists(from) && ::rename(from.c_str(), (aside + c).c_str()) != 0) complete = false;
  }
  return aside;
}

std::string notKeptNotice(const std::string& file, const std::string& reason) {
  return "The settings cannot be kept in the file \"" + file + "\" (" + reason +
         "). The program runs with the settings of this session only; changes made now will be lost when it "
         "closes.";
}

// Why the file did not take a write, for the notice.
std::string whyNotSaved(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_IOERR: return "the disk could not be written";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH: return "the settings file cannot be written";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "another program holds the settings file";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "the settings file is damaged";
    default: return sqlite3_errstr(rc);
  }
}

std::string cannotSaveNotice(const std::string& file, int rc) {
  size_t slash = file.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  return "Pellandor cannot save its settings in the folder \"" + folder + "\" (" + whyNotSaved(rc) +
         "). The change just made is not kept; the settings saved before stay as they were. Changes are "
         "kept again as soon as the folder can take them (when there is room on the disk again).";
}

// A memory database holding a copy of what `from` holds; null when it cannot be made.
sqlite3* copyToMemory(sqlite3* from) {
  sqlite3* to = nullptr;
  if (sqlite3_open_v2(":memory:", &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) ==
      SQLITE_OK) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    bool copied = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    if (b) sqlite3_backup_finish(b);
    if (copied) return to;
  }
  sqlite3_close_v2(to);
  return nullptr;
}

}  // namespace

SettingsStore::OpenResult SettingsStore::open(const std::string& file) {
  OpenResult result;
  if (file.empty()) {
    result.store = memory();
    result.notice = notKeptNotice(file, "no folder for it was found");
    return result;
  }

  // A folder or a device in the file's place is nothing to move aside.
  struct stat st;
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    result.store = memory();
    result.notice = notKeptNotice(file, "something other than a file has that name");
    return result;
  }

  Attempt a = tryOpen(file);
  if (a.outcome == Outcome::Damaged) {
    std::string reason = a.reason;
    bool complete = false;
    std::string aside = moveAside(file, complete);
    if (aside.empty()) {
      result.store = memory();
      result.notice = "The settings file \"" + file + "\" cannot be read (" + reason +
                      ") and could not be moved out of the way, so it was left as it is. The program runs with "
                      "the settings of this session only; changes made now will be lost when it closes.";
      return result;
    }
    std::string moved = "The settings file \"" + file + "\" could not be read (" + reason +
                        "). It was kept unchanged as \"" + aside + "\", and ";
    if (complete) a = tryOpen(file);
    if (complete && a.outcome == Outcome::Ready && !a.readOnly) {
      result.store = fromConnection(a.db);
      if (result.store) {
        result.store->file_ = file;
        result.notice = moved + "the program starts with new settings.";
        return result;
      }
      sqlite3_close_v2(a.db);
    } else if (a.outcome == Outcome::Ready) {
      sqlite3_close_v2(a.db);
    }
    result.store = memory();
    result.notice = moved +
                    "no new settings file could be made in its place. The program runs with the settings of this "
                    "session only; changes made now will be lost when it closes.";
    return result;
  }

  if (a.outcome == Outcome::Unusable) {
    Attempt r = tryOpen(file, Access::Read);
    struct stat log;
    if (r.outcome != Outcome::Ready && !(::stat((file + "-wal").c_str(), &log) == 0 && log.st_size > 0))
      r = tryOpen(file, Access::Unchanging);
    if (r.outcome == Outcome::Ready) a = r;
  }

  if (a.outcome == Outcome::Unusable) {
    result.store = memory();
    result.notice = notKeptNotice(file, a.reason);
    return result;
  }

  if (a.readOnly) {
    if (sqlite3* copy = copyToMemory(a.db)) {
      result.store = fromConnection(copy);
      if (!result.store) sqlite3_close_v2(copy);
    }
    sqlite3_close_v2(a.db);
    if (!result.store) result.store = memory();
    result.notice = "The settings file \"" + file +
                    "\" cannot be written. The program uses the settings it holds, but changes made in this session "
                    "will be lost when it closes.";
    return result;
  }

  result.store = fromConnection(a.db);
  if (!result.store) {
    sqlite3_close_v2(a.db);
    result.store = memory();
    result.notice = notKeptNotice(file, "it could not be prepared for use");
  } else {
    result.store->file_ = file;
  }
  return result;
}

std::string SettingsStore::defaultFile() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    std::string home = homeFolder();
    if (home.empty()) return {};
    base = home + (home.back() == '/' ? "" : "/") + ".config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/pellandor";
  makeFolders(folder);
  return folder + "/settings.db";
}

std::optional<int64_t> SettingsStore::findKey(std::string_view path) const {
  const std::string filed = batches_ == 0 ? foldedPath(path) : std::string();
  if (batches_ == 0)
    if (auto known = known_.keys.find(filed); known != known_.keys.end()) return known->second;
  std::optional<int64_t> id = 0;
  for (std::string_view part : componentsOf(path)) {
    Use s(st_->findKey);
    sqlite3_bind_int64(s, 1, *id);
    if (!bindName(s, 2, part) || sqlite3_step(s) != SQLITE_ROW) {
      id.reset();
      break;
    }
    id = sqlite3_column_int64(s, 0);
  }
  if (batches_ == 0) known_.keys[filed] = id;
  return id;
}

void SettingsStore::forgetValue(int64_t key, std::string_view name) {
  if (auto k = known_.values.find(key); k != known_.values.end()) k->second.erase(folded(name));
}

bool SettingsStore::step(sqlite3_stmt* statement) {
  Use s(statement);
  return sqlite3_step(s) == SQLITE_DONE;
}

bool SettingsStore::begin() {
  bool ok;
  if (batches_ == 0) {
    ok = step(st_->begin);
  } else {
    // A batch whose transaction a failed write has ended takes no more writes: they would
    // each be kept on their own (the failure is told already).
    if (sqlite3_get_autocommit(db_)) return false;
    ok = step(st_->savepoint);
  }
  if (!ok) failed();
  return ok;
}

bool SettingsStore::commit() {
  bool ok = step(batches_ == 0 ? st_->commit : st_->release);
  if (!ok) {
    failed();
    rollback();
  } else {
    saved();
  }
  return ok;
}

void SettingsStore::failed() {
  if (saving_) failureToTell_ = true;
  saving_ = false;
  failedCode_ = sqlite3_extended_errcode(db_);
}

void SettingsStore::saved() {
  // Inside a batch nothing is on disk yet.
  if (batches_ == 0) saving_ = true;
}

void SettingsStore::tellFailure() {
  std::function<void(const std::string&)> tell;
  std::string notice;
  {
    std::lock_guard lock(mutex_);
    if (!failureToTell_ || batches_ > 0) return;
    failureToTell_ = false;
    if (file_.empty() || !tellFailure_) return;
    tell = tellFailure_;
    notice = cannotSaveNotice(file_, failedCode_);
  }
  tell(notice);
}

void SettingsStore::rollback() {
  if (sqlite3_get_autocommit(db_)) return;
  if (batches_ == 0) {
    step(st_->rollback);
  } else {
    step(st_->rollbackTo);
    step(st_->release);
  }
}

// A batch is one more level of the writes' own transactions: the outermost one is the
// transaction, an inner one a savepoint in it.
SettingsStore::Batch::Batch(SettingsStore& store) : store_(store), lock_(store.mutex_) {
  if (!store_.st_) return;
  open_ = store_.begin();
  counted_ = true;
  ++store_.batches_;
}

SettingsStore::Batch::~Batch() { end(false); }

bool SettingsStore::Batch::commit() { return end(true); }

bool SettingsStore::Batch::end(bool keep) {
  if (!counted_) return false;
  counted_ = false;
  --store_.batches_;
  bool ok = false;
  if (open_ && store_.db_ && !sqlite3_get_autocommit(store_.db_)) {
    if (keep)
      ok = store_.commit();
    else
      store_.rollback();
  }
  lock_.unlock();
  store_.tellFailure();
  return ok;
}

bool SettingsStore::keyExists(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return st_ && findKey(path).has_value();
}

bool SettingsStore::createKey(std::string_view path) {
  TellAfter tell{*this};
  std::lock_guard lock(mutex_);
  if (!st_) return false;
  if (findKey(path)) return true;
  if (!begin()) return false;
  // The keys found missing are made now (or, when this fails, maybe some of them).
  known_.keys.clear();
  int64_t id = 0;
  for (std::string_view part : componentsOf(path)) {
    bool found;
    {
      Use s(st_->findKey);
      sqlite3_bind_int64(s, 1, id);
      found = bindName(s, 2, part) && sqlite3_step(s) == SQLITE_ROW;
      if (found) id = sqlite3_column_int64(s, 0);
    }
    if (found) continue;
    Use s(st_->insertKey);
    sqlite3_bind_int64(s, 1, id);
    if (!bindName(s, 2, part)) {
      rollback();
      return false;
    }
    if (sqlite3_step(s) != SQLITE_DONE) {
      failed();
      rollback();
      return false;
    }
    id = sqlite3_last_insert_rowid(db_);
  }
  return commit();
}

bool SettingsStore::deleteKey(std::string_view path) {
  TellAfter tell{*this};
  std::lock_guard lock(mutex_);
  if (!st_ || componentsOf(path).empty()) return false;
  if (!begin()) return false;
  auto id = findKey(path);
  bool ok = id.has_value();
  if (ok) {
    known_.keys.clear();
    known_.values.erase(*id);
  }
  if (ok) {
    Use s(st_->hasChild);
    sqlite3_bind_int64(s, 1, *id);
    ok = sqlite3_step(s) == SQLITE_DONE;
  }
  if (ok) {
    Use s(st_->deleteValues);
    sqlite3_bind_int64(s, 1, *id);
    ok = sqlite3_step(s) == SQLITE_DONE;
    if (!ok) failed();
  }
  if (ok) {
    Use s(st_->deleteKey);
    sqlite3_bind_int64(s, 1, *id);
    ok = sqlite3_step(s) == SQLITE_DONE;
    if (!ok) failed();
    ok = ok && sqlite3_changes(db_) == 1;
  }
  if (!ok) {
    rollback();
    return false;
  }
  return commit();
}

std::optional<RegData> SettingsStore::value(std::string_view path, std::string_view name) const {
  std::lock_guard lock(mutex_);
  if (!st_) return std::nullopt;
  auto id = findKey(path);
  if (!id) return std::nullopt;
  if (batches_ > 0) return read(*id, name);
  auto& values = known_.values[*id];
  const std::string filed = folded(name);
  if (auto known = values.find(filed); known != values.end()) return known->second;
  auto v = read(*id, name);
  values.emplace(filed, v);
  return v;
}

std::optional<RegData> SettingsStore::read(int64_t key, std::string_view name) const {
  Use s(st_->getValue);
  sqlite3_bind_int64(s, 1, key);
  if (!bindName(s, 2, name) || sqlite3_step(s) != SQLITE_ROW) return std::nullopt;

  RegData v;
  int64_t kind = sqlite3_column_int64(s, 0);
  int dataType = sqlite3_column_type(s, 1);
  if (kind == RegData::Number && dataType == SQLITE_INTEGER) {
    int64_t n = sqlite3_column_int64(s, 1);
    if (n >= INT32_MIN && n <= INT32_MAX) {
      v.kind = RegData::Number;
      v.number = int32_t(n);
      return v;
    }
  }
  // Text, and anything else that a hand-edited file may hold, as its bytes.
  const void* bytes = sqlite3_column_blob(s, 1);
  int size = sqlite3_column_bytes(s, 1);
  if (bytes && size > 0) v.text.assign(static_cast<const char*>(bytes), size_t(size));
  v.kind = kind == RegData::Text ? RegData::Text : static_cast<RegData::Kind>(0);
  return v;
}

bool SettingsStore::setValue(std::string_view path, std::string_view name, const RegData& v) {
  TellAfter tell{*this};
  std::lock_guard lock(mutex_);
  if (!st_ || (v.kind != RegData::Text && v.kind != RegData::Number) || v.text.size() > kMaxText) return false;
  if (!begin()) return false;
  auto id = findKey(path);
  bool ok = id.has_value();
  if (ok) {
    Use s(st_->putValue);
    sqlite3_bind_int64(s, 1, *id);
    ok = bindName(s, 2, name);
    sqlite3_bind_int(s, 3, v.kind);
    int bound;
    if (v.kind == RegData::Number)
      bound = sqlite3_bind_int(s, 4, v.number);
    else if (v.text.empty())
      bound = sqlite3_bind_zeroblob(s, 4, 0);
    else
      bound = sqlite3_bind_blob(s, 4, v.text.data(), int(v.text.size()), SQLITE_TRANSIENT);
    // A value that could not be bound would be written as nothing at all.
    ok = ok && bound == SQLITE_OK;
    if (ok && sqlite3_step(s) != SQLITE_DONE) {
      failed();
      ok = false;
    }
  }
  if (!ok) {
    rollback();
    if (id) forgetValue(*id, name);
    return false;
  }
  // Inside a batch the write is not on disk yet: the copy learns it from the file later.
  ok = commit();
  if (ok && batches_ == 0) {
    RegData stored = v;
    if (stored.kind == RegData::Number) stored.text.clear();
    known_.values[*id][folded(name)] = std::move(stored);
  } else
    forgetValue(*id, name);
  return ok;
}

}  // namespace platform
