/*
 * Loads the main window with prepared settings and files and checks what loading leaves behind:
 * registry keys, cache folders, the symbol list, the view and bar style, and leftover files
 * removed. The first ui::Instance<Form1>() call does the loading, so a test stores its values and
 * files before it and reads the window and the program's global values after it. A test that loads
 * more than once must close the forms and reset those values in between. The last two tests work
 * on a window already loaded and call its event handlers directly.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ProgramFixture.h"
#include "mainwindow/Form1.h"
#include "settings/Options.h"

namespace fs = std::filesystem;

namespace {
// The paths are relative to the program's folder. Tests both look for these names and create them
// beforehand, so they must match the folders the program makes letter by letter.
const char* kFolders[] = {"Cache",
                          "Cache/Chart",
                          "Cache/News",
                          "Cache/DataSheet",
                          "Cache/Reports",
                          "Cache/Reports/Annual Balance Shit",
                          "Cache/Reports/Annual Income statement",
                          "Cache/Reports/Options",
                          "Cache/Reports/Insiders Traders",
                          "Cache/Reports/Quarterly Reports"};
}

class MainWindowLoad : public ProgramFixture {};

TEST_F(MainWindowLoad, FirstStartMakesKeysFoldersAndDefaults) {
  Form1& w = ui::Instance<Form1>();
  auto* s = store.get();
  EXPECT_TRUE(s->keyExists(ProductKey));
  EXPECT_TRUE(s->keyExists(SetKeyPath("Set1")));
  EXPECT_TRUE(s->keyExists(SetsKey()));
  // Only the first set gets a key at the start; the other four show their default names without
  // one.
  EXPECT_FALSE(s->keyExists(SetKeyPath("Set2")));
  EXPECT_EQ(product("Path"), folder);
  EXPECT_EQ(w.Path, folder);
  EXPECT_EQ(w.Capt, "Pellandor 3.3");
  EXPECT_EQ(w.Cancel, 0);
  EXPECT_EQ(CurrentSetKey, "Set1");
  EXPECT_TRUE(AllSymbols.empty());
  EXPECT_EQ(ViewMode, "Pic");
  EXPECT_EQ(BarPicture, "NeonBlue");
  EXPECT_EQ(MarkerPicture, "NeonBlueB");
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(w.Panel1(n).Caption.get(), "Set" + std::to_string(n));
    // The panels count sets from 1 and the menu from 0: set 3 is Panel1(3) and SSet(2).
    EXPECT_EQ(w.SSet(n - 1).Caption, "Set" + std::to_string(n));
  }
  for (const char* f : kFolders) EXPECT_TRUE(fs::is_directory(fs::path(folder) / f)) << f;
  // Nothing drawn, nothing marked.
  for (int k = 0; k <= 10; ++k) {
    EXPECT_TRUE(w.img(k).displayList().empty());
    EXPECT_EQ(w.lbl(k).Caption.get(), "");
  }
  for (int n = 0; n <= 7; ++n) EXPECT_EQ(w.Panel1(n).BackColor.get(), ui::Black);
  EXPECT_EQ(w.NewsTicker1.Text.get(), "");
  EXPECT_TRUE(ui->boxes.empty());
}

// Sets are read in order, and the slots 0 to 10 within each. Set 1 gives IBM, F, GE and MSFT, the
// empty symbol in set 2 adds nothing, set 4 gives IBM again and set 5 ZZ: six entries.
TEST_F(MainWindowLoad, AllSymbolsKeepsSetOrderDuplicatesAndSkipsEmptyOnes) {
  putSlot(1, 0, "Symbol", "IBM");
  putSlot(1, 1, "Symbol", "F");   // one character: listed
  putSlot(1, 2, "Symbol", "GE");  // two characters: listed
  putSlot(1, 10, "Symbol", "MSFT");
  putSlot(2, 0, "Symbol", "");
  putSlot(4, 3, "Symbol", "IBM");  // the same symbol in set 4 is listed again
  putSlot(5, 10, "Symbol", "ZZ");
  ui::Instance<Form1>();
  EXPECT_EQ(AllSymbols, (std::vector<std::string>{"IBM", "F", "GE", "MSFT", "IBM", "ZZ"}));
}

TEST_F(MainWindowLoad, ViewAndBarStyleFromStoredValues) {
  struct Case {
    std::optional<std::string> sw, bar;
    // Only a "1", blanks around it allowed, selects Details. A bar number that is out of range,
    // not numeric or missing falls back to the pair of number 0. The marker is listed apart
    // because it need not be the bar's name with a "B": number 9 pairs PlasticGreen with
    // PlasticBlueB.
    std::string view, barPicture, marker;
  } cases[] = {
      {"1", "9", "Details", "PlasticGreen", "PlasticBlueB"},
      {"0", "0", "Pic", "NeonBlue", "NeonBlueB"},
      {"2", "11", "Pic", "NeonBlue", "NeonBlueB"},
      {"", "-1", "Pic", "NeonBlue", "NeonBlueB"},
      {std::nullopt, "abc", "Pic", "NeonBlue", "NeonBlueB"},
      {"x1", std::nullopt, "Pic", "NeonBlue", "NeonBlueB"},
      {" 1 ", "3", "Details", "GoldMetal", "GoldMetalB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sw.value_or("<missing>") + " / " + c.bar.value_or("<missing>"));
    ResetProgramValues();
    // Without this ui::Instance would return the window of the pass before and load nothing. It
    // comes before the store is replaced, so no open form is left working with the old one.
    ui::forms::closeAll();
    store = platform::SettingsStore::memory();
    UseSettingsStore(store.get());
    // A missing value is left unwritten, which is a different case from a stored empty string.
    if (c.sw) putProduct("Switch", *c.sw);
    if (c.bar) putProduct("PicBar", *c.bar);
    ui::Instance<Form1>();
    EXPECT_EQ(ViewMode, c.view);
    EXPECT_EQ(BarPicture, c.barPicture);
    EXPECT_EQ(MarkerPicture, c.marker);
  }
}

TEST_F(MainWindowLoad, CacheFoldersLeaveWhatExistsAndSkipAFileInTheWay) {
  // A file named Cache: no folder in its place, the nine below it fail quietly.
  { std::ofstream(fs::path(folder) / "Cache") << "not a folder"; }
  ui::Instance<Form1>();
  EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "Cache"));
  // Folders that cannot be made must not bring up a message box at the start.
  EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(MainWindowLoad, OnlyTheMissingFolderIsMade) {
  for (const char* f : kFolders) fs::create_directories(fs::path(folder) / f);
  { std::ofstream(fs::path(folder) / "Cache/DataSheet/ABSIBM.Sh") << "kept"; }
  // fs::remove deletes only an empty folder, which Options still is here.
  fs::remove(fs::path(folder) / "Cache/Reports/Options");
  ui::Instance<Form1>();
  EXPECT_TRUE(fs::is_directory(fs::path(folder) / "Cache/Reports/Options"));
  EXPECT_TRUE(fs::exists(fs::path(folder) / "Cache/DataSheet/ABSIBM.Sh"));
}

TEST_F(MainWindowLoad, TemporaryFilesOfKilledWritesGoAtTheNextStart) {
  pid_t gone = ::fork();  // a process that has ended
  // _exit ends the child at once, without the exit handlers and buffered output it inherited from
  // the test program.
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  // Until it is waited for, an ended child still holds its process id and would pass for a running
  // writer.
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = ".part" + std::to_string(gone);
  // The parent of the test process serves as a writer that is still running.
  const std::string running = ".part" + std::to_string(::getppid());
  for (const char* f : kFolders) fs::create_directories(fs::path(folder) / f);
  fs::create_directories(fs::path(folder) / "Other");
  const fs::path root(folder);
  // One file in the program's folder, one in a cache folder and one a level deeper, so the
  // cleaning has to reach all three depths.
  const std::vector<fs::path> go = {root / ("quote.htm" + dead), root / ("Cache/DataSheet/ABSIBM.Sh" + dead),
                                    root / ("Cache/Reports/Options/IBM.htm" + dead)};
  const std::vector<fs::path> stay = {
      root / ("Current.Sh" + running),         // its writer still runs
      root / "Cache/News/IBM.txt.part",        // no process named
      root / "Cache/News/IBM.txt.part0123",    // not a process id as written
      root / "Cache/News/IBM.partial",         // another name
      root / ("Other/x.htm" + dead),           // a folder the program does not write
  };
  for (const auto& f : go) std::ofstream(f) << "half";
  for (const auto& f : stay) std::ofstream(f) << "kept";
  // Neither a folder nor a link is a file left by a write.
  const fs::path folderNamedSo = root / ("Cache/Chart/folder" + dead), link = root / ("Cache/Chart/link" + dead);
  fs::create_directory(folderNamedSo);
  // The link points to a file that stays, and is_symlink below looks at the link itself, not at
  // its target.
  fs::create_symlink(stay.back(), link);

  ui::Instance<Form1>();
  for (const auto& f : go) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : stay) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::is_directory(folderNamedSo));
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(MainWindowLoad, MouseOverBackgroundRestoresLitButtonsAndHidesTheFrame) {
  Form1& w = ui::Instance<Form1>();
  fs::copy_file(fs::path(PELLANDOR_BIN_DIR) / "B1.kep", fs::path(folder) / "B1.kep");
  fs::copy_file(fs::path(PELLANDOR_BIN_DIR) / "B3.kep", fs::path(folder) / "B3.kep");
  fs::copy_file(fs::path(PELLANDOR_BIN_DIR) / "B4.kep", fs::path(folder) / "B4.kep");
  auto lit = ui::LoadPicture(folder + "/B3.kep");
  auto running = ui::LoadPicture(folder + "/B4.kep");
  // Were the picture empty, the path comparisons below would prove nothing.
  ASSERT_FALSE(lit.empty());
  for (int i = 0; i <= 6; ++i) w.Picture1(i).SetPicture(lit);
  // During a run the update button keeps its running picture.
  w.lblDesc(0).Caption = "Stop";
  w.Picture1(0).SetPicture(running);
  w.ButtonLit = true;
  w.Rect.Visible = true;
  w.OnMouseMove(0, 0, 100, 100);
  EXPECT_FALSE(w.ButtonLit);
  EXPECT_FALSE(w.Rect.Visible);
  EXPECT_EQ(w.Picture1(0).PictureProp->path, running.path);
  // Button 0 is left out, as its caption "Stop" marks a run; the other six go back to the plain
  // picture.
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(w.Picture1(i).PictureProp->path, folder + "/B1.kep") << i;
  // Not lit: the pictures are not touched.
  w.Picture1(3).SetPicture(lit);
  // ButtonLit was cleared by the first move, so this one must leave button 3 with the lit picture
  // it was just given.
  w.OnMouseMove(0, 0, 1, 1);
  EXPECT_EQ(w.Picture1(3).PictureProp->path, lit.path);
}

TEST_F(MainWindowLoad, ClickHidesFrameAndUnloadClosesHelp) {
  Form1& w = ui::Instance<Form1>();
  w.Rect.Visible = true;
  w.OnClick();
  EXPECT_FALSE(w.Rect.Visible);
  w.Unload();
  // Counts the calls, so closing help twice would fail as well.
  EXPECT_EQ(help.quits, 1);
}
