// The news ticker: the cached news of the stock last clicked, scrolling across the top of the
// main window, and the click on a news item that opens its full story in the browser.
//
// A stock's news file holds one item a line, in double quotes; inside an item the story's
// address stands between two "#" after the headline. The ticker shows the items without
// their addresses; NewsLinks keeps the addresses with the item each stands in, so ticker item
// k + 1 (item 1 names the stock) opens the story of news item k.
#include "mainwindow/Form1.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Files.h"
#include "platform/sys/PointerPictures.h"
#include "platform/sys/Shell.h"
#include "update/CacheFiles.h"

namespace {

// The length in bytes of the UTF-8 character that starts at s[i].
size_t CharLength(const std::string& s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// The start of the last UTF-8 character of a non-empty text.
size_t LastCharStart(const std::string& s) {
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace

void Form1::wireNews() {
  // The strip as designed: dark grey, red while an item is pressed, blue under the mouse,
  // a pause at each item, and the link pointer.
  NewsTicker1.BackColor = ui::RGB(64, 64, 64);
  NewsTicker1.ClickColor = ui::RGB(255, 0, 0);
  NewsTicker1.HighlightColor = ui::RGB(0, 0, 255);
  NewsTicker1.PauseDelay = 1700;
  NewsTicker1.ScrollDelay = 10;
  NewsTicker1.FontProp = ui::Font{"MS Sans Serif", 8, false, false, false};
  NewsTicker1.Pointer = ui::MousePointer::Custom;
  NewsTicker1.MouseIcon = ui::LoadPicture(PictureFile(ProgramFolder(), platform::kLinkPointer.file));
  NewsTicker1.ItemClick = [this](int item) {
    NewsTicker1_ItemClick(item >= -32768 && item <= 32767 ? int16_t(item) : int16_t(0));
  };
}

std::string Form1::ReadLocalText(const std::string& Symbol) {
  // A symbol that cannot be a file name has no news file.
  const std::string file = cache::NewsFile(Path, Symbol);
  if (file.empty() || !platform::files::IsRegularFile(file)) {
    NewsTicker1.Text = "Please Update For Latest News";
    return {};
  }
  auto lines = platform::files::ReadLines(file);
  if (!lines) return {};
  std::string text;
  for (const std::string& line : *lines) {
    // Each line stands in its quotes: drop the first and the last character. A line too
    // short to hold them spoils the whole text.
    if (line.empty()) return {};
    size_t first = CharLength(line, 0);
    size_t last = LastCharStart(line);
    if (last < first) return {};
    text.append(line, first, last - first);
  }
  return text;
}

void Form1::ExtractLink(const std::string& Str) {
  NewsLinks.Clear();
  bool inLink = false;
  int newsItem = 1;  // the item the walk is in; a ";" outside an address ends it
  std::string address;
  for (char c : Str) {
    if (!inLink) {
      if (c == '#') {
        inLink = true;
        address.clear();
      } else if (c == ';') {
        ++newsItem;
      }
    } else if (c == '#') {
      inLink = false;
      NewsLinks.Add(address, newsItem);
    } else {
      address += c;
    }
  }
  // An address whose "#" is never closed is no address.
}

std::string Form1::ExtractData(const std::string& Str) {
  std::string data;
  bool inLink = false;
  for (char c : Str) {
    if (c == '#') inLink = !inLink;
    else if (!inLink) data += c;
  }
  return data;
}

void Form1::NewsTicker1_ItemClick(int16_t Item) {
  // Before the first row click there is no list of stories: nothing to say.
  if (!NewsLinks.Exists()) {
    ui::SetScreenPointer(ui::MousePointer::Default);
    return;
  }
  // Item 1 names the stock; item k + 1 is news item k, which opens its own story. (Taking
  // the addresses by their order alone would open the next item's story for every item
  // after one without a link.)
  const std::string* address = NewsLinks.ForNewsItem(int(Item) - 1);
  if (!address) {
    Panel1(6).Caption = "Click on news subjects to review the full story.";
    return;
  }
  // The address comes from a downloaded page: only an absolute web address is opened.
  if (!platform::IsWebAddress(*address)) {
    Panel1(6).Caption = "Wrong web address, Try updating ugain and click for full story..";
    return;
  }
  ui::SetScreenPointer(ui::MousePointer::Hourglass);
  platform::OpenWebAddress(*address);
  ui::DoEvents();
  ui::SetScreenPointer(ui::MousePointer::Default);
}
