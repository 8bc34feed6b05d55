/*
 * Turns text into centre-line strokes and measures distances to them, so that lettering can be
 * drawn as a distance field. A table built once holds the letters as polylines in units of the
 * capital height, with y upwards. LayoutText scales them, flips y for the picture and moves a pen
 * along; TextWidth lays the text out at zero and reads off its extent. DistText and TextBox work
 * on the laid-out strokes, which are bare centre lines: DistText leaves half the stroke width for
 * the caller to take off, while TextBox adds it itself.
 */
#include "StrokeFont.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace picgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Glyph space: baseline at y = 0, capitals 1 high, y upwards; x-height 0.66.
struct Glyph {
  std::vector<std::vector<Vec>> strokes;
  float inkRight;  // rightmost centre line
};

// Angles run counterclockwise from the right with y upwards, and an end angle below the start goes
// clockwise. An arc of 180 degrees gets 36 pieces of 5 degrees; short arcs still get 8.
std::vector<Vec> Arc(float cx, float cy, float r, float fromDeg, float toDeg) {
  int steps = std::max(8, int(std::fabs(toDeg - fromDeg) / 5.0f));
  std::vector<Vec> pts;
  for (int i = 0; i <= steps; ++i) {
    float a = (fromDeg + (toDeg - fromDeg) * float(i) / float(steps)) * kPi / 180.0f;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

std::vector<Vec> Line(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y1}}; }

const std::map<char, Glyph>& Glyphs() {
  static const std::map<char, Glyph> glyphs = [] {
    const float xh = 0.66f, r = xh / 2;
    std::map<char, Glyph> g;
    {
      Glyph p;
      p.strokes.push_back(Line(0, 0, 0, 1));
      std::vector<Vec> bowl = {{0, 1}, {0.30f, 1}};
      auto arc = Arc(0.30f, 0.76f, 0.24f, 90, -90);
      bowl.insert(bowl.end(), arc.begin(), arc.end());
      bowl.push_back({0, 0.52f});
      p.strokes.push_back(bowl);
      p.inkRight = 0.54f;
      g['P'] = p;
    }
    g['e'] = Glyph{{Arc(r, r, r, 0, 318), Line(0, r, xh, r)}, xh};
    g['l'] = Glyph{{Line(0, 0, 0, 1)}, 0};
    g['a'] = Glyph{{Arc(r, r, r, 0, 360), Line(xh, 0, xh, xh)}, xh};
    {
      Glyph n;
      n.strokes.push_back(Line(0, 0, 0, xh));
      auto arch = Arc(0.29f, xh - 0.29f, 0.29f, 180, 0);
      arch.push_back({0.58f, 0});
      n.strokes.push_back(arch);
      n.inkRight = 0.58f;
      g['n'] = n;
    }
    g['d'] = Glyph{{Arc(r, r, r, 0, 360), Line(xh, 0, xh, 1)}, xh};
    g['o'] = Glyph{{Arc(r, r, r, 0, 360)}, xh};
    g['r'] = Glyph{{Line(0, 0, 0, xh), Arc(0.29f, xh - 0.29f, 0.29f, 180, 55)}, 0.46f};
    {
      Glyph three;
      three.strokes.push_back(Arc(0.27f, 0.76f, 0.24f, 150, -90));
      three.strokes.push_back(Line(0.17f, 0.52f, 0.29f, 0.52f));
      three.strokes.push_back(Arc(0.29f, 0.265f, 0.255f, 90, -150));
      three.inkRight = 0.545f;
      g['3'] = three;
    }
    g['.'] = Glyph{{{{0, 0}}}, 0};
    return g;
  }();
  return glyphs;
}

}  // namespace

StrokeText LayoutText(const std::string& text, float x, float baseline, float capHeight, float stroke,
                      float tracking) {
  StrokeText out;
  out.left = x;
  out.top = baseline - capHeight;
  out.bottom = baseline;
  // Measured between centre lines, so one full stroke width covers the two half strokes and 0.17
  // of the capital height stays visible. "3.3" at height 12 and stroke 2.1 has gaps of 4.14 and a
  // width of 2 * 6.54 + 2 * 4.14 = 21.36.
  const float gap = stroke + 0.17f * capHeight + tracking;
  float pen = x;
  bool first = true;
  for (char ch : text) {
    if (ch == ' ') {
      pen += 0.35f * capHeight;
      continue;
    }
    auto it = Glyphs().find(ch);
    // A character without a glyph is dropped and leaves no gap.
    if (it == Glyphs().end()) continue;
    if (!first) pen += gap;
    first = false;
    for (const auto& s : it->second.strokes) {
      std::vector<Vec> pts;
      for (const Vec& v : s) pts.push_back({pen + v.x * capHeight, baseline - v.y * capHeight});
      out.strokes.push_back(std::move(pts));
    }
    pen += it->second.inkRight * capHeight;
  }
  out.right = pen;
  return out;
}

float TextWidth(const std::string& text, float capHeight, float stroke, float tracking) {
  StrokeText t = LayoutText(text, 0, 0, capHeight, stroke, tracking);
  return t.right - t.left;
}

float DistText(const StrokeText& t, float px, float py) {
  float d = 1e9f;
  for (const auto& s : t.strokes) d = std::min(d, DistPolyline(px, py, s));
  return d;
}

Box TextBox(const StrokeText& t, float stroke, float pad) {
  float m = stroke / 2 + pad;
  return Box{int(std::floor(t.left - m)), int(std::floor(t.top - m)), int(std::ceil(t.right + m)),
             int(std::ceil(t.bottom + m))};
}

}  // namespace picgen
