// The program's lettering: a geometric sans drawn as round-capped strokes (straight lines and
// circle arcs), so it scales cleanly and is drawn by the same distance fields as everything else.
// Only the letters the pictures need are drawn.
#pragma once

#include <string>
#include <vector>

#include "Raster.h"

namespace picgen {

struct StrokeText {
  std::vector<std::vector<Vec>> strokes;  // centre lines in pixels
  float left = 0, right = 0;              // ink extent of the centre lines
  float top = 0, bottom = 0;
};

// capHeight: height of a capital in pixels; stroke: stroke width in pixels (used for spacing);
// tracking: extra pixels between letters. (x, baseline) starts the text.
StrokeText LayoutText(const std::string& text, float x, float baseline, float capHeight, float stroke,
                      float tracking = 0.0f);
// Width of the laid-out centre lines, for centring.
float TextWidth(const std::string& text, float capHeight, float stroke, float tracking = 0.0f);
// Unsigned distance to the nearest stroke centre line.
float DistText(const StrokeText& t, float px, float py);
// Pixels that ink of the given stroke width (plus pad) can touch.
Box TextBox(const StrokeText& t, float stroke, float pad);

}  // namespace picgen
