// The splash and About picture, 300 x 303 pixels (4500 x 4545 twips): the product name and
// version over a dark blue chart of rising prices. The lowest 70 pixels are a darker, quiet
// band: the window writes its trademark, rights and mail lines there in white.
#include <cmath>

#include "Pictures.h"
#include "StrokeFont.h"

namespace picgen {

namespace {

constexpr int kW = 300, kH = 303;
constexpr float kBandTop = 233.0f;

// A price series: rising with some swing, ending beyond the right edge.
std::vector<Vec> Series(float start, float rise, float swing, float phase, int points) {
  std::vector<Vec> pts;
  for (int i = 0; i < points; ++i) {
    float t = float(i) / float(points - 1);
    float x = -6.0f + t * (kW + 12.0f);
    float y = start - rise * std::pow(t, 1.25f) +
              swing * (std::sin(i * 1.71f + phase) * 0.6f + std::sin(i * 0.63f + phase * 2.0f) * 0.4f);
    pts.push_back({x, y});
  }
  return pts;
}

// Height of a series at x (straight between its points).
float SeriesY(const std::vector<Vec>& pts, float x) {
  for (std::size_t i = 1; i < pts.size(); ++i) {
    if (x <= pts[i].x) {
      float t = (x - pts[i - 1].x) / (pts[i].x - pts[i - 1].x);
      return pts[i - 1].y + (pts[i].y - pts[i - 1].y) * t;
    }
  }
  return pts.back().y;
}

void DrawText(Canvas& c, const StrokeText& t, float stroke, const Paint& paint, float shadow) {
  Box box = TextBox(t, stroke, 4.0f);
  auto ink = [&](float x, float y) { return DistText(t, x, y) - stroke / 2; };
  if (shadow > 0) {
    c.Fill([&](float x, float y) { return ink(x - 1.0f, y - 1.5f) - 0.3f; }, Rgba{0, 0.02f, 0.08f, shadow}, box);
  }
  c.Fill(ink, paint, box);
}

Canvas DrawSplash() {
  Canvas c(kW, kH, Rgba{0, 0, 0, 1});

  // Deep blue ground with a light source at the upper right.
  c.Cover([](float x, float y) {
    Rgba col = Mix(Hex(0x0e2758), Hex(0x071533), Clamp01(y / kBandTop));
    float glow = std::exp(-(std::pow((x - 235) / 150.0f, 2.0f) + std::pow((y - 40) / 120.0f, 2.0f)));
    return Mix(col, Hex(0x2b5fb4), 0.42f * glow);
  });

  // A fine grid, strongest around the chart, fading towards the title.
  c.Cover([](float x, float y) {
    if (y >= kBandTop) return Rgba{};
    float gx = std::fabs(std::fmod(x - 12.5f + 250.0f, 25.0f) - 12.5f);
    float gy = std::fabs(std::fmod(y - 8.0f + 250.0f, 25.0f) - 12.5f);
    float line = std::max(Clamp01(1.0f - std::fabs(gx - 12.5f)), Clamp01(1.0f - std::fabs(gy - 12.5f)));
    float fade = 0.35f + 0.65f * SmoothStep(40.0f, 170.0f, y);
    return Rgba{0.55f, 0.75f, 1.0f, 0.075f * line * fade};
  });

  // Volume bars along the foot of the chart.
  for (int i = 0; i < 24; ++i) {
    float x0 = 3.0f + i * 12.5f;
    float h = 8.0f + 14.0f * (0.5f + 0.5f * std::sin(i * 2.3f)) * (0.6f + 0.4f * std::sin(i * 0.7f + 1.0f)) + i * 0.35f;
    c.Fill([=](float x, float y) { return SdRoundRect(x, y, x0, kBandTop - h, x0 + 7.0f, kBandTop + 2, 1.0f); },
           [=](float, float y) { return Rgba{0.45f, 0.7f, 1.0f, 0.06f + 0.1f * Clamp01((y - (kBandTop - h)) / h)}; });
  }

  const auto main = Series(214.0f, 92.0f, 7.0f, 0.0f, 25);
  const auto second = Series(222.0f, 72.0f, 4.0f, 1.9f, 25);
  const auto third = Series(205.0f, 58.0f, 9.0f, 3.7f, 25);

  // The area under the main series.
  c.Cover([&](float x, float y) {
    if (y >= kBandTop) return Rgba{};
    float top = SeriesY(main, x);
    if (y < top) return Rgba{};
    float t = Clamp01((y - top) / (kBandTop - top));
    return Rgba{0.3f, 0.75f, 1.0f, 0.32f * (1 - t) * (1 - t) * Clamp01(y - top + 0.5f)};
  });

  auto strokeOf = [](const std::vector<Vec>& pts, float w) {
    return [&pts, w](float x, float y) { return DistPolyline(x, y, pts) - w / 2; };
  };
  const Box chart{0, 90, kW, int(kBandTop)};
  c.Fill(strokeOf(third, 1.2f), Rgba{0.55f, 0.6f, 1.0f, 0.4f}, chart);
  c.Fill(strokeOf(second, 1.5f), Rgba{1.0f, 0.8f, 0.35f, 0.6f}, chart);
  c.Glow(strokeOf(main, 2.4f), Rgba{0.3f, 0.8f, 1.0f, 0.45f}, 3.2f);
  c.Fill(strokeOf(main, 2.4f), Hex(0x7fdcff), chart);
  // Points on the main series, the latest one lit.
  for (std::size_t i = 4; i + 1 < main.size(); i += 4) {
    Vec p = main[i];
    c.Fill([=](float x, float y) { return SdCircle(x, y, p.x, p.y, 2.3f); }, Hex(0xd6f4ff));
  }
  {
    float lx = 282.0f, ly = SeriesY(main, lx);
    c.Glow([=](float x, float y) { return SdCircle(x, y, lx, ly, 2.5f); }, Rgba{0.6f, 0.9f, 1.0f, 0.8f}, 4.0f);
    c.Fill([=](float x, float y) { return SdCircle(x, y, lx, ly, 3.0f); }, Rgba{1, 1, 1, 1});
  }

  // The product name.
  const float cap = 34.0f, stroke = 4.4f, tracking = 0.5f;
  const float nameW = TextWidth("Pellandor", cap, stroke, tracking);
  const float nameBase = 64.0f;
  StrokeText name = LayoutText("Pellandor", (kW - nameW) / 2, nameBase, cap, stroke, tracking);
  c.Glow([&](float x, float y) { return DistText(name, x, y) - stroke / 2; }, Rgba{0.35f, 0.6f, 1.0f, 0.35f}, 6.0f);
  DrawText(c, name, stroke, [&](float, float y) {
    return Mix(Rgba{1, 1, 1, 1}, Hex(0xbcdcff), SmoothStep(nameBase - cap, nameBase + 2, y));
  }, 0.55f);

  // A thin rule under the name, brightest in the middle.
  c.Fill([](float x, float y) { return std::fabs(y - 80.5f) - 0.5f + 0.0f * x; }, [](float x, float) {
    float k = 1.0f - Clamp01(std::fabs(x - kW / 2.0f) / 105.0f);
    return Rgba{0.5f, 0.8f, 1.0f, 0.6f * k * k};
  }, Box{0, 78, kW, 84});

  // The version in a gold-edged pill.
  const float vcap = 12.0f, vstroke = 2.1f;
  const float vW = TextWidth("3.3", vcap, vstroke);
  const float vBase = 103.0f;
  StrokeText ver = LayoutText("3.3", (kW - vW) / 2, vBase, vcap, vstroke);
  const float px0 = kW / 2.0f - 19.0f, px1 = kW / 2.0f + 19.0f, py0 = vBase - vcap - 5.5f, py1 = vBase + 5.5f;
  c.Fill([=](float x, float y) { return SdRoundRect(x, y, px0, py0, px1, py1, 9.0f); }, Rgba{0.02f, 0.06f, 0.16f, 0.7f});
  c.Fill([=](float x, float y) { return std::fabs(SdRoundRect(x, y, px0, py0, px1, py1, 9.0f)) - 0.6f; },
         Hex(0xe5b95a, 0.9f));
  DrawText(c, ver, vstroke, [](float, float) { return Hex(0xffd57a); }, 0.0f);

  // The quiet band for the window's lines of text.
  c.Cover([](float, float y) {
    if (y < kBandTop) return Rgba{};
    return Mix(Hex(0x050d21), Hex(0x030812), Clamp01((y - kBandTop) / 70.0f));
  });
  c.Fill([](float, float y) { return std::fabs(y - (kBandTop + 0.5f)) - 0.5f; }, [](float x, float) {
    float k = 1.0f - Clamp01(std::fabs(x - kW / 2.0f) / 150.0f);
    return Rgba{0.45f, 0.75f, 1.0f, 0.55f * std::sqrt(k)};
  }, Box{0, int(kBandTop) - 1, kW, int(kBandTop) + 2});
  return c;
}

}  // namespace

std::vector<PictureJob> SplashPictures() { return {{"splash.kep", DrawSplash, false}}; }

}  // namespace picgen
