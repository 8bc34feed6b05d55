/*
 * Does the colour arithmetic, measures distances to shapes and composes the results into a grid of
 * pixels. Fill and Glow sample a field at each pixel centre, turn the distance into an opacity and
 * pass the colour to Blend, the one place where pixels change after construction. Later calls
 * therefore paint over earlier ones, and drawing order matters. Bytes finally rounds the float
 * pixels to 8 bits.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

namespace picgen {

Rgba Hex(std::uint32_t rgb, float alpha) {
  return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f,
          alpha};
}

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(Rgba c, float alpha) {
  c.a = alpha;
  return c;
}

// The target colour borrows c's own alpha, so only the colour moves and the opacity stays.
Rgba Lighter(const Rgba& c, float t) { return Mix(c, Rgba{1, 1, 1, c.a}, t); }
Rgba Darker(const Rgba& c, float t) { return Mix(c, Rgba{0, 0, 0, c.a}, t); }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// e0 and e1 must differ. A quarter of the way between them gives 0.15625, halfway 0.5.
float SmoothStep(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

Rgba Ramp(const std::vector<Stop>& stops, float t) {
  if (stops.empty()) return {};
  if (t <= stops.front().t) return stops.front().c;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    // Two stops at one position make a hard edge: t equal to it takes the first colour, anything
    // above blends on from the second.
    if (t <= stops[i].t) {
      float span = stops[i].t - stops[i - 1].t;
      return Mix(stops[i - 1].c, stops[i].c, span > 0 ? (t - stops[i - 1].t) / span : 1.0f);
    }
  }
  return stops.back().c;
}

float SdRoundRect(float px, float py, float x0, float y0, float x1, float y1, float r) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  float hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  // A larger radius would turn the inner box inside out. With a box from 0 to 10 and r = 2, the
  // centre gives -3 - 2 = -5.
  r = std::min({r, hw, hh});
  float qx = std::fabs(px - cx) - (hw - r);
  float qy = std::fabs(py - cy) - (hh - r);
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  float inside = std::min(std::max(qx, qy), 0.0f);
  return outside + inside - r;
}

float SdCircle(float px, float py, float cx, float cy, float r) { return std::hypot(px - cx, py - cy) - r; }

float SdEllipse(float px, float py, float cx, float cy, float rx, float ry) {
  float k = std::hypot((px - cx) / rx, (py - cy) / ry);
  // Exact along the shorter axis, too small along the longer: with radii 10 and 5, a point 2
  // pixels beyond the long end gives 0.2 * 5 = 1.
  return (k - 1.0f) * std::min(rx, ry);
}

float DistSegment(float px, float py, float ax, float ay, float bx, float by) {
  float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
  float len2 = bax * bax + bay * bay;
  // Clamping keeps the nearest point between the ends; a segment of no length counts as the point
  // a.
  float h = len2 > 0 ? Clamp01((pax * bax + pay * bay) / len2) : 0.0f;
  return std::hypot(pax - bax * h, pay - bay * h);
}

float DistPolyline(float px, float py, const std::vector<Vec>& pts) {
  // Far enough away that Fill and Glow draw nothing.
  if (pts.empty()) return 1e9f;
  if (pts.size() == 1) return std::hypot(px - pts[0].x, py - pts[0].y);
  float d = 1e9f;
  for (std::size_t i = 1; i < pts.size(); ++i)
    d = std::min(d, DistSegment(px, py, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y));
  return d;
}

float SdPolygon(float px, float py, const std::vector<Vec>& v) {
  const std::size_t n = v.size();
  if (n < 3) return 1e9f;
  // d stays squared until the return, which saves a root per edge.
  float d = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
  float s = 1.0f;
  for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    float wx = px - v[i].x, wy = py - v[i].y;
    float len2 = ex * ex + ey * ey;
    float h = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0.0f;
    float bx = wx - ex * h, by = wy - ey * h;
    d = std::min(d, bx * bx + by * by);
    // One end counts as on the row and the other not, so a corner shared by two edges is not
    // counted twice. Each crossing on one side of the point flips the sign; an odd number means
    // inside, whichever way the corners run.
    bool c1 = py >= v[i].y, c2 = py < v[j].y, c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float Hash(int x, int y) {
  // Unsigned arithmetic wraps by definition, so negative coordinates work too. The low 16 bits map
  // 0 to -1 and 65535 to 1.
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffff) / 32767.5f - 1.0f;
}

Canvas::Canvas(int width, int height, Rgba fill) : w_(width), h_(height), px_(std::size_t(width) * height, fill) {}

void Canvas::Blend(int x, int y, const Rgba& c) {
  // Pixels off the canvas are skipped, so shapes may reach past its edges.
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || c.a <= 0) return;
  Rgba& d = px_[std::size_t(y) * w_ + x];
  float sa = Clamp01(c.a);
  float oa = sa + d.a * (1 - sa);
  if (oa <= 0) {
    d = {};
    return;
  }
  // Dividing by the new alpha keeps colours straight: half-opaque white on a clear pixel stays
  // white at alpha 0.5, and on opaque black becomes mid grey.
  d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
  d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
  d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
  d.a = oa;
}

void Canvas::Fill(const Field& f, const Paint& p, Box limit) {
  int x0 = std::max(0, limit.x0), y0 = std::max(0, limit.y0);
  int x1 = std::min(w_, limit.x1), y1 = std::min(h_, limit.y1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      float cx = x + 0.5f, cy = y + 0.5f;
      // An edge through the pixel centre gives half coverage; half a pixel further in gives 1,
      // further out 0.
      float cov = Clamp01(0.5f - f(cx, cy));
      if (cov <= 0) continue;
      Rgba c = p(cx, cy);
      c.a *= cov;
      Blend(x, y, c);
    }
  }
}

void Canvas::Fill(const Field& f, const Paint& p) { Fill(f, p, Box{0, 0, w_, h_}); }

void Canvas::Fill(const Field& f, const Rgba& c) {
  Fill(f, [&](float, float) { return c; });
}

void Canvas::Fill(const Field& f, const Rgba& c, Box limit) {
  Fill(f, [&](float, float) { return c; }, limit);
}

void Canvas::Cover(const Paint& p) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) Blend(x, y, p(x + 0.5f, y + 0.5f));
}

void Canvas::Glow(const Field& f, const Rgba& c, float radius) {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      // The whole inside counts as distance 0 and gets full strength, so a shape meant to cover
      // its glow must be filled afterwards. The cut-off comes at about 2.5 radii.
      float d = std::max(0.0f, f(x + 0.5f, y + 0.5f));
      float k = std::exp(-(d * d) / (radius * radius));
      if (k < 0.002f) continue;
      Blend(x, y, WithAlpha(c, c.a * k));
    }
  }
}

std::vector<std::uint8_t> Canvas::Bytes(bool withAlpha) const {
  std::vector<std::uint8_t> out;
  out.reserve(px_.size() * (withAlpha ? 4 : 3));
  auto q = [](float v) { return std::uint8_t(std::lround(Clamp01(v) * 255.0f)); };
  for (const Rgba& p : px_) {
    if (withAlpha) {
      // Fully clear pixels carry no colour.
      if (q(p.a) == 0) {
        out.insert(out.end(), {0, 0, 0, 0});
        continue;
      }
      out.push_back(q(p.r));
      out.push_back(q(p.g));
      out.push_back(q(p.b));
      out.push_back(q(p.a));
    } else {
      // An opaque picture: whatever is not covered shows black.
      out.push_back(q(p.r * p.a));
      out.push_back(q(p.g * p.a));
      out.push_back(q(p.b * p.a));
    }
  }
  return out;
}

}  // namespace picgen
