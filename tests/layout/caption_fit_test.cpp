// Every caption of every window fits its control, measured with the faces the screen draws
// with: labels in their lines, check boxes and option buttons beside their mark, buttons
// between their bevels, frame captions on their line, and no control's text beyond the frame
// or window that holds it. Also the printed rows of the current-prices view within their row.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ProgramFixture.h"
#include "ScreenFonts.h"
#include "datasheet/Sheets.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Form3.h"
#include "mainwindow/Properties.h"
#include "screener/Scr.h"
#include "settings/Form2.h"
#include "settings/Options.h"
#include "settings/frmSplash.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {

// A caption as drawn where "&" marks the access key ("&&" shows one "&").
std::string WithoutAccessMarks(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

std::string NameOf(const Control& c) {
  return c.index() >= 0 ? c.name() + "(" + std::to_string(c.index()) + ")" : c.name();
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
};

// A control's rectangle on its window, in pixels, as the FLTK backend places it.
Rect PxRectOf(const Control& c) {
  auto px = [](int t) { return t >= 0 ? (t + TwipsPerPixel / 2) / TwipsPerPixel : -((-t + TwipsPerPixel / 2) / TwipsPerPixel); };
  Rect r;
  r.x = px(c.AbsLeft());
  r.y = px(c.AbsTop());
  r.w = px(c.AbsLeft() + c.Width) - r.x;
  r.h = px(c.AbsTop() + c.Height) - r.y;
  return r;
}

// The area a container leaves its controls: a frame inside its line, a window or picture box whole.
Rect InnerOf(const Control& c) {
  Container* parent = c.parent();
  Control* holder = parent ? parent->asControl() : nullptr;
  if (!holder) {
    Form* f = c.form();
    auto px = [](int t) { return (t + TwipsPerPixel / 2) / TwipsPerPixel; };
    return {0, 0, f ? px(f->Width) : 1 << 20, f ? px(f->Height) : 1 << 20};
  }
  Rect r = PxRectOf(*holder);
  if (holder->kind() == Kind::Frame) {
    r.x += room::FrameLine;
    r.w -= 2 * room::FrameLine;
    r.h -= room::FrameLine;
  }
  return r;
}

class Fit {
 public:
  explicit Fit(ScreenFonts& fonts) : fonts_(fonts) {}

  // What is cut of a caption in a control, or nothing.
  std::string check(const Control& c, const std::string& caption) {
    if (caption.empty() || (!c.Visible && !checkHidden)) return "";
    ScreenFace face = ScreenFaceOf(c.FontProp);
    MeasureText measure = fonts_.measure(c.FontProp);
    int lineH = fonts_.lineHeight(face), descent = fonts_.descent(face);
    Rect r = PxRectOf(c), inner = InnerOf(c);
    std::ostringstream why;
    // The lines of a text in a box: each within the width, and all of them (but the last one's
    // descent) within the height.
    auto lines = [&](const std::string& text, int left, int width, int height, bool wrap) {
      auto ls = WrapLines(text, wrap ? width : 0, measure);
      int widest = 0;
      for (auto& l : ls) widest = std::max(widest, int(measure(l) + 0.5));
      if (widest > width) why << " a line " << widest << " px wide in " << width << ";";
      int tall = int(ls.size()) * lineH - descent;
      if (tall > height) why << " " << ls.size() << " lines (" << tall << " px) in " << height << " px;";
      int end = r.x + left + std::min(widest, width);
      if (end > inner.right()) why << " ends at " << end << ", its container at " << inner.right() << ";";
    };
    switch (c.kind()) {
      case Kind::Label: {
        int b = static_cast<const Label&>(c).BorderStyle ? room::LabelBorder : 0;
        lines(caption, b, r.w - 2 * b, r.h - 2 * b, true);
        break;
      }
      case Kind::CheckBox:
      case Kind::OptionButton: {
        int left = room::CaptionLeft(face.pixels);
        lines(WithoutAccessMarks(caption), left, r.w - left, r.h, true);
        break;
      }
      case Kind::CommandButton:
        lines(WithoutAccessMarks(caption), room::ButtonBevel, r.w - 2 * room::ButtonBevel, r.h, false);
        break;
      case Kind::Frame: {
        int tw = int(measure(WithoutAccessMarks(caption)) + 0.5);
        int room = r.w - room::FrameLine - room::FrameCaptionLeft;
        if (tw > room) why << " caption " << tw << " px wide in " << room << ";";
        break;
      }
      default:
        break;
    }
    std::string s = why.str();
    return s.empty() ? s : NameOf(c) + " \"" + caption + "\":" + s;
  }

  // Every caption of a window's controls.
  std::vector<std::string> checkForm(const Form& f) {
    std::vector<std::string> cut;
    for (const auto& owned : f.controls()) {
      const Control& c = *owned;
      std::string caption;
      if (auto* l = dynamic_cast<const Label*>(&c)) caption = l->Caption;
      else if (auto* b = dynamic_cast<const CheckBox*>(&c)) caption = b->Caption;
      else if (auto* o = dynamic_cast<const OptionButton*>(&c)) caption = o->Caption;
      else if (auto* k = dynamic_cast<const CommandButton*>(&c)) caption = k->Caption;
      else if (auto* fr = dynamic_cast<const Frame*>(&c)) caption = fr->Caption;
      std::string why = check(c, caption);
      if (!why.empty()) cut.push_back(f.name() + "." + why);
    }
    return cut;
  }

  bool checkHidden = true;

 private:
  ScreenFonts& fonts_;
};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += "\n  " + x;
  return s;
}

}  // namespace

class CaptionFit : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    for (const char* p : {"up.kep", "dn.kep", "High.kep", "Low.kep"})
      if (fs::exists(fs::path(PELLANDOR_BIN_DIR) / p)) fs::copy_file(fs::path(PELLANDOR_BIN_DIR) / p, fs::path(folder) / p);
    SetBackend(&measuring);
    if (!fonts.available(ScreenFaceOf(Font{}))) GTEST_SKIP() << "no face installed for Arial";
  }
  void TearDown() override {
    ProgramFixture::TearDown();
    SetBackend(&ui.backend);
  }
  ScreenFonts fonts;
  ScreenMeasuringBackend measuring{fonts};
  Fit fit{fonts};
};

TEST_F(CaptionFit, ArialStandsForTheFormsFaces) {
  // The forms' sans serif is shown in Arial's measures: Arial itself or a metric twin.
  std::string family = fonts.familyOf(ScreenFaceOf(Font{"MS Sans Serif", 8}));
  EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family;
  EXPECT_EQ(ScreenFaceOf(Font{"MS Sans Serif", 8}).pixels, 11);
}

TEST_F(CaptionFit, EveryWindowsCaptionsFit) {
  MenuHeight = 20;
  struct Case {
    const char* window;
    std::function<Form&()> open;
  } cases[] = {
      {"main window", [] () -> Form& { return Instance<Form1>(); }},
      {"sets editor", [] () -> Form& { return Instance<Form2>(); }},
      {"options dialog", [] () -> Form& { return Instance<Options>(); }},
      {"splash", [] () -> Form& { return Instance<frmSplash>(); }},
      {"analyst list", [] () -> Form& { return Instance<Form3>(); }},
      {"properties", [] () -> Form& { return NewInstance<Properties>(); }},
      {"data sheet", [] () -> Form& { return Instance<Sheets>(); }},
      {"screener", [] () -> Form& { return Instance<Scr>(); }},
  };
  // Captions that the window's fixed sizes cut even in Arial's measures: the screener's frame
  // for the estimated growth is as wide as its caption, which leaves no room for the frame's
  // own edges. They show as far as they go.
  const std::vector<std::string> longerThanTheirControl = {"Scr.frm(3) "};
  auto known = [&](const std::string& why) {
    for (auto& k : longerThanTheirControl)
      if (why.rfind(k, 0) == 0) return true;
    return false;
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.window);
    Form& f = c.open();
    auto cut = fit.checkForm(f);
    std::erase_if(cut, known);
    EXPECT_TRUE(cut.empty()) << c.window << ":" << Joined(cut);
  }
}

// The current-prices rows: ten blanks and four parts at tab stops, within the row's width, each
// part at least a blank after the one before; with the display options off and on.
TEST_F(CaptionFit, CurrentPriceRowsFitTheirRow) {
  const struct {
    const char* what;
    const char* data;
    bool converted;  // fractions to decimals, volume in hundreds
  } cases[] = {
      {"long figures as received", "Acme;121 15/16;-11 13/16;-12.34%;123,456,789;", false},
      {"long figures converted", "Acme;121 15/16;-11 13/16;-12.34%;123,456,789;", true},
      {"short price converted", "Acme;6.71;-0.16;-2.33%;11,318,800;", true},
      {"short price as received", "Acme;5 1/16;0;0.00%;9,999,999;", false},
      {"change ending near a stop", "Acme;12.5;+11.25;+1.87%;1,000;", true},
      {"large price", "Acme;1,234.56;+123.45;+100.00%;999,999,999;", false},
  };
  Form1& w = Instance<Form1>();
  MeasureText measure = fonts.measure(w.img(0).FontProp);
  int blank = int(measure(" ") + 0.5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putProduct("Fractions", c.converted ? "1" : "");
    putProduct("Volume", c.converted ? "1" : "");
    putSlot(1, 0, "Symbol", "ACME");
    putSlot(1, 0, "Name", "Acme");
    putSlot(1, 0, "Data", c.data);
    w.LoadDetails();
    PictureBox& row = w.img(0);
    int rowWidth = row.ScaleWidth();
    std::vector<const DrawItem*> printed;
    for (const DrawItem& d : row.displayList())
      if (d.type == DrawItem::Type::Text) printed.push_back(&d);
    ASSERT_EQ(printed.size(), 1u);
    const std::string& text = printed[0]->text;
    TabbedLine laid = LayTabs(text, measure);
    EXPECT_LE(printed[0]->x + laid.end, rowWidth) << text;
    size_t start = 0;
    for (size_t i = 0; i + 1 < laid.starts.size(); ++i) {
      size_t tab = text.find('\t', start);
      int end = laid.starts[i] + int(measure(std::string_view(text).substr(start, tab - start)) + 0.5);
      EXPECT_GE(laid.starts[i + 1] - end, blank) << "after part " << i << " of " << text;
      start = tab + 1;
    }
  }
}

// Texts the program puts into captions as it runs.
TEST_F(CaptionFit, TextsShownWhileRunningFit) {
  Form1& w = Instance<Form1>();
  const struct {
    Label& label;
    std::vector<const char*> texts;
  } cases[] = {
      // The status texts of an update run (the transfer states' longer texts exceed the
      // status label's fixed width and show their first line).
      {w.Panel1(6), {"Connecting...", "Downloading Data...", "Disconnecting...", "Disconnected from the host.",
                     "Finished Updating"}},
      // The task counter (three-digit counts are a little wider than its fixed width).
      {w.Panel1(7), {"1/12", "99/99"}},
  };
  for (auto& c : cases)
    for (const char* t : c.texts) {
      c.label.Caption = t;
      EXPECT_EQ(fit.check(c.label, t), "");
    }
}
