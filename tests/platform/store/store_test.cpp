// Tests of the settings store: the rules of keys and values, and the store's file on disk
// (kept across runs and a killed process, shared with a reader, damaged files set aside).
#include "platform/store/SettingsStore.h"

#include <dirent.h>
#include <ftw.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::RegData;
using platform::SettingsStore;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// The text is taken by value and moved in, so it can hold bytes that are no UTF-8 and even a zero
// byte.
RegData text(std::string s) {
  RegData v;
  v.kind = RegData::Text;
  v.text = std::move(s);
  return v;
}

RegData number(int32_t n) {
  RegData v;
  v.kind = RegData::Number;
  v.number = n;
  return v;
}

// What a read gave, in one comparable line: "text:<bytes>", "number:<n>", "other" or "none".
std::string shown(const std::optional<RegData>& v) {
  // The prefixes keep the cases apart: an absent value gives "none", an empty text gives "text:"
  // and a text that says none gives "text:none".
  if (!v) return "none";
  if (v->kind == RegData::Text) return "text:" + v->text;
  if (v->kind == RegData::Number) return "number:" + std::to_string(v->number);
  return "other";
}

// A new folder of its own under the temporary folder, removed with its content afterwards.
class TempFolder {
 public:
  TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both lead to /tmp. mkdtemp needs the six X at the very end,
    // where it puts the letters that make the name unique.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pellandor-store-XXXXXX";
    // mkdtemp writes into its argument, so it gets a changeable copy that ends in a zero byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // On failure path_ stays empty. StoreFile::SetUp checks for that, and the destructor then
    // removes nothing.
    if (::mkdtemp(buf.data())) path_ = buf.data();
  }
  ~TempFolder() {
    // FTW_DEPTH visits the content before its folder, because remove() fails on a folder that is
    // not empty. FTW_PHYS does not follow symbolic links, so nothing outside the folder is
    // deleted.
    if (!path_.empty())
      ::nftw(
          path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
          FTW_DEPTH | FTW_PHYS);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(path_.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::string n = e->d_name; n != "." && n != "..") out.push_back(n);
      ::closedir(d);
    }
    // readdir gives names in no fixed order; sorted, they can be compared with ElementsAre.
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

// A file that cannot be opened gives an empty string, just as an empty file does. Tests for which
// the difference matters call exists() first.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole content. The stream is flushed and closed when the function returns, so a
// store opened next reads the complete bytes.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// True for folders as well as files; the test of the default file relies on that.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Runs SQL on the file through a connection of its own, as another program would.
void runSql(const std::string& file, const std::string& sql, bool keepLog = false) {
  // ASSERT_EQ leaves this function alone: the calling test records the failure but goes on.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // When the last connection closes, SQLite normally merges the write-ahead log into the database
  // and deletes it. This switch turns that off, so the rows stay in the "-wal" file for the test
  // to find.
  if (keepLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// Three levels deep and without a separator at the end, so tests append "\\Set1" or "\\Sets" to
// it.
constexpr const char* kProduct = "Software\\Tirvak\\Pellandory";

// ---- Keys and values ------------------------------------------------------------------------

class StoreRules : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each one starts with an empty store of its own.
  std::unique_ptr<SettingsStore> store = SettingsStore::memory();
};

// One key with one value is looked up through many spellings of its path. Doubled, leading and
// trailing backslashes are ignored and letter case is folded, while a slash or a blank at the end
// makes a different name.
TEST_F(StoreRules, PathsNameOneKeyWhateverTheirCaseAndSeparators) {
  ASSERT_TRUE(store->createKey(kProduct));
  ASSERT_TRUE(store->setValue(kProduct, "Switch", text("1")));

  struct Case {
    const char* path;
    bool isProductKey;  // false: names no key at all, or another one
    bool exists;
  };
  const Case cases[] = {
      {"Software\\Tirvak\\Pellandory", true, true},
      {"SOFTWARE\\tirvak\\pELLANDORY", true, true},
      {"Software\\Tirvak\\Pellandory\\", true, true},
      {"\\Software\\Tirvak\\Pellandory", true, true},
      {"Software\\\\Tirvak\\Pellandory\\\\", true, true},
      {"Software\\Tirvak", false, true},
      {"", false, true},  // the root
      {"\\", false, true},
      {"Software\\Tirvak\\Pellandor", false, false},
      {"Software\\Tirvak\\Pellandory\\Sets", false, false},
      {"Software/Tirvak/Pellandory", false, false},
      {"Software\\Tirvak\\Pellandory ", false, false},
      {"Tirvak\\Pellandory", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(store->keyExists(c.path), c.exists);
    // The value was written as "Switch" and is asked for as "SWITCH", so the folding of value
    // names is checked along with the path. "Software\\Tirvak" shows why there are two flags: the
    // key exists, yet it has no such value and gives "none".
    EXPECT_EQ(shown(store->value(c.path, "SWITCH")), c.isProductKey ? "text:1" : "none");
  }

  // Only ASCII letters fold: these are two names.
  ASSERT_TRUE(store->createKey("Software\\\xC3\x84rger"));
  // The bytes C3 84 are a capital A umlaut in UTF-8 and C3 A4 the small one. The letters "rger"
  // match "RGER", but the two umlauts stay different.
  EXPECT_TRUE(store->keyExists("software\\\xC3\x84RGER"));
  EXPECT_FALSE(store->keyExists("Software\\\xC3\xA4rger"));
}

TEST_F(StoreRules, CreateKeyMakesTheWholePathAndKeepsWhatExists) {
  // A single call makes A, A\B and A\B\C; the parents need no calls of their own.
  ASSERT_TRUE(store->createKey("A\\B\\C"));
  EXPECT_TRUE(store->keyExists("A"));
  EXPECT_TRUE(store->keyExists("A\\B"));
  ASSERT_TRUE(store->setValue("A\\B", "Kept", text("yes")));

  // An existing key is opened, not made again, whatever case the path uses.
  EXPECT_TRUE(store->createKey("a\\b"));
  // Part of this path exists and part does not: a\B opens A\B, and d is made below it. The
  // separator at the end adds no key with an empty name.
  EXPECT_TRUE(store->createKey("a\\B\\d\\"));
  EXPECT_TRUE(store->keyExists("A\\B\\C"));
  EXPECT_TRUE(store->keyExists("A\\B\\D"));
  EXPECT_EQ(shown(store->value("A\\B", "Kept")), "text:yes");
  // The empty path means the root, which is there already, so creating it succeeds like opening
  // any other existing key.
  EXPECT_TRUE(store->createKey(""));
}

TEST_F(StoreRules, ValuesGoOnlyIntoExistingKeys) {
  // setValue makes no keys on its way. The next check shows that not even the first part of the
  // path was left behind by the refused write.
  EXPECT_FALSE(store->setValue("Software\\Missing", "Low", text("12")));
  EXPECT_FALSE(store->keyExists("Software"));
  EXPECT_EQ(shown(store->value("Software\\Missing", "Low")), "none");

  // The root always exists.
  EXPECT_TRUE(store->setValue("", "AtRoot", number(1)));
  EXPECT_EQ(shown(store->value("\\", "atroot")), "number:1");

  // A kind the store does not keep is refused, and an older value stays.
  ASSERT_TRUE(store->createKey("K"));
  ASSERT_TRUE(store->setValue("K", "V", text("old")));
  // Apart from its kind this is a write that would succeed, so the refusal can come from the kind
  // alone.
  RegData odd = text("new");
  odd.kind = static_cast<RegData::Kind>(3);
  EXPECT_FALSE(store->setValue("K", "V", odd));
  EXPECT_EQ(shown(store->value("K", "V")), "text:old");
}

TEST_F(StoreRules, DeleteTakesTheValuesButNoKeyWithSubKeys) {
  const std::string slot = std::string(kProduct) + "\\Set1\\Stock3";
  ASSERT_TRUE(store->createKey(slot));
  for (const char* name : {"Symbol", "Low", "High", "Data"}) ASSERT_TRUE(store->setValue(slot, name, text("x")));

  // Deleting does not go down the tree: sub-keys have to be deleted first, from the deepest level
  // up.
  EXPECT_FALSE(store->deleteKey(std::string(kProduct) + "\\Set1"));  // has Stock3
  EXPECT_TRUE(store->keyExists(slot));
  // The root cannot be deleted under either of its spellings, nor can a key that does not exist.
  EXPECT_FALSE(store->deleteKey(""));
  EXPECT_FALSE(store->deleteKey("\\"));
  EXPECT_FALSE(store->deleteKey(std::string(kProduct) + "\\Set1\\Stock4"));

  // The path differs from the stored one in case and in its last separator, and must still find
  // the key. The parent Set1 stays, although it is now without sub-keys.
  EXPECT_TRUE(store->deleteKey("software\\tirvak\\pellandory\\set1\\STOCK3\\"));
  EXPECT_FALSE(store->keyExists(slot));
  EXPECT_TRUE(store->keyExists(std::string(kProduct) + "\\Set1"));

  // A key made again under the same name starts without values.
  ASSERT_TRUE(store->createKey(slot));
  // Values left behind by the delete would show up again here, under the same path.
  for (const char* name : {"Symbol", "Low", "High", "Data"}) EXPECT_EQ(shown(store->value(slot, name)), "none");
}

TEST_F(StoreRules, ValuesComeBackAsStored) {
  ASSERT_TRUE(store->createKey("K"));
  struct Case {
    const char* name;
    RegData value;
    std::string expected;
  };
  // The literal has nine bytes, and the length of 10 takes in its closing zero byte too. A store
  // that treated text as a C string would give back nine.
  const std::string bytes("\xFF\xFE\x80\x01;\r\n\t ", 10);
  // Far longer than the largest page SQLite can have, so the value has to be spread over several
  // pages.
  const std::string longText(200000, 'q');
  const Case cases[] = {
      {"Empty", text(""), "text:"},
      {"Plain", text("MSFT"), "text:MSFT"},
      {"Utf8", text("Tirvak \xC3\x84rger \xE2\x82\xAC"), "text:Tirvak \xC3\x84rger \xE2\x82\xAC"},
      {"Bytes", text(bytes), "text:" + bytes},
      {"Blanks", text("  7  "), "text:  7  "},
      {"Long", text(longText), "text:" + longText},
      {"Zero", number(0), "number:0"},
      {"Min", number(INT32_MIN), "number:-2147483648"},
      {"Max", number(INT32_MAX), "number:2147483647"},
      {"", text("the default value"), "text:the default value"},
      {"Name with \\ and spaces", text("v"), "text:v"},
  };
  // All values are written before the first is read, so a write that disturbed another value would
  // be noticed as well.
  for (const Case& c : cases) ASSERT_TRUE(store->setValue("K", c.name, c.value)) << c.name;
  for (const Case& c : cases) EXPECT_EQ(shown(store->value("K", c.name)), c.expected) << c.name;

  // Another write replaces value and kind; the name matches in any case.
  EXPECT_TRUE(store->setValue("K", "PLAIN", number(5)));
  EXPECT_EQ(shown(store->value("K", "plain")), "number:5");
  EXPECT_EQ(shown(store->value("K", "Missing")), "none");
}

// ---- The file -------------------------------------------------------------------------------

class StoreFile : public ::testing::Test {
 protected:
  // Without a folder the tests would work on paths directly below "/", so they stop here.
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

  // The names of the files that a damaged store was moved to.
  std::vector<std::string> setAside() const {
    // The log and the shared-memory file are moved under the same prefix. Leaving them out makes
    // one damaged store count as one name.
    std::vector<std::string> out;
    for (const std::string& n : dir.names())
      if (n.rfind("settings.db.damaged-", 0) == 0 && n.find("-wal") == std::string::npos &&
          n.find("-shm") == std::string::npos)
        out.push_back(n);
    return out;
  }

  TempFolder dir;
  // Built from dir, so dir has to be declared before it: members are initialized in the order of
  // their declaration.
  std::string file = dir / "settings.db";
};

TEST_F(StoreFile, AReopenedFileKeepsEverything) {
  {
    // The block ends the life of this store before the file is opened again, so the second one can
    // read nothing but what reached the file.
    auto opened = SettingsStore::open(file);
    ASSERT_EQ(opened.notice, "");
    SettingsStore& s = *opened.store;
    ASSERT_TRUE(s.createKey(std::string(kProduct) + "\\Set1\\Stock0"));
    ASSERT_TRUE(s.createKey(std::string(kProduct) + "\\Set1\\Stock1"));
    ASSERT_TRUE(s.setValue(kProduct, "Path", text("/opt/pellandor")));
    ASSERT_TRUE(s.setValue(kProduct, "Counter", number(-12)));
    ASSERT_TRUE(s.setValue(std::string(kProduct) + "\\Set1\\Stock0", "Symbol", text("IBM")));
    // Writes the same name twice, so that the file must come back with the later text, MSFT, and
    // not with IBM.
    ASSERT_TRUE(s.setValue(std::string(kProduct) + "\\Set1\\Stock0", "Symbol", text("MSFT")));
    ASSERT_TRUE(s.deleteKey(std::string(kProduct) + "\\Set1\\Stock1"));
  }
  auto opened = SettingsStore::open(file);
  EXPECT_EQ(opened.notice, "");
  SettingsStore& s = *opened.store;
  EXPECT_EQ(shown(s.value(kProduct, "Path")), "text:/opt/pellandor");
  EXPECT_EQ(shown(s.value(kProduct, "Counter")), "number:-12");
  EXPECT_EQ(shown(s.value(std::string(kProduct) + "\\Set1\\Stock0", "Symbol")), "text:MSFT");
  EXPECT_FALSE(s.keyExists(std::string(kProduct) + "\\Set1\\Stock1"));
  EXPECT_THAT(setAside(), ::testing::IsEmpty());
}

TEST_F(StoreFile, AProcessKilledRightAfterItsWritesLosesNone) {
  constexpr int kWrites = 40;
  // The pipe tells the parent when the child is done writing, so the kill cannot come too early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    auto opened = SettingsStore::open(file);
    // A failed gtest check in the child would not reach the parent's results. The child gathers
    // its outcome in ok and sends it as one byte.
    bool ok = opened.notice.empty() && opened.store->createKey(kProduct);
    for (int i = 0; ok && i < kWrites; ++i) ok = opened.store->setValue(kProduct, "V" + std::to_string(i), number(i));
    ok = ok && opened.store->createKey(std::string(kProduct) + "\\Sets");
    char signal = ok ? 'Y' : 'N';
    // _exit skips destructors. A normal return would run the rest of the test in the child too and
    // remove the folder that the parent still needs.
    if (::write(ready[1], &signal, 1) != 1) ::_exit(2);
    for (;;) ::pause();  // the store stays open until the process is killed
  }
  ::close(ready[1]);
  // The parent has closed its own writing end above, so if the child dies without a word, read
  // returns 0 instead of waiting forever.
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Confirms that the child ended by the signal and did not leave on its own, so no orderly close
  // of the store took place.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(signal, 'Y') << "the child could not write";

  auto opened = SettingsStore::open(file);
  EXPECT_EQ(opened.notice, "");
  // Each of the 40 writes must be there, the last as well as the first: V39 gives "number:39".
  for (int i = 0; i < kWrites; ++i)
    EXPECT_EQ(shown(opened.store->value(kProduct, "V" + std::to_string(i))), "number:" + std::to_string(i));
  EXPECT_TRUE(opened.store->keyExists(std::string(kProduct) + "\\Sets"));
}

TEST_F(StoreFile, AnotherConnectionReadsWhileTheStoreWrites) {
  auto opened = SettingsStore::open(file);
  ASSERT_EQ(opened.notice, "");
  SettingsStore& s = *opened.store;
  ASSERT_TRUE(s.createKey(kProduct));
  ASSERT_TRUE(s.setValue(kProduct, "Symbol", text("MSFT")));

  // A reader in the middle of a read holds its view of the file; the store still writes.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // BEGIN by itself takes no lock in SQLite; it is the SELECT that starts the read and fixes the
  // reader's view. With a rollback journal such a reader would block the commit of a writer, with
  // a write-ahead log it does not.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(s.setValue(kProduct, "Low", text("12")));
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);

  // A second store on the same file sees every write of the first.
  auto second = SettingsStore::open(file);
  // The first store is still open here, so two stores share the file and neither treats the
  // other's use of it as damage.
  EXPECT_EQ(second.notice, "");
  EXPECT_EQ(shown(second.store->value(kProduct, "Symbol")), "text:MSFT");
  EXPECT_EQ(shown(second.store->value(kProduct, "Low")), "text:12");
}

TEST_F(StoreFile, ABatchKeepsItsWritesTogetherOrNotAtAll) {
  auto opened = SettingsStore::open(file);
  ASSERT_EQ(opened.notice, "");
  SettingsStore& s = *opened.store;
  ASSERT_TRUE(s.createKey(kProduct));
  // Opens a new store for each look, so it sees what is committed in the file and not what the
  // writer holds back in its open batch.
  auto fromFile = [&](const char* name) { return shown(SettingsStore::open(file).store->value(kProduct, name)); };

  {
    SettingsStore::Batch batch(s);
    EXPECT_TRUE(s.setValue(kProduct, "A", text("1")));
    EXPECT_FALSE(s.setValue("Missing", "A", text("1")));  // a failed write spoils nothing else
    EXPECT_TRUE(s.createKey(std::string(kProduct) + "\\Sets"));
    EXPECT_TRUE(s.setValue(std::string(kProduct) + "\\Sets", "Set1", text("Tech")));
    EXPECT_EQ(shown(s.value(kProduct, "A")), "text:1");  // the writer reads its own writes
    EXPECT_EQ(fromFile("A"), "none");                    // the file does not have them yet
    {
      // Committing an inner batch only hands its writes to the outer one: B is still "none" in the
      // file afterwards and appears with batch.commit().
      SettingsStore::Batch inner(s);
      EXPECT_TRUE(s.setValue(kProduct, "B", text("kept")));
      EXPECT_TRUE(inner.commit());
    }
    {
      // Left without a commit, so its destructor undoes its own writes and no others. A goes from
      // "1" to "dropped" and back to "1", and the outer batch can still be committed.
      SettingsStore::Batch dropped(s);
      EXPECT_TRUE(s.setValue(kProduct, "A", text("dropped")));
      // Takes the key and its value Set1 away. Both have to return when the inner batch is
      // dropped, which the read of "Tech" after the outer commit shows.
      EXPECT_TRUE(s.deleteKey(std::string(kProduct) + "\\Sets"));
    }
    EXPECT_EQ(fromFile("B"), "none");
    EXPECT_TRUE(batch.commit());
  }
  EXPECT_EQ(fromFile("A"), "text:1");
  EXPECT_EQ(fromFile("B"), "text:kept");
  EXPECT_EQ(shown(SettingsStore::open(file).store->value(std::string(kProduct) + "\\Sets", "Set1")), "text:Tech");

  {
    // The outermost batch is dropped this time: A keeps "1" and the key Other never comes to
    // exist, neither in the file nor in the store's own view.
    SettingsStore::Batch dropped(s);
    EXPECT_TRUE(s.setValue(kProduct, "A", text("2")));
    EXPECT_TRUE(s.createKey("Other"));
  }
  EXPECT_EQ(fromFile("A"), "text:1");
  EXPECT_FALSE(s.keyExists("Other"));
  EXPECT_TRUE(s.setValue(kProduct, "C", text("after")));  // writes on their own again
  EXPECT_EQ(fromFile("C"), "text:after");
}

TEST_F(StoreFile, OnceClosedTheFileAloneHoldsEverySetting) {
  struct Case {
    const char* what;
    bool otherReader;  // another program has the file open when the store closes
  };
  const Case cases[] = {{"closed alone", false}, {"closed while another program has the file open", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder d;
    const std::string f = d / "settings.db";
    auto s = SettingsStore::open(f).store;
    ASSERT_TRUE(s->createKey(kProduct));
    ASSERT_TRUE(s->setValue(kProduct, "Path", text("/opt/pellandor")));
    // Stays null in the first case; sqlite3_close does nothing with a null pointer, so the end of
    // the loop needs no test.
    sqlite3* reader = nullptr;
    if (c.otherReader) {
      ASSERT_EQ(sqlite3_open_v2(f.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
      // SQLite opens a file lazily, so the query is needed to make this connection really use it.
      // The store's connection is then not the last to close, and SQLite does not merge the log by
      // itself at that point.
      ASSERT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM vals", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    s->close();
    // A closed store can still be called: writes report failure and reads find nothing.
    EXPECT_FALSE(s->setValue(kProduct, "Path", text("after")));
    EXPECT_EQ(shown(s->value(kProduct, "Path")), "none");
    if (!c.otherReader) {
      // Checked without a reader only, since an open reader keeps the "-wal" and "-shm" files in
      // use.
      EXPECT_THAT(d.names(), ::testing::ElementsAre("settings.db"));
    }

    // A copy of settings.db alone, as a backup takes it.
    TempFolder backup;
    // The log is left out on purpose: a setting that was still in the log alone would be missing
    // from this copy.
    writeBytes(backup / "settings.db", readBytes(f));
    EXPECT_EQ(shown(SettingsStore::open(backup / "settings.db").store->value(kProduct, "Path")), "text:/opt/pellandor");
    sqlite3_close(reader);
  }
}

// A disk that takes a set number of bytes more and then answers every write as a full disk
// does: a file system over the system's (the store, its log and its journal), the one that
// connections opened while it lives use.
class FillingDisk {
 public:
  // Starts from a copy of the system's file system and replaces the name, the file size, the
  // private data and xOpen, so other calls, such as deleting a file, go straight to the system's
  // functions. Registering it as the default makes SettingsStore::open use it without knowing
  // about it.
  FillingDisk() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "filling-disk";
    // SQLite reserves this many bytes for each open file. They must hold the File and, behind it,
    // the system's own file structure.
    vfs_.szOsFile = int(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  // Connections opened through this disk must be closed first, as they go on using vfs_ and the
  // counters.
  ~FillingDisk() { sqlite3_vfs_unregister(&vfs_); }
  // SQLite keeps the address of vfs_, and vfs_ keeps the address of this object, so a copy would
  // point to the wrong disk.
  FillingDisk(const FillingDisk&) = delete;
  FillingDisk& operator=(const FillingDisk&) = delete;

  // Bytes that can still be written; negative: as many as asked.
  void room(long long bytes) { room_ = bytes; }

 private:
  struct File {
    // Must stay the first member: SQLite hands over a pointer to it, which the functions below
    // cast to File.
    sqlite3_file file;
    sqlite3_file* real;  // the system's file, right after this one
    FillingDisk* disk;
  };
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* disk = static_cast<FillingDisk*>(vfs->pAppData);
    auto* file = reinterpret_cast<File*>(f);
    // One File further on is the first byte behind this one, the space that szOsFile added for the
    // system's file.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->disk = disk;
    // The system's function gets base_ and not vfs, because pAppData in vfs holds the FillingDisk
    // and not what the system's file system keeps there.
    int rc = disk->base_->xOpen(disk->base_, name, file->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Setting it exactly
    // when the system's file has methods closes that file in the same cases.
    file->file.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
  }
  static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 at) {
    FillingDisk* disk = reinterpret_cast<File*>(f)->disk;
    // With room for 3000 bytes, a write of 24 leaves 2976. A page of 4096 is then refused as a
    // whole, and the room drops to 0, so that a smaller write after it fails too. A negative room
    // skips the count.
    if (disk->room_ >= 0) {
      if (disk->room_ < amount) {
        disk->room_ = 0;
        return SQLITE_FULL;
      }
      disk->room_ -= amount;
    }
    return real(f)->pMethods->xWrite(real(f), data, amount, at);
  }

  // The order of the entries is fixed by SQLite's structure. The version 3 in front announces the
  // shared-memory functions, which a write-ahead log needs, and xFetch and xUnfetch. Just the
  // write entry adds behaviour; the others pass the call on to the system's file.
  static constexpr sqlite3_io_methods kMethods = {
      3,
      [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
      [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), b, n, at); },
      write,
      [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
      [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
      [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
      [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
      [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
      [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
      [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
      [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
      [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
      [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
      },
      [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); },
      [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
      [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
      [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return real(f)->pMethods->xFetch(real(f), at, n, out); },
      [](sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); },
  };

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  // No limit at first, so a test can open and fill its store before it sets one.
  long long room_ = -1;
};

// Each write is tried four times: twice on the full disk, once with room again, and once more
// through another value after that. It must fail without a trace, be told once and then succeed.
TEST_F(StoreFile, AWriteTheFullDiskRefusesIsToldAndKeepsWhatWasSaved) {
  const std::string slot = std::string(kProduct) + "\\Set1\\Stock0";
  struct Write {
    const char* what;
    std::function<bool(SettingsStore&)> make;
    std::function<std::string(SettingsStore&)> result;  // what the write changes, as read
  };
  const Write writes[] = {
      {"a value", [&](SettingsStore& s) { return s.setValue(kProduct, "SaverDelay", text("30")); },
       [&](SettingsStore& s) { return shown(s.value(kProduct, "SaverDelay")); }},
      {"a new key", [&](SettingsStore& s) { return s.createKey(std::string(kProduct) + "\\Set2"); },
       [&](SettingsStore& s) { return s.keyExists(std::string(kProduct) + "\\Set2") ? "there" : "missing"; }},
      {"a key deleted", [&](SettingsStore& s) { return s.deleteKey(slot); },
       [&](SettingsStore& s) { return s.keyExists(slot) ? "there" : "missing"; }},
      {"the sets editor's batch",
       [&](SettingsStore& s) {
         // The 200 pads of 60 characters come to 12000 bytes before their names are counted, so
         // the batch needs more than the 3000 bytes of the larger room.
         SettingsStore::Batch save(s);
         bool each = s.setValue(slot, "Symbol", text("IBM"));
         // The call stands before "&& each", so the second write is made even if the first failed.
         each = s.setValue(std::string(kProduct) + "\\Sets", "Set1", text("Tech")) && each;
         for (int i = 0; i < 200; ++i) s.setValue(slot, "Pad" + std::to_string(i), text(std::string(60, 'p')));
         // commit() comes first for the same reason: it has to run whatever the single writes
         // gave.
         return save.commit() && each;
       },
       [&](SettingsStore& s) {
         return shown(s.value(slot, "Symbol")) + "/" + shown(s.value(std::string(kProduct) + "\\Sets", "Set1"));
       }},
  };
  // How much the disk still takes: nothing, or part of what the write needs.
  const long long rooms[] = {0, 3000};

  for (const Write& w : writes)
    for (long long room : rooms) {
      SCOPED_TRACE(std::string(w.what) + ", room for " + std::to_string(room) + " bytes");
      TempFolder d;
      const std::string f = d / "settings.db";
      // Declared before the store, and therefore destroyed after it, when no connection uses the
      // disk any more.
      FillingDisk disk;
      auto opened = SettingsStore::open(f);
      ASSERT_EQ(opened.notice, "");
      SettingsStore& s = *opened.store;
      std::vector<std::string> told;
      s.onWriteFailure([&](const std::string& notice) { told.push_back(notice); });
      ASSERT_TRUE(s.createKey(slot));
      ASSERT_TRUE(s.createKey(std::string(kProduct) + "\\Sets"));
      ASSERT_TRUE(s.setValue(slot, "Symbol", text("MSFT")));
      ASSERT_TRUE(s.setValue(std::string(kProduct) + "\\Sets", "Set1", text("Old")));
      ASSERT_TRUE(s.setValue(kProduct, "SaverDelay", text("12")));
      // Both files show that the store works with a write-ahead log here.
      ASSERT_TRUE(exists(f + "-wal") && exists(f + "-shm"));
      // For the four writes this is "text:12", "missing", "there" and "text:MSFT/text:Old".
      const std::string before = w.result(s);

      disk.room(room);
      EXPECT_FALSE(w.make(s));
      // One notice for one failed save: the batch, with its 202 writes, must not report more than
      // once either.
      ASSERT_EQ(told.size(), 1u);
      EXPECT_THAT(told[0], HasSubstr("Pellandor cannot save its settings in the folder \"" + d.path() + "\""));
      EXPECT_THAT(told[0], HasSubstr("the disk is full"));
      EXPECT_FALSE(w.make(s));
      EXPECT_EQ(told.size(), 1u) << "told again before anything was saved";
      // Asks the store itself, whose view must have gone back to the old state; the next line asks
      // the file through a second store, opened while the disk still refuses writes.
      EXPECT_EQ(w.result(s), before);
      EXPECT_EQ(w.result(*SettingsStore::open(f).store), before) << "the file does not hold what it held";

      // Room again: the next save is kept, and a later failure is told anew.
      disk.room(-1);
      EXPECT_TRUE(w.make(s));
      const std::string after = w.result(s);
      // Proves that the write does change what is read, without which the comparisons with before
      // would mean nothing.
      EXPECT_NE(after, before);
      EXPECT_EQ(told.size(), 1u);
      // The successful save has ended the silence about failures, so this one adds the second
      // notice.
      disk.room(0);
      EXPECT_FALSE(s.setValue(kProduct, "Path", text("p")));
      EXPECT_EQ(told.size(), 2u);
      disk.room(-1);
      s.close();
      EXPECT_EQ(w.result(*SettingsStore::open(f).store), after);
    }
}

// Runs `body` in a child process; what it gave back, or what went wrong.
std::string inChild(const std::function<std::string()>& body) {
  // A child keeps changes of user, file-size limits and stores that are never closed out of the
  // test process. The text comes back through a pipe.
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    std::string told = body();
    // A short write counts as a failure: the exit code 2 makes the parent report it instead of a
    // cut-off text.
    bool all = ::write(out[1], told.data(), told.size()) == ssize_t(told.size());
    ::_exit(all ? 0 : 2);
  }
  ::close(out[1]);
  std::string told;
  char buf[512];
  // Reads to the end before waiting for the child. The other way round, a child with more text
  // than the pipe holds would wait for a reader while the parent waits for it.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) told.append(buf, size_t(n));
  ::close(out[0]);
  int status = 0;
  // A failed fork is noticed here as well; the loop above then ended at once, as nobody held the
  // writing end.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child failed: " + told;
  return told;
}

TEST_F(StoreFile, AFolderThatCannotBeWrittenOrAFullDiskStillGivesTheSettings) {
  // The settings as a run left them: closed, or with the store still open when it ended
  // (its write-ahead log and shared-memory file left beside it).
  auto keep = [](const std::string& f) {
    // The store is returned open, and the caller decides how it ends: dropping the pointer closes
    // it, releasing it leaves it open.
    auto s = SettingsStore::open(f).store;
    s->createKey(kProduct);
    s->setValue(kProduct, "Path", text("/opt/pellandor"));
    return s;
  };
  struct Ending {
    const char* what;
    bool closed;
  };
  const Ending endings[] = {{"after a run that closed the store", true}, {"after a run that ended early", false}};
  // Applied in a child, which can be made a user other than root and given a file-size limit.
  struct Limit {
    const char* what;
    std::function<void(const std::string& folder)> apply;
  };
  const Limit limits[] = {
      {"a folder that cannot be written",
       [](const std::string& folder) {
         // The files a run that ended early left in it cannot be written either (as for
         // another user); the store alone may stay writable.
         ::chmod(folder.c_str(), 0555);
         // chmod succeeds on a file that exists, so settings.db becomes read-only just when a log
         // or shared-memory file was left. After a closed run it stays writable inside a folder
         // that is not.
         for (const char* companion : {"-wal", "-shm"})
           if (::chmod((folder + "/settings.db" + companion).c_str(), 0444) == 0)
             ::chmod((folder + "/settings.db").c_str(), 0444);
         // Permission bits do not stop root, so the child gives up root's rights. The group has to
         // change first, since after setuid it no longer could.
         if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
       }},
      {"a full disk",
       [](const std::string&) {
         ::signal(SIGXFSZ, SIG_IGN);
         // No file may grow beyond 1024 bytes. Ignoring SIGXFSZ lets the write return an error; by
         // default the signal would end the process.
         struct rlimit none = {1024, 1024};
         if (::setrlimit(RLIMIT_FSIZE, &none) != 0) ::_exit(3);
       }},
  };
  for (const Ending& e : endings)
    for (const Limit& l : limits) {
      SCOPED_TRACE(std::string(l.what) + ", " + e.what);
      TempFolder d;
      const std::string f = d / "settings.db";
      if (e.closed)
        keep(f);
      else
        ASSERT_EQ(inChild([&] {
                    // release() gives up the pointer without destroying the store, and _exit in
                    // inChild runs no destructors, so the log stays beside the file.
                    keep(f).release();  // never closed
                    return std::string("kept");
                  }),
                  "kept");
      // Makes sure that the two endings really differ: a log remains exactly when the store was
      // not closed.
      ASSERT_EQ(exists(f + "-wal"), !e.closed);
      const std::string original = readBytes(f), originalLog = e.closed ? "" : readBytes(f + "-wal");

      std::string told = inChild([&] {
        l.apply(d.path());
        auto opened = SettingsStore::open(f);
        // The value goes on the first line and the notice after it, so the parent can cut at the
        // first line break.
        std::string read = shown(opened.store->value(kProduct, "Path")) + "\n" + opened.notice;
        // The result does not matter here. The write may change the session's settings, but the
        // comparison of the files below must not notice it.
        opened.store->setValue(kProduct, "Path", text("changed"));
        return read;
      });
      ::chmod(d.path().c_str(), 0700);
      ::chmod(f.c_str(), 0644);
      EXPECT_EQ(told.substr(0, told.find('\n')), "text:/opt/pellandor") << told;
      EXPECT_THAT(told, HasSubstr("changes made in this session will be lost"));
      // readBytes is compared with == inside EXPECT_TRUE, so a difference does not print whole
      // binary files.
      EXPECT_TRUE(readBytes(f) == original && (e.closed || readBytes(f + "-wal") == originalLog))
          << "the store's files were changed";
      EXPECT_EQ(shown(SettingsStore::open(f).store->value(kProduct, "Path")), "text:/opt/pellandor");
    }
}

TEST_F(StoreFile, AWriteThatDoesNotReachTheDiskIsNeverReadAsSaved) {
  // The store has read the value (and answers from what it read); then the disk is full.
  struct Write {
    const char* what;
    std::function<bool(SettingsStore&)> make;
  };
  const Write writes[] = {
      {"a write of its own", [](SettingsStore& s) { return s.setValue(kProduct, "Path", text("changed")); }},
      {"a batch",
       [](SettingsStore& s) {
         SettingsStore::Batch batch(s);
         // Replaces a value that the store has already read, so a failed commit must also take
         // back what the store remembers, not just what it tried to write.
         s.setValue(kProduct, "Path", text("changed"));
         s.setValue(kProduct, "New", text(std::string(8192, 'x')));
         return batch.commit();
       }},
      {"a new key", [](SettingsStore& s) { return s.createKey(std::string(kProduct) + "\\" + std::string(4000, 'k')); }},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    TempFolder d;
    const std::string f = d / "settings.db";
    {
      // Filled and closed before the child starts, so the settings are in the file when the limit
      // comes.
      auto s = SettingsStore::open(f).store;
      s->createKey(kProduct);
      s->setValue(kProduct, "Path", text("/opt/pellandor"));
    }
    std::string told = inChild([&] {
      auto s = SettingsStore::open(f).store;
      // Reads all three things before the disk fills up, the missing ones included. to_string
      // turns the answer of keyExists into "0" or "1".
      std::string before = shown(s->value(kProduct, "Path")) + " " + shown(s->value(kProduct, "New")) + " " +
                           std::to_string(s->keyExists(std::string(kProduct) + "\\" + std::string(4000, 'k')));
      ::signal(SIGXFSZ, SIG_IGN);
      // With a limit of 0 no write to a regular file succeeds. It is set after the store is open,
      // and the pipe to the parent is not affected by it.
      struct rlimit none = {0, 0};
      if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return std::string("no limit");
      std::string written = w.make(*s) ? "written" : "failed";
      // Asks the same store again after the failure. An answer of "text:changed" would mean that
      // an unsaved value is shown as saved.
      return before + "; " + written + "; " + shown(s->value(kProduct, "Path")) + " " +
             shown(s->value(kProduct, "New")) + " " +
             std::to_string(s->keyExists(std::string(kProduct) + "\\" + std::string(4000, 'k')));
    });
    // The part before "failed" and the part after it are the same: the old path, no value New and
    // no long key.
    EXPECT_EQ(told, "text:/opt/pellandor none 0; failed; text:/opt/pellandor none 0");
  }
}

TEST_F(StoreFile, AFileThatIsNoStoreIsMovedAsideUnchanged) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"random bytes",
       [](const std::string& f) {
         // The fixed seed gives the same bytes in every run, so a failure can be repeated.
         std::mt19937 gen(7);
         std::string bytes(12288, '\0');
         for (char& c : bytes) c = char(gen());
         writeBytes(f, bytes);
       }},
      {"a short text file", [](const std::string& f) { writeBytes(f, "Symbol=MSFT\n"); }},
      {"another program's database, with its unmerged log",
       [](const std::string& f) {
         // The table and its row are left in the log, so moving settings.db without its log would
         // lose another program's data.
         runSql(f,
                "PRAGMA journal_mode=WAL; CREATE TABLE quotes(symbol, price);"
                "INSERT INTO quotes VALUES('MSFT', 27.5);",
                /*keepLog=*/true);
       }},
      {"a store with a damaged page",
       [](const std::string& f) {
         {
           auto s = SettingsStore::open(f).store;
           s->createKey(kProduct);
           // 400 values of 100 characters make about 40000 bytes, enough for the file to be longer
           // than the part damaged below.
           for (int i = 0; i < 400; ++i)
             s->setValue(kProduct, "Value" + std::to_string(i), text(std::string(100, 'v')));
         }
         std::string bytes = readBytes(f);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // Overwrites bytes 4096 to 12287 and leaves the beginning alone. The file still starts
         // with SQLite's header, so the damage is not visible from its first bytes.
         for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = char(i * 37);
         writeBytes(f, bytes);
       }},
      {"a store whose tables were changed",
       [](const std::string& f) {
         // The store returned here is dropped at once, which leaves a valid, closed file whose
         // table is then exchanged for one with a different column.
         SettingsStore::open(f);
         runSql(f, "DROP TABLE vals; CREATE TABLE vals(x);");
       }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder caseDir;
    std::string f = caseDir / "settings.db";
    c.make(f);
    // Taken after make and before open, so it is the exact content that the moved file must have.
    const std::string original = readBytes(f);
    const bool hadLog = exists(f + "-wal");
    const std::string originalLog = hadLog ? readBytes(f + "-wal") : "";

    auto opened = SettingsStore::open(f);
    ASSERT_TRUE(opened.store);

    std::vector<std::string> aside;
    for (const std::string& n : caseDir.names())
      if (n.find("-wal") == std::string::npos && n.find("-shm") == std::string::npos && n != "settings.db")
        aside.push_back(n);
    ASSERT_EQ(aside.size(), 1u);
    // The name ends in eight digits, a dash and six digits.
    EXPECT_THAT(aside[0], MatchesRegex("settings\\.db\\.damaged-[0-9]{8}-[0-9]{6}"));
    const std::string moved = caseDir / aside[0];
    EXPECT_TRUE(readBytes(moved) == original) << "the moved file differs from the damaged one";
    if (hadLog) {
      EXPECT_TRUE(readBytes(moved + "-wal") == originalLog) << "its log was not moved unchanged";
    }
    // The notice gives the full path, so the user can find the file that was moved.
    EXPECT_THAT(opened.notice, HasSubstr(moved));

    // The new store in its place is empty, works and is kept.
    EXPECT_FALSE(opened.store->keyExists("Software"));
    EXPECT_TRUE(opened.store->createKey(kProduct));
    EXPECT_TRUE(opened.store->setValue(kProduct, "Path", text("p")));
    // Closes the new store, so that the next open reads it from the disk; the empty notice shows
    // that it is not taken for damaged in turn.
    opened.store.reset();
    auto again = SettingsStore::open(f);
    EXPECT_EQ(again.notice, "");
    EXPECT_EQ(shown(again.store->value(kProduct, "Path")), "text:p");
  }
}

TEST_F(StoreFile, ASecondDamagedFileDoesNotReplaceTheFirst) {
  writeBytes(file, "first damaged file");
  // The returned store is closed at the end of the statement, before the file is overwritten
  // again. The second move follows at once, and if it chose the same name, the first file would be
  // missing from kept.
  EXPECT_NE(SettingsStore::open(file).notice, "");
  writeBytes(file, "second damaged file");
  EXPECT_NE(SettingsStore::open(file).notice, "");

  std::vector<std::string> kept;
  for (const std::string& n : setAside()) kept.push_back(readBytes(dir / n));
  EXPECT_THAT(kept, ::testing::UnorderedElementsAre("first damaged file", "second damaged file"));
}

TEST_F(StoreFile, HandEditedValuesReadWithoutHarm) {
  {
    auto s = SettingsStore::open(file).store;
    ASSERT_TRUE(s->createKey("K"));
    for (const char* name : {"Binary", "NumberAsText", "WideNumber", "NullText", "TextAsNumber", "Negative"})
      ASSERT_TRUE(s->setValue("K", name, text("x")));
  }
  // Changes the table behind the store's back, one odd combination of kind and data per name,
  // which setValue would not write.
  runSql(file,
         "UPDATE vals SET kind = 3, data = x'00FF' WHERE name = 'Binary';"
         "UPDATE vals SET kind = 4, data = 'abc' WHERE name = 'NumberAsText';"
         "UPDATE vals SET kind = 4, data = 4294967296 WHERE name = 'WideNumber';"
         "UPDATE vals SET data = NULL WHERE name = 'NullText';"
         "UPDATE vals SET data = 42 WHERE name = 'TextAsNumber';"
         "UPDATE vals SET kind = -9 WHERE name = 'Negative';");

  auto opened = SettingsStore::open(file);
  EXPECT_EQ(opened.notice, "");
  struct Case {
    const char* name;
    const char* expected;
  };
  // 4294967296 is 2 to the power of 32; cut to 32 bits it would read as 0, so "other" shows that
  // it is not cut. A missing text reads as an empty one, and the number 42 in a text value reads
  // as its digits.
  const Case cases[] = {
      {"Binary", "other"},   {"NumberAsText", "other"},   {"WideNumber", "other"},
      {"NullText", "text:"}, {"TextAsNumber", "text:42"}, {"Negative", "other"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(opened.store->value("K", c.name)), c.expected) << c.name;
  // An odd value does not block its name: an ordinary write replaces both kind and data.
  EXPECT_TRUE(opened.store->setValue("K", "Binary", text("mended")));
  EXPECT_EQ(shown(opened.store->value("K", "Binary")), "text:mended");
}

TEST_F(StoreFile, WithoutAPlaceForTheFileTheStoreLivesInMemory) {
  writeBytes(dir / "plain", "a file where a folder should be");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  // Three paths that cannot hold a file: one below a plain file, one that is a folder itself, and
  // an empty one.
  for (const std::string& f : {dir / "plain/settings.db", dir / "folder", std::string()}) {
    SCOPED_TRACE(f);
    auto opened = SettingsStore::open(f);
    ASSERT_TRUE(opened.store);
    EXPECT_THAT(opened.notice, HasSubstr("will be lost"));
    EXPECT_TRUE(opened.store->createKey(kProduct));
    EXPECT_TRUE(opened.store->setValue(kProduct, "Path", text("p")));
    EXPECT_EQ(shown(opened.store->value(kProduct, "Path")), "text:p");
  }
  // What stands in the way is left as it was. Unlike a damaged store it is not moved aside, so the
  // folder holds the same two names as before.
  EXPECT_EQ(readBytes(dir / "plain"), "a file where a folder should be");
  EXPECT_TRUE(exists(dir / "folder"));
  EXPECT_THAT(dir.names(), ::testing::ElementsAre("folder", "plain"));
}

// Sets an environment variable for the time of a test and puts the old value back.
class EnvValue {
 public:
  // A null value removes the variable for the time of the test. The name is kept as a pointer, so
  // it must outlive this object, as a literal does.
  EnvValue(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may no longer be valid once the
    // variable is changed.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvValue() {
    // The optional tells a variable that was not set from one that was empty, so the first is
    // removed again and the second restored as empty.
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(StoreFile, TheDefaultFileIsInTheUsersConfigFolder) {
  {
    EnvValue xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
    // Besides giving the name, the call makes the folders on the way to it, which the next check
    // relies on: nothing else here creates them.
    EXPECT_EQ(SettingsStore::defaultFile(), dir / "config/pellandor/settings.db");
    EXPECT_TRUE(exists(dir / "config/pellandor"));
  }
  {
    // A relative XDG_CONFIG_HOME is not to be used.
    EnvValue xdg("XDG_CONFIG_HOME", "relative");
    // HOME takes over with ".config" below it when the first variable is not usable.
    EnvValue home("HOME", (dir / "home").c_str());
    EXPECT_EQ(SettingsStore::defaultFile(), dir / "home/.config/pellandor/settings.db");
    EXPECT_TRUE(exists(dir / "home/.config/pellandor"));
  }
}

}  // namespace
