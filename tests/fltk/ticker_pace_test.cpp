// The news strip's pace: frames of whole pixels that keep the scroll delay's speed exactly,
// whatever the frames' length.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ui/fltk/FltkWidgets.h"

using ui::fltk::KeepsTickerBeat;
using ui::fltk::TickerFrameSeconds;
using ui::fltk::TickerPixels;

namespace {

struct Scrolled {
  int pixels = 0;
  std::set<int> steps;  // the pixels of single frames
};

// `frames` frames of `gone` seconds each.
Scrolled Frames(double step, double gone, int frames) {
  Scrolled r;
  double owed = 0;
  for (int i = 0; i < frames; ++i) {
    int p = TickerPixels(owed, gone, step);
    r.pixels += p;
    r.steps.insert(p);
  }
  return r;
}

}  // namespace

TEST(TickerPace, FramesKeepTheSpeedOfThePixelADelay) {
  struct Case {
    const char* name;
    int delayMs;
    double seconds;  // of scrolling, in frames of the strip's own length
    int pixels;      // in all
    std::set<int> steps;
  };
  const Case cases[] = {
      {"the program's 10 ms, a second", 10, 1, 100, {6, 7}},
      {"the program's 10 ms, an hour", 10, 3600, 360000, {6, 7}},
      {"a control's own 25 ms, a minute", 25, 60, 2400, {2, 3}},
      {"a delay a little longer than a frame", 67, 67, 1000, {1}},
      {"a delay longer than a frame", 200, 20, 100, {1}},
      {"the shortest delay", 1, 2, 2000, {66, 67}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double step = c.delayMs / 1000.0, frame = TickerFrameSeconds(step);
    EXPECT_GE(frame, step);
    EXPECT_LE(1 / frame, 15.0 + 1e-9);  // never more than 15 frames a second
    Scrolled r = Frames(step, frame, int(c.seconds / frame + 0.5));
    EXPECT_EQ(r.pixels, c.pixels);
    EXPECT_EQ(r.steps, c.steps);
  }
}

TEST(TickerPace, EarlyAndHeldUpFrames) {
  const double step = 0.01, frame = TickerFrameSeconds(step);
  struct Case {
    const char* name;
    double gone;
    int pixels;
  };
  const Case cases[] = {
      {"taken at once, moves nothing", 0, 0},
      {"taken a third of a frame early", frame * 2 / 3, 4},
      {"a clock that went back, nothing", -1, 0},
      {"held up a second, two frames' worth", 1, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double owed = 0;
    EXPECT_EQ(TickerPixels(owed, c.gone, step), c.pixels);
    EXPECT_GE(owed, 0);
    EXPECT_LT(owed, 1);
  }
  // What a frame taken early leaves is made up by the next: the speed holds.
  double owed = 0;
  int pixels = TickerPixels(owed, frame / 4, step) + TickerPixels(owed, frame * 3 / 4, step);
  for (int i = 0; i < 14; ++i) pixels += TickerPixels(owed, frame, step);
  EXPECT_EQ(pixels, 100);
}

TEST(TickerPace, TimersWhoseTicksTheFramesCanShare) {
  struct Case {
    const char* name;
    double timer, step;
    bool shared;
  };
  const Case cases[] = {
      {"the program's second, 10 ms a pixel", 1, 0.01, true},
      {"two seconds", 2, 0.01, true},
      {"a turn of the event loop", 0.001, 0.01, false},
      {"a tenth of a second", 0.1, 0.01, false},
      {"a second, 200 ms a pixel (five frames)", 1, 0.2, true},
      {"a second, 300 ms a pixel", 1, 0.3, false},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepsTickerBeat(c.timer, c.step), c.shared) << c.name;
}
