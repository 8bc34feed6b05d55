// The help: its page found where the build puts it, every topic the windows open present in
// it, and a missing page told.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "mainwindow/HelpPages.h"

namespace {

// Replaces the step that would open the page and notes "file#topic" instead. The search for the
// page and the message for a missing one remain the real code.
class RecordedPages : public HelpPages {
 public:
  using HelpPages::HelpPages;
  std::vector<std::string> shown;

 protected:
  void display(const std::string& file, const std::string& anchor) override { shown.push_back(file + "#" + anchor); }
};

class Help : public ProgramFixture {};

TEST_F(Help, APageInTheProgramFolderIsShownAtItsTopic) {
  RecordedPages pages(folder);
  std::filesystem::create_directories(folder + "/help");
  // The page need only exist: topic 37 is not in it, yet the request goes through. The contents
  // page is asked for with an empty topic, which leaves a bare "#" in the record.
  std::ofstream(folder + "/help/pellandor.html") << "<html></html>";
  pages.ShowContext(37);
  pages.ShowContents();
  std::string file = folder + "/help/pellandor.html";
  EXPECT_EQ(pages.shown, (std::vector<std::string>{file + "#37", file + "#"}));
  EXPECT_TRUE(ui->boxes.empty());
}

// Both requests bring a box, so the message is not limited to the first time.
TEST_F(Help, AMissingPageIsToldEachTimeHelpIsAskedFor) {
  RecordedPages pages(folder);
  pages.ShowContext(86);
  pages.ShowContents();
  EXPECT_TRUE(pages.shown.empty());
  ASSERT_EQ(ui->boxes.size(), 2u);
  EXPECT_EQ(ui->boxes[0].prompt, HelpPages::MissingText(folder + "/help/pellandor.html"));
  EXPECT_EQ(ui->boxes[0].title, "Pellandor Help");
  EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Exclamation);
}

TEST_F(Help, TheBuiltPageHoldsEveryTopicTheWindowsOpen) {
  RecordedPages pages(PELLANDOR_BIN_DIR);
  pages.ShowContents();
  // A page is displayed only if its file was found, so one entry proves that the build made it.
  // The assertion stops the test before a missing file is read.
  ASSERT_EQ(pages.shown.size(), 1u) << "no help page in the build's program folder";
  std::ifstream in(pages.File());
  std::stringstream page;
  page << in.rdbuf();
  // The sets editor, the options dialog and the properties dialog.
  for (int topic : {36, 37, 86})
    EXPECT_NE(page.str().find("<a name=\"" + std::to_string(topic) + "\">"), std::string::npos) << topic;
}

}  // namespace
