// The eleven rows of the set shown: selecting a row, and the analysts' graph. Each drawing
// starts from empty rows and chooses its view in the options dialog, which stores it as the
// view to start in.
//
// The graph: a row with an average recommendation ("Rec", 1 Strong Buy .. 5 Sell) shows the
// bar of the chosen style with its marker over the scale; a stock without one shows a line
// of text instead. A drawing that fails (a "Rec" that is no number, a picture file that is
// no picture) ends at that row: the rows before it stay drawn, those after it stay empty,
// and the view marks are still set. A picture file that is missing only leaves that picture
// out: the row and the rows after it are drawn all the same.
#include <climits>
#include <cmath>
#include <exception>

#include "mainwindow/Form1.h"
#include "mainwindow/NumberFormat.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Characters.h"
#include "platform/sys/Files.h"
#include "settings/Globals.h"
#include "settings/Options.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"
#include "update/CacheFiles.h"

namespace {

constexpr int Rows = 11;
constexpr ui::Color Blue = ui::RGB(0, 0, 255);
constexpr const char* NoRecommendation = " Insufficient information to display the graphs for this symbol";

// Ends a drawing of the graph at the row being drawn.
struct DrawingEnds {};

using platform::CharCount;

std::string SlotValue(int k, const char* name) {
  return GetRegText(HKEY_CURRENT_USER, SlotKeyPath(CurrentSetKey, k), name);
}

// The name a row goes by: the company's name, or its symbol when the name is shorter than
// two characters.
std::string RowCaption(int k) {
  std::string name = SlotValue(k, "Name");
  return CharCount(name) < 2 ? SlotValue(k, "Symbol") : name;
}

// A picture of the bar style by its bare name. A missing file gives no picture; a file that
// is no picture ends the drawing.
ui::Picture BarStylePicture(const std::string& path, const std::string& name) {
  const std::string file = PictureFile(path, name);
  if (!ui::PictureFileExists(file)) return {};
  ui::Picture p = ui::LoadPicture(file);
  if (p.empty()) throw DrawingEnds{};
  return p;
}

// The marker's left edge in twips; nothing when the value gives no place in a window.
bool MarkerLeftTwips(double left, int& twips) {
  const double t = left * ui::TwipsPerPixel;
  if (!std::isfinite(t) || std::fabs(t) > double(INT_MAX / 2)) return false;
  twips = int(std::lround(t));
  return true;
}

// Each step of a row handler is tolerant: one that fails is skipped.
template <class F>
void Step(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

}  // namespace

void Form1::wireRows() {
  for (auto& [k, row] : img) {
    const int n = k;
    row->Click = [this, n] { img_Click(n); };
    row->MouseDown = [this, n](int b, int s, int x, int y) { img_MouseDown(n, b, s, x, y); };
    row->MouseUp = [this, n](int b, int s, int x, int y) { img_MouseUp(n, b, s, x, y); };
    row->MouseMove = [this, n](int b, int s, int x, int y) { img_MouseMove(n, b, s, x, y); };
  }
  // The marker lies on its row: what is done on it is done on the row (its own measures are
  // twips from the marker's corner).
  for (auto& [k, mark] : PicPoint) {
    const int n = k;
    ui::PictureBox* m = mark;
    auto rowX = [m](int x) { return (m->Left + x) / ui::TwipsPerPixel; };
    auto rowY = [m](int y) { return (m->Top + y) / ui::TwipsPerPixel; };
    mark->Click = [this, n] { ui::Raise(img(n).Click); };
    mark->DblClick = [this, n] { ui::Raise(img(n).DblClick); };
    mark->MouseDown = [this, n, rowX, rowY](int b, int s, int x, int y) { img_MouseDown(n, b, s, rowX(x), rowY(y)); };
    mark->MouseUp = [this, n, rowX, rowY](int b, int s, int x, int y) { img_MouseUp(n, b, s, rowX(x), rowY(y)); };
    mark->MouseMove = [this, n, rowX, rowY](int b, int s, int x, int y) { img_MouseMove(n, b, s, rowX(x), rowY(y)); };
  }
  for (auto& [k, label] : lbl) {
    const int n = k;
    label->MouseMove = [this, n](int b, int s, int x, int y) { lbl_MouseMove(n, b, s, x, y); };
  }
  mnu_StockPop.Click = [this] { mnu_StockPop_Click(); };
}

// ---- row selection ----------------------------------------------------------------------------

void Form1::img_Click(int Index) {
  if (Index < 0 || Index >= Rows) return;
  const int k = Index;
  Step([&] { CurrentStockIndex = k; });
  Step([&] { CurrentSymbol = SlotValue(k, "Symbol"); });
  Step([&] {
    StockCaption = RowCaption(k);
    Text3.Text = CurrentSymbol;
    Text4.Text = SlotValue(k, "Name");
  });
  // The stock's news into the ticker, headed by the stock's name.
  Step([&] {
    const std::string file = cache::NewsFile(Path, CurrentSymbol);
    if (!file.empty() && platform::files::IsRegularFile(file)) {
      const std::string text = ReadLocalText(CurrentSymbol);
      ExtractLink(text);
      NewsTicker1.Text = "... Latest " + StockCaption + " News ...;" + ExtractData(text);
    } else {
      ReadLocalText(CurrentSymbol);  // asks for an update in the ticker
      NewsLinks.Clear();
    }
  });
  Step([&] {
    for (auto& [r, label] : lbl) {
      label->ForeColor = ui::Black;
      label->SetFontBold(false);
    }
    lbl(k).ForeColor = Blue;
    lbl(k).SetFontBold(true);
  });
}

void Form1::img_MouseDown(int Index, int Button, int, int X, int Y) {
  if (Index < 0 || Index >= Rows) return;
  ui::PictureBox& row = img(Index);
  if (Button == ui::RightButton) {
    // At the mouse: the row's pixels in the window's twips.
    PopupMenu(mnu_StockPop, row.AbsLeft() + X * ui::TwipsPerPixel, row.AbsTop() + Y * ui::TwipsPerPixel);
    return;
  }
  row.BorderStyle = 1;
}

void Form1::img_MouseUp(int Index, int, int, int, int) {
  if (Index < 0 || Index >= Rows) return;
  img(Index).BorderStyle = 0;
}

void Form1::img_MouseMove(int Index, int, int, int, int) {
  if (Index < 0 || Index >= Rows) return;
  Step([&] {
    StockCaption = RowCaption(Index);
    Text3.Text = SlotValue(Index, "Symbol");
    Text4.Text = SlotValue(Index, "Name");
  });
  Step([&] { img(Index).ToolTipText = "Click For Latest " + StockCaption + " News"; });
}

void Form1::lbl_MouseMove(int Index, int, int, int, int) {
  if (Index < 0 || Index >= Rows) return;
  Step([&] {
    std::string name = SlotValue(Index, "Name");
    lbl(Index).ToolTipText = CharCount(name) >= 2 ? name : std::string();
  });
}

void Form1::mnu_StockPop_Click() {
  ui::Menu& update = mnuStockPop(3);
  update.Caption = "Update " + CurrentSymbol;
  update.Enabled = !CurrentSymbol.empty();
}

// ---- the analysts' graph ----------------------------------------------------------------------

double Form1::MarkerLeft(double R, double W) { return (R * (W * 2.5 / 100) + (W - W * 6.5 / 100) * (5 - R)) / 4; }

void Form1::LoadFromDisk() {
  ui::RecheckPictures();  // once for all the rows
  try {
    // 1, 2. The rows' width, and empty rows.
    const double W = std::lround(double(img(0).Width) / ui::TwipsPerPixel);
    Clear();

    // 3. The scale.
    for (int i = 0; i <= 4; ++i) {
      Line1(i).Visible = true;
      lblImg0(i).Visible = true;
    }

    // 4. Each row from its slot.
    for (int k = 0; k < Rows; ++k) {
      const std::string symbol = SlotValue(k, "Symbol");
      const std::string rec = SlotValue(k, "Rec");
      Text2.Text = symbol;
      ui::PictureBox& row = img(k);
      ui::PictureBox& marker = PicPoint(k);

      lbl(k).Caption = !symbol.empty() ? symbol + " : " : std::string();
      if (!rec.empty()) {
        row.SetPicture(BarStylePicture(Path, BarPicture));
      } else {
        row.SetPicture(ui::Picture{});
        if (!symbol.empty()) {
          row.CurrentX = 0;
          row.CurrentY = 0;
          row.Print(NoRecommendation);
          ui::DoEvents();
        }
      }

      marker.Visible = false;
      if (!rec.empty()) {
        const auto R = ReadNumber(rec);
        int left = 0;
        if (!R || !MarkerLeftTwips(MarkerLeft(*R, W), left)) throw DrawingEnds{};
        marker.Left = left;
        ui::Picture mark = BarStylePicture(Path, MarkerPicture);
        marker.SetPicture(mark);
        // Without its picture a marker would only hide a piece of the bar.
        marker.Visible = !mark.empty();
      }
    }
  } catch (const DrawingEnds&) {
  } catch (const std::exception&) {
  }

  // 5, 6. The view marks, also after a drawing that failed.
  Step([&] {
    Showmenu(0).Checked = true;
    Showmenu(1).Checked = false;
  });
  Step([] { ui::Instance<Options>().optShow(0).Value = true; });
}
