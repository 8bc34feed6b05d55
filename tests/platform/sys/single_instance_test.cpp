// One copy of the program per settings store: the second copy that reaches the same store, by
// whatever path, finds the first one's lock, also where nothing can be written; copies on
// two different stores both run.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/sys/System.h"

namespace fs = std::filesystem;

namespace {

// A copy of the program, as far as the guard goes: a child process that takes the lock for
// `store` and keeps it until it is killed.
class Copy {
 public:
  // `then` runs once the lock is taken (the store opened after it).
  Copy(const std::string& store, const std::function<void()>& asUser, const std::function<void()>& then = {}) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(out[0]);
      asUser();
      char runs = platform::AcquireSingleInstance(store) ? 'Y' : 'N';
      if (runs == 'Y' && then) then();
      if (::write(out[1], &runs, 1) != 1) ::_exit(2);
      for (;;) ::pause();
    }
    ::close(out[1]);
    if (pid_ > 0 && ::read(out[0], &answer_, 1) != 1) answer_ = '?';
    ::close(out[0]);
  }
  ~Copy() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;
  // 'Y' runs, 'N' ends as a second copy, '?' the child failed.
  char answer() const { return answer_; }

 private:
  pid_t pid_ = -1;
  char answer_ = '?';
};

// The user the copies run as: root may write anything, so a case about files that cannot be
// written runs them as nobody.
void AsNobody() {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
}
void AsThisUser() {}

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/pellandor-guard-XXXXXX";
    root = ::mkdtemp(t);
    ::chmod(root.c_str(), 0755);
  }
  void TearDown() override {
    for (auto& e : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied))
      if (!e.is_symlink()) ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
    fs::remove_all(root);
  }
  // A folder holding a settings store (a file of its own, or none yet).
  std::string folder(const std::string& name, bool withStore = true) {
    std::string f = root + "/" + name;
    fs::create_directories(f);
    ::chmod(f.c_str(), 0755);
    if (withStore) std::ofstream(f + "/settings.db") << "store";
    return f;
  }
  std::string root;
};

TEST_F(SingleInstance, ASecondCopyOnTheSameStoreEndsWhateverItsPath) {
  struct Case {
    const char* what;
    // Makes the files; gives the store's path for the first copy and for the second.
    std::function<std::pair<std::string, std::string>()> make;
    std::function<void()> asUser;
    bool secondRuns;
  };
  const Case cases[] = {
      {"the same store",
       [&] {
         std::string f = folder("config/pellandor") + "/settings.db";
         return std::make_pair(f, f);
       },
       AsThisUser, false},
      {"a store not made yet",
       [&] {
         std::string f = folder("config/pellandor", false) + "/settings.db";
         return std::make_pair(f, f);
       },
       AsThisUser, false},
      {"a folder that cannot be written",
       [&] {
         std::string d = folder("config/pellandor");
         ::chmod(d.c_str(), 0555);
         return std::make_pair(d + "/settings.db", d + "/settings.db");
       },
       AsNobody, false},
      {"a folder that cannot be written, without a store yet",
       [&] {
         std::string d = folder("config/pellandor", false);
         ::chmod(d.c_str(), 0555);
         return std::make_pair(d + "/settings.db", d + "/settings.db");
       },
       AsNobody, false},
      {"a store and a lock file beside it that cannot be written",
       [&] {
         std::string d = folder("config/pellandor");
         std::ofstream(d + "/settings.db.lock") << "";
         ::chmod((d + "/settings.db.lock").c_str(), 0444);
         ::chmod((d + "/settings.db").c_str(), 0444);
         return std::make_pair(d + "/settings.db", d + "/settings.db");
       },
       AsNobody, false},
      {"settings.db a link to another folder's store",
       [&] {
         std::string real = folder("shared") + "/settings.db";
         std::string d = folder("config/pellandor", false);
         fs::create_symlink(real, d + "/settings.db");
         return std::make_pair(real, d + "/settings.db");
       },
       AsThisUser, false},
      {"the config folder a link",
       [&] {
         std::string d = folder("real-config/pellandor");
         fs::create_symlink(root + "/real-config", root + "/config");
         return std::make_pair(d + "/settings.db", root + "/config/pellandor/settings.db");
       },
       AsThisUser, false},
      {"two different stores",
       [&] {
         return std::make_pair(folder("one/pellandor") + "/settings.db", folder("two/pellandor") + "/settings.db");
       },
       AsThisUser, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    auto [first, second] = c.make();
    Copy one(first, c.asUser);
    ASSERT_EQ(one.answer(), 'Y');
    Copy two(second, c.asUser);
    EXPECT_EQ(two.answer(), c.secondRuns ? 'Y' : 'N');
  }
}

TEST_F(SingleInstance, AStoreMadeAnewInThePlaceOfTheLockedOneIsLockedToo) {
  std::string f = folder("config/pellandor") + "/settings.db";
  // The store found damaged at the start is moved aside and a new one made in its place.
  Copy one(f, AsThisUser, [&] {
    fs::rename(f, f + ".damaged-20270102-010000");
    std::ofstream(f) << "new store";
    platform::FollowSingleInstanceLock(f);
  });
  ASSERT_EQ(one.answer(), 'Y');
  Copy two(f, AsThisUser);
  EXPECT_EQ(two.answer(), 'N');
}

TEST_F(SingleInstance, TheLockEndsWithTheCopyThatHeldIt) {
  std::string f = folder("config/pellandor") + "/settings.db";
  {
    Copy one(f, AsThisUser);
    ASSERT_EQ(one.answer(), 'Y');
  }
  Copy again(f, AsThisUser);
  EXPECT_EQ(again.answer(), 'Y');
}

}  // namespace
