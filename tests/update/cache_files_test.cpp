/*
 * Checks how cache files are named, written and emptied, working on real files in a temporary
 * folder that is made anew for each test. The naming calls give a page name, the path calls turn
 * it into a full path, and that path goes to WriteCachedPage or to the PageWriter. Pages given to
 * the PageWriter are only queued, so a test calls Finish before it reads a file back. Most checks
 * pair the returned result with the bytes then on disk, since a refused or failed write has to
 * leave the former page whole.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <iterator>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/Files.h"
#include "FileSizeLimit.h"
#include "update/CacheFiles.h"

namespace fs = std::filesystem;

class CacheFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char t[] = "/tmp/pellandor-cache-XXXXXX";
    path = mkdtemp(t);
    fs::create_directories(path + "/Cache/DataSheet");
    fs::create_directories(path + "/Cache/News");
  }
  void TearDown() override { fs::remove_all(path); }
  std::string read(const std::string& f) { return platform::files::ReadAll(f).value_or("<none>"); }
  std::string path;
};

TEST_F(CacheFiles, NamesAreSpelledOneWay) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {cache::BalanceSheetPage("IBM"), "ABSIBM.Sh"},   {cache::IncomeStatementPage("IBM"), "AISIBM.Sh"},
      {cache::AnnualReportPage("ABS", "GE"), "ABSGE.Sh"}, {cache::EstimatesPage("IBM"), "EEIBM.Sh"},
      {cache::QuarterlyReportsPage("IBM"), "QRIBM"},  {cache::InsiderTradesPage("IBM"), "ITIBM"},
      {cache::OptionChainPage("IBM"), "OpIBM"},       {cache::BigMoversPage("52-WPH"), "Br52-WPH"},
      {cache::NewsFileName("IBM"), "IBM.txt"},
      {cache::DataSheetFile(path, "UpDown.Sh"), path + "/Cache/DataSheet/UpDown.Sh"},
      {cache::NewsFile(path, "IBM"), path + "/Cache/News/IBM.txt"},
      {cache::ProgramFolderFile(path, "quote.htm"), path + "/quote.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(CacheFiles, SymbolsThatCannotBeAFileNameGiveNoPath) {
  // The explicit length 3 keeps the NUL inside the string; without it the symbol would end there
  // and be plain "A", which is acceptable. A symbol such as ".hidden" has to be refused for
  // itself, because behind the prefix "IT" it would look like an ordinary name.
  for (const std::string& bad : std::vector<std::string>{"../X", "A/B", "..", ".", ".hidden", std::string("A\0B", 3), "A\nB", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(cache::DataSheetFile(path, cache::InsiderTradesPage(bad)), "");
    EXPECT_EQ(cache::NewsFile(path, bad), "");
    // 2000 bytes is well over the smallest size, so the refusal can only come from the path and
    // not from TooShort.
    EXPECT_EQ(cache::WriteCachedPage(cache::DataSheetFile(path, cache::OptionChainPage(bad)),
                                     std::vector<uint8_t>(2000, 'x')),
              cache::PageWrite::WriteFailed);
  }
  // Odd but harmless symbols are fine.
  EXPECT_EQ(cache::DataSheetFile(path, cache::InsiderTradesPage("BRK.B")), path + "/Cache/DataSheet/ITBRK.B");
}

TEST_F(CacheFiles, TheThousandByteRule) {
  std::string f = cache::DataSheetFile(path, "ITIBM");
  // In this order: each page arrives over the one before it.
  struct Case {
    // 999 and 1000 stand on either side of the limit. The rows depend on each other: the 0 and 999
    // byte pages after the kept one must leave its 1000 bytes, and the 5000 byte page then
    // replaces them.
    size_t bytes;
    cache::PageWrite result;
    std::string holds;  // the file afterwards
  } cases[] = {{999, cache::PageWrite::TooShort, "<none>"},
               {1000, cache::PageWrite::Kept, std::string(1000, 'a')},
               {0, cache::PageWrite::TooShort, std::string(1000, 'a')},
               {999, cache::PageWrite::TooShort, std::string(1000, 'a')},
               {5000, cache::PageWrite::Kept, std::string(5000, 'a')}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(cache::WriteCachedPage(f, std::vector<uint8_t>(c.bytes, 'a')), c.result);
    EXPECT_EQ(read(f), c.holds);
  }
}

TEST_F(CacheFiles, AShortDownloadKeepsYesterdaysPage) {
  std::string f = cache::DataSheetFile(path, "OpIBM");
  ASSERT_EQ(cache::WriteCachedPage(f, std::vector<uint8_t>(3000, 'a')), cache::PageWrite::Kept);
  EXPECT_EQ(cache::WriteCachedPage(f, std::vector<uint8_t>(400, 'b')), cache::PageWrite::TooShort);
  EXPECT_EQ(read(f), std::string(3000, 'a'));
  // Counts every entry in the folder, so a temporary file left beside the page would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(path + "/Cache/DataSheet"), fs::directory_iterator()), 1);
}

TEST_F(CacheFiles, AShorterPageLeavesNothingOfTheFormerOne) {
  std::string f = cache::DataSheetFile(path, "OpIBM");
  ASSERT_EQ(cache::WriteCachedPage(f, std::vector<uint8_t>(3000, 'a')), cache::PageWrite::Kept);
  // Written over the old bytes without cutting the file, 1200 new bytes would be followed by 1800
  // old ones.
  ASSERT_EQ(cache::WriteCachedPage(f, std::vector<uint8_t>(1200, 'b')), cache::PageWrite::Kept);
  EXPECT_EQ(read(f), std::string(1200, 'b'));
}

TEST_F(CacheFiles, AFailedWriteKeepsYesterdaysPage) {
  std::string f = cache::DataSheetFile(path, "OpIBM");
  ASSERT_EQ(cache::WriteCachedPage(f, std::vector<uint8_t>(3000, 'a')), cache::PageWrite::Kept);
  // Declared outside the block so that the result is checked once the limit object is gone.
  cache::PageWrite r;
  {
    FileSizeLimit full(1500);  // no file may grow past 1500 bytes
    ASSERT_TRUE(full.set());
    // 2000 bytes pass the smallest size but not the 1500 limit, so this write starts properly and
    // fails on the way.
    r = cache::WriteCachedPage(f, std::vector<uint8_t>(2000, 'b'));
  }
  EXPECT_EQ(r, cache::PageWrite::WriteFailed);
  EXPECT_EQ(read(f), std::string(3000, 'a'));
  EXPECT_EQ(std::distance(fs::directory_iterator(path + "/Cache/DataSheet"), fs::directory_iterator()), 1);
}

TEST_F(CacheFiles, TheWriterKeepsPagesInOrderAndNoneAfterAFailedOne) {
  cache::PageWriter& writer = cache::PageWriter::Shared();
  std::string a = cache::DataSheetFile(path, "OpAA"), b = cache::DataSheetFile(path, "OpBB");
  // Handed over one after the other: the last page of a file is the one kept.
  ASSERT_TRUE(writer.Queue(a, std::vector<uint8_t>(1500, 'a')));
  ASSERT_TRUE(writer.Queue(a, std::vector<uint8_t>(1600, 'b')));
  // A page that is too short is still accepted by Queue and does not make Finish answer false; it
  // just leaves no file.
  ASSERT_TRUE(writer.Queue(b, std::vector<uint8_t>(10, 'x')));  // too short: not written
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(read(a), std::string(1600, 'b'));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_FALSE(writer.Queue("", std::vector<uint8_t>(1500, 'a')));  // no file takes it
  // A page whose folder is gone fails; the pages after it are not written.
  std::string lost = path + "/Gone/OpCC";
  ASSERT_TRUE(writer.Queue(lost, std::vector<uint8_t>(1500, 'c')));
  // Queue accepts this page although the one before it cannot be written. The failure shows only
  // in Finish, and file a keeps its 1600 bytes.
  ASSERT_TRUE(writer.Queue(a, std::vector<uint8_t>(1700, 'd')));
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(read(a), std::string(1600, 'b'));
  // The next pages start afresh.
  ASSERT_TRUE(writer.Queue(b, std::vector<uint8_t>(1500, 'e')));
  // Finish answers for the pages since the last Finish, so the earlier failure no longer counts.
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(read(b), std::string(1500, 'e'));
}

// Every kind of operation, handed over many at a time: each file ends as the last operation
// on it leaves it, and nothing after a failed write is done.
TEST_F(CacheFiles, TheWriterDoesMixedOperationsInTheOrderHandedOver) {
  cache::PageWriter& writer = cache::PageWriter::Shared();
  const std::string f = path + "/quote.htm";
  using Step = std::function<bool(cache::PageWriter&)>;
  auto write = [&](std::string file, std::string bytes) {
    // Captures by copy, because the step runs after the parameters of the outer lambda are gone.
    return Step([=](cache::PageWriter& w) { return w.QueueFile(file, bytes, 3); });
  };
  auto lines = [&](std::vector<std::string> texts) {
    return Step([=](cache::PageWriter& w) { return w.QueueQuotedLines(f, texts, 3); });
  };
  auto remove = [&](std::string file) { return Step([=](cache::PageWriter& w) { return w.QueueDelete(file, 3); }); };
  const std::string lost = path + "/Gone/x.htm";
  struct Case {
    std::string name;
    std::vector<Step> steps;
    bool finished;     // Finish's answer
    std::string file;  // f afterwards ("<none>": no file)
  };
  const std::vector<Case> cases = {
      {"a short page is written whole: temporary pages know no smallest size", {write(f, "ab")}, true, "ab"},
      {"written, then deleted", {write(f, "ab"), remove(f)}, true, "<none>"},
      {"deleted, then written", {remove(f), write(f, "cd")}, true, "cd"},
      {"written twice, then deleted, then written", {write(f, "1"), write(f, "2"), remove(f), write(f, "3")}, true, "3"},
      {"quoted lines, then none: no lines leave no file", {lines({"a", "b"}), lines({})}, true, "<none>"},
      {"quoted lines replace a page", {write(f, "x"), lines({"a"})}, true, "\"a\"\r\n"},
      {"a failed write: neither the delete nor the write after it is done",
       {write(f, "kept"), write(lost, "x"), remove(f), write(f, "new")}, false, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the file. Removing it here cannot cross a queued operation, since
    // the previous case ended with Finish.
    fs::remove(f);
    for (const Step& step : c.steps) ASSERT_TRUE(step(writer));
    EXPECT_EQ(writer.Finish(), c.finished);
    EXPECT_EQ(read(f), c.file);
  }
  // Deleting a file that is not there, or a folder, fails nothing and leaves the folder.
  fs::create_directories(path + "/folder");
  ASSERT_TRUE(writer.QueueDelete(path + "/none", 3));
  ASSERT_TRUE(writer.QueueDelete(path + "/folder", 3));
  EXPECT_TRUE(writer.Finish());
  EXPECT_TRUE(fs::is_directory(path + "/folder"));
  // No path takes no operation.
  EXPECT_FALSE(writer.QueueFile("", "x", 3));
  EXPECT_FALSE(writer.QueueQuotedLines("", {"x"}, 3));
  EXPECT_FALSE(writer.QueueDelete("", 3));
  // Operations refused for want of a path are not remembered as failures.
  EXPECT_TRUE(writer.Finish());
}

TEST_F(CacheFiles, EmptyCacheRemovesOnlyTheDataSheetFiles) {
  for (const char* n : {"ABSIBM.Sh", "Current.Sh", "CurrentBackup.Sh", "Rec.Sh", ".x"})
    std::ofstream(path + "/Cache/DataSheet/" + n) << "x";
  fs::create_directories(path + "/Cache/DataSheet/sub");
  std::ofstream(path + "/Cache/DataSheet/sub/keep") << "x";
  std::ofstream(path + "/Cache/News/IBM.txt") << "x";
  std::ofstream(path + "/quote.htm") << "x";
  // The link points to a regular file, so a check that follows links would take it for one and
  // count 6.
  fs::create_symlink(path + "/quote.htm", path + "/Cache/DataSheet/link");
  // The five are the files written by the loop, the hidden ".x" among them; the subfolder and the
  // link are not counted.
  EXPECT_EQ(cache::EmptyDataSheetCache(path), 5);
  EXPECT_TRUE(fs::exists(path + "/Cache/DataSheet/sub/keep"));
  // Looks at the link itself, where exists would follow it to quote.htm.
  EXPECT_TRUE(fs::is_symlink(path + "/Cache/DataSheet/link"));
  EXPECT_TRUE(fs::exists(path + "/Cache/News/IBM.txt"));
  EXPECT_TRUE(fs::exists(path + "/quote.htm"));
  EXPECT_EQ(cache::EmptyDataSheetCache(path), 0);  // an empty folder is no error

  // Only the program's own folder: not one that a link puts elsewhere, nor a relative path.
  fs::create_directories(path + "/elsewhere");
  std::ofstream(path + "/elsewhere/precious") << "x";
  fs::remove_all(path + "/Cache/DataSheet");
  fs::create_directory_symlink(path + "/elsewhere", path + "/Cache/DataSheet");
  EXPECT_EQ(cache::EmptyDataSheetCache(path), 0);
  EXPECT_TRUE(fs::exists(path + "/elsewhere/precious"));
  // Removes just the link, not the folder it points to, so a real folder can take its place.
  fs::remove(path + "/Cache/DataSheet");
  fs::create_directories(path + "/Cache/DataSheet");
  std::ofstream(path + "/Cache/DataSheet/OpIBM") << "x";
  // The relative path names the same existing folder, which now holds a file, so 0 comes from the
  // form of the path and not from an empty or absent folder.
  EXPECT_EQ(cache::EmptyDataSheetCache(fs::relative(path).string()), 0);
  EXPECT_TRUE(fs::exists(path + "/Cache/DataSheet/OpIBM"));
}
