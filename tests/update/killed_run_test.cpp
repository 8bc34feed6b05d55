// An update run killed (SIGKILL) at any moment: every cache file and every value of the
// settings store is found as it was before the run or as a whole run leaves it, never torn.
// The run is the program's own, every task chosen, in a child process against the sample
// site; it is killed at many moments spread over the time a whole run takes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SampleSiteProcess.h"
#include "mainwindow/Form1.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/store/SettingsStore.h"
#include "platform/sys/Dialup.h"
#include "platform/sys/Shell.h"
#include "platform/sys/System.h"
#include "platform/ui/Headless.h"
#include "settings/Globals.h"
#include "settings/Options.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"
#include "update/Sites.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kSymbols[] = {"IBM", "GE", "MSFT", "KO", "XOM", "T", "INTC", "PFE", "WMT", "MRK", "DIS"};
constexpr int kMoments = 40;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a program folder and a settings store hold: each file by its path in the folder
// (the temporary files of a write under way, "<name>.part<pid>", left out: they are no
// file of the cache, and the next start removes them), each value by key id and name.
struct State {
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> values;
  std::string notice;  // what opening the store had to say
};

State Take(const fs::path& folder, const fs::path& db) {
  State s;
  for (const auto& e : fs::recursive_directory_iterator(folder / "Cache"))
    if (e.is_regular_file() && e.path().filename().string().find(".part") == std::string::npos)
      s.files[fs::relative(e.path(), folder).string()] = Bytes(e.path());
  for (const char* temporary : {"quote.htm", "OrgHTML.htm", "FixHTML.htm"})
    if (fs::exists(folder / temporary)) s.files[temporary] = Bytes(folder / temporary);
  s.notice = platform::SettingsStore::open(db.string()).notice;
  sqlite3* c = nullptr;
  if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(c, "SELECT key, name, kind, CAST(data AS BLOB) FROM vals", -1, &q, nullptr);
    while (q && sqlite3_step(q) == SQLITE_ROW) {
      std::string id = std::to_string(sqlite3_column_int64(q, 0)) + "\\" +
                       reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
      const void* data = sqlite3_column_blob(q, 3);
      s.values[id] = std::to_string(sqlite3_column_int(q, 2)) + ":" +
                     std::string(static_cast<const char*>(data ? data : ""), size_t(sqlite3_column_bytes(q, 3)));
    }
    sqlite3_finalize(q);
  }
  sqlite3_close(c);
  return s;
}

// One whole run of the program with its folder and store, in a child process; its id.
pid_t StartRun(const fs::path& folder, const fs::path& db, const std::string& root) {
  pid_t child = fork();
  if (child != 0) return child;
  {
    ui::HeadlessScope ui;
    auto opened = platform::SettingsStore::open(db.string());
    UseSettingsStore(opened.store.get());
    SetProgramFolder(folder.string());
    ResetProgramValues();
    platform::RecordingShell shell;
    platform::RecordingHelp help;
    platform::RecordingDialup dialup;
    platform::UseShell(&shell);
    platform::UseHelp(&help);
    platform::UseDialup(&dialup);
    dialup.connected = {"eth0"};
    setenv("PELLANDOR_SITE_ROOT", root.c_str(), 1);
    LoadSites(folder.string());
    Form1& w = ui::Instance<Form1>();
    auto& o = ui::Instance<Options>();
    for (int i = 0; i <= 23; ++i) o.chkUpdate(i).Value = 1;
    w.mnu_update.Choose();
  }
  _exit(0);
}

bool Finished(pid_t child) {
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A page whole to its end: its last tag closes the document.
bool WholePage(const std::string& page) {
  size_t end = page.find_last_not_of(" \r\n");
  if (end == std::string::npos || end < 6) return false;
  std::string last = page.substr(end - 6, 7);
  for (char& c : last) c = char(std::tolower(static_cast<unsigned char>(c)));
  return last == "</html>";
}

// Lines of a text file of quoted records.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start) + "<torn>");
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

class KilledRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/pellandor-killed-XXXXXX";
    dir = mkdtemp(t);
    fs::create_directories(dir / "old" / "program");
    for (const auto& e : fs::directory_iterator(PELLANDOR_BIN_DIR))
      if (e.path().extension() == ".kep") fs::copy_file(e.path(), dir / "old" / "program" / e.path().filename());
    {
      auto opened = platform::SettingsStore::open((dir / "old" / "settings.db").string());
      UseSettingsStore(opened.store.get());
      for (int k = 0; k < 11; ++k) {
        std::string key = SlotKeyPath(SetKeyName(1), k);
        CreateRegKey(HKEY_CURRENT_USER, key);
        SetRegValue(HKEY_CURRENT_USER, key, "Symbol", kSymbols[k]);
      }
      UseSettingsStore(nullptr);
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(KilledRun, LeavesEveryCacheFileAndStoredValueOldOrNew) {
  SampleSiteProcess site({"--steady"});
  ASSERT_GT(site.port(), 0);
  const fs::path old = dir / "old";
  // Two whole runs: the cache and the store as a daily run finds and leaves them.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Finished(StartRun(old / "program", old / "settings.db", site.root())));
  fs::copy(old, dir / "new", fs::copy_options::recursive);
  // Before the run every file and every value the run writes holds something else.
  for (const auto& e : fs::recursive_directory_iterator(old / "program"))
    if (e.is_regular_file() && e.path().extension() != ".kep") {
      const std::string former = "Former " + e.path().filename().string() + "\r\n";
      std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << former << std::string(1500, 'x') << "\r\n";
    }
  {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open((old / "settings.db").c_str(), &c), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(c,
                           "UPDATE vals SET data = CAST('former ' || CAST(data AS TEXT) AS BLOB) "
                           "WHERE kind = 1 AND name IN ('Data', 'Time', 'Rec', 'Name')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(c);
  }
  const State before = Take(old / "program", old / "settings.db");

  // The whole run from there, and the time it takes.
  fs::copy(old, dir / "whole", fs::copy_options::recursive);
  const auto start = Clock::now();
  ASSERT_TRUE(Finished(StartRun(dir / "whole" / "program", dir / "whole" / "settings.db", site.root())));
  const auto whole = Clock::now() - start;
  const State after = Take(dir / "whole" / "program", dir / "whole" / "settings.db");
  ASSERT_EQ(after.notice, "");
  ASSERT_NE(after.files, before.files);
  ASSERT_NE(after.values, before.values);

  // Files the run deletes before it writes them again may be missing; the quotes of the run
  // grow a whole record at a time, set aside the former ones first, and put them back when
  // the run got none.
  const std::set<std::string> temporary = {"quote.htm", "OrgHTML.htm", "FixHTML.htm", "Cache/DataSheet/Rec.Sh"};
  const std::set<std::string> mayBeMissing = {"quote.htm", "OrgHTML.htm", "FixHTML.htm", "Cache/DataSheet/Rec.Sh",
                                              "Cache/DataSheet/Current.Sh", "Cache/DataSheet/CurrentBackup.Sh"};
  for (int m = 0; m < kMoments; ++m) {
    const auto at = whole * (m + 1) / kMoments;
    SCOPED_TRACE("killed after " +
                 std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(at).count()) + " µs");
    const fs::path run = dir / ("run" + std::to_string(m));
    fs::copy(old, run, fs::copy_options::recursive);
    pid_t child = StartRun(run / "program", run / "settings.db", site.root());
    std::this_thread::sleep_for(at);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const State killed = Take(run / "program", run / "settings.db");
    EXPECT_EQ(killed.notice, "");

    std::set<std::string> files;
    for (const auto* s : {&before, &after, &killed})
      for (const auto& [name, bytes] : s->files) files.insert(name);
    for (const std::string& name : files) {
      auto in = [&name](const State& s) -> std::optional<std::string> {
        auto it = s.files.find(name);
        return it == s.files.end() ? std::nullopt : std::optional(it->second);
      };
      const auto was = in(before), now = in(killed), made = in(after);
      if (now == was || now == made) continue;
      if (!now && (mayBeMissing.count(name) || name.rfind("Cache/News/", 0) == 0)) continue;
      // A temporary file holds the page of the stock being read: whole.
      if (now && temporary.count(name) && WholePage(*now)) continue;
      if (name == "Cache/DataSheet/CurrentBackup.Sh" && now && before.files.count("Cache/DataSheet/Current.Sh") &&
          *now == before.files.at("Cache/DataSheet/Current.Sh"))
        continue;
      if (name == "Cache/DataSheet/Current.Sh" && now && made) {
        // The records so far: the first lines of the whole run's file.
        const auto got = Lines(*now), all = Lines(*made);
        if (got.size() <= all.size() && std::equal(got.begin(), got.end(), all.begin())) continue;
      }
      ADD_FAILURE() << name << " is neither as before nor as after the run: "
                    << (now ? now->substr(0, 120) : std::string("missing"));
    }
    for (const auto& [id, value] : killed.values) {
      if (id.size() > 5 && id.substr(id.size() - 5) == "\\Path") continue;  // the program folder, which each copy has its own
      auto was = before.values.find(id), made = after.values.find(id);
      bool old = was != before.values.end() && was->second == value;
      bool fresh = made != after.values.end() && made->second == value;
      EXPECT_TRUE(old || fresh) << "value " << id << ": " << value.substr(0, 120);
    }
    for (const auto& [id, value] : before.values)
      EXPECT_TRUE(killed.values.count(id)) << "value " << id << " went";
    std::error_code ec;
    fs::remove_all(run, ec);
  }
}

}  // namespace
