// The recommendation task of the update run (update task 0): for every stock slot of the
// five sets, in slot order, the stock's report page from the analysts' site gives its
// average recommendation, kept as the slot's "Rec" exactly as it stands on the page. A stock
// of the set shown has its row of the analysts' graph drawn at once, whatever view is shown.
//
// The page goes to Rec.Sh in the data-sheet folder and is read back as text; the value is
// what follows "#0000ee" and one more character after the first "Current Average
// Recommendation", up to the next "<". Rec.Sh is deleted before every slot and when the
// task ends, so no copy outlives the task.
//
// What a failure does:
//   - an HTTP error status (the host did answer) gives that slot up: it keeps its "Rec", its
//     row is not drawn, and the walk goes on with the next slot;
//   - everything else ends the task at once, silently: a network failure, Stop, a page
//     without the text searched for, a "<" right after "#0000ee", a text found beyond the
//     16-bit positions, a Rec.Sh that cannot be written; and, for a stock of the set shown,
//     a value that is no number (it is stored first) or a bar picture file that is no
//     picture. The slots after it keep their "Rec".
// A picture file that is missing only leaves that picture out of the row.
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "mainwindow/Form1.h"
#include "mainwindow/NumberFormat.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Characters.h"
#include "platform/sys/Files.h"
#include "settings/Globals.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"
#include "update/CacheFiles.h"
#include "update/Sites.h"

namespace {

// Ends the task.
struct TaskEnds {};
// Gives the slot up: the walk goes on with the next one.
struct SlotGivenUp {};

constexpr const char* NoRecommendation = " Insufficient information to display the graphs for this symbol";
// Positions in the page text are 16-bit.
constexpr long LastPosition = 32767;

using platform::CharCount;

// The position, counted in characters from 1, of the character that starts at byte i.
long PositionOf(const std::string& s, size_t i) { return CharCount(s.substr(0, i)) + 1; }

// The length in bytes of the character that starts at byte i.
size_t CharLength(const std::string& s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// The average recommendation in the page text.
std::string CutRecommendation(const std::string& text) {
  static const std::string kHeading = "Current Average Recommendation";
  static const std::string kColour = "#0000ee";
  const size_t p1 = text.find(kHeading);
  if (p1 == std::string::npos || PositionOf(text, p1) > LastPosition) throw TaskEnds{};
  const size_t p2 = text.find(kColour, p1);
  // The value's start is computed as a position too.
  if (p2 == std::string::npos || PositionOf(text, p2) + 8 > LastPosition) throw TaskEnds{};
  const size_t p3 = text.find('<', p2);
  if (p3 == std::string::npos || PositionOf(text, p3) > LastPosition) throw TaskEnds{};
  // After the colour and the one character that closes its tag.
  size_t start = p2 + kColour.size();
  if (p3 == start) throw TaskEnds{};  // a length below zero
  start += CharLength(text, start);
  return text.substr(start, p3 - start);
}

std::vector<uint8_t> FetchReport(Form1& w, const std::string& symbol) {
  try {
    return w.Inet1.OpenURL(SiteBase(Site::AnalystsReport) + "/cgi-bin/ShowFreeCompRep?" + UrlEncodeQueryValue(symbol));
  } catch (const platform::InetError& e) {
    if (e.code == platform::kInetHttpStatus) throw SlotGivenUp{};
    throw TaskEnds{};
  }
}

// A picture of the bar style by its bare name: none for a missing file; a file that is no
// picture ends the task.
ui::Picture BarStylePicture(const std::string& path, const std::string& name) {
  const std::string file = PictureFile(path, name);
  if (!ui::PictureFileExists(file)) return {};
  ui::Picture p = ui::LoadPicture(file);
  if (p.empty()) throw TaskEnds{};
  return p;
}

// Row k of the graph for a value just stored. W is the rows' width in pixels.
void DrawRow(Form1& w, int k, const std::string& symbol, const std::string& value, int16_t W) {
  ui::PictureBox& row = w.img(k);
  ui::PictureBox& marker = w.PicPoint(k);
  // Whatever the row showed before goes: a bar or the line of text takes its place.
  row.Cls();
  if (!value.empty()) {
    row.SetPicture(BarStylePicture(w.Path, BarPicture));
    w.lbl(k).Caption = symbol + " : ";
    marker.Visible = false;
    const auto r = ReadNumber(value);
    if (!r) throw TaskEnds{};
    // A place in single precision.
    const float left = float(Form1::MarkerLeft(*r, W));
    const double twips = double(left) * ui::TwipsPerPixel;
    if (!std::isfinite(twips) || std::fabs(twips) > double(INT_MAX / 2)) throw TaskEnds{};
    marker.Left = int(std::lround(twips));
    ui::Picture mark = BarStylePicture(w.Path, MarkerPicture);
    marker.SetPicture(mark);
    marker.Visible = !mark.empty();
  } else {
    row.SetPicture(ui::Picture{});
    row.CurrentX = 0;
    row.CurrentY = 0;
    row.Print(NoRecommendation);
    ui::DoEvents();
    marker.Visible = false;
  }
}

}  // namespace

void Form1::UpdateRec() {
  const std::string page = cache::DataSheetFile(Path, cache::RecommendationPage);
  auto dropPage = [&page] {
    if (platform::files::IsRegularFile(page)) platform::files::Delete(page);
  };
  try {
    // 1, 2. The scale, the rows' width, and a fresh start.
    for (int i = 0; i <= 4; ++i) {
      Line1(i).Visible = true;
      lblImg0(i).Visible = true;
    }
    const long width = std::lround(double(img(0).Width) / ui::TwipsPerPixel);
    const int16_t W = int16_t(std::clamp(width, long(INT16_MIN), long(INT16_MAX)));
    Panel1(6).Caption = "";
    Cancel = 0;

    // 3. Every slot once, in slot order.
    for (int j = 0; j < SlotCount && Cancel != -1; ++j) {
      dropPage();
      const SlotRef slot = SlotOfIndex(j);
      const std::string key = SlotKeyPath(slot.setKey, slot.slot);
      RegText.Text = GetRegText(HKEY_CURRENT_USER, key, "Symbol");
      const std::string symbol = RegText.Text;
      if (symbol.empty()) continue;

      SetCaption(Capt + "    Getting " + symbol + " Recommendations. ");
      if (Cancel == -1) break;
      std::vector<uint8_t> bytes;
      try {
        bytes = FetchReport(*this, symbol);
      } catch (const SlotGivenUp&) {
        continue;
      }
      if (!cache::WriteTemporaryPage(page, bytes)) throw TaskEnds{};
      ui::DoEvents();

      auto lines = platform::files::ReadLines(page);
      if (!lines) throw TaskEnds{};
      std::string text;
      for (const std::string& line : *lines) text += line;

      const std::string value = CutRecommendation(text);
      SetRegValue(HKEY_CURRENT_USER, key, "Rec", value);
      if (slot.setKey == CurrentSetKey) DrawRow(*this, slot.slot, symbol, value, W);
    }
  } catch (const TaskEnds&) {
  } catch (const std::exception&) {
    // anything else a step raises ends the task the same way
  }
  // 4. No copy of a page outlives the task.
  dropPage();
}
