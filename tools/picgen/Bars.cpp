// The bar styles of the analysts' recommendation graph. Each style is a bar, drawn at the
// top-left corner of a 465 x 21 pixel row as it is (not stretched), and a marker, 14 x 19 pixels,
// that sits one pixel below the row's top with its left edge at the recommendation's place.
// Both are drawn around the same centre line (10.5 pixels from the row's top).
//
// The files carry the bare style names the options dialog stores (no extension).
#include <cmath>

#include "Pictures.h"

namespace picgen {

namespace {

constexpr int kRowW = 465, kRowH = 21;
constexpr int kMarkerW = 14, kMarkerH = 19;

enum class Finish { Neon, Metal, Glass, Plastic };

struct Tone {
  Rgba light, base, dark, deep;
};

// A rounded body: the bar's tube or the marker's pill.
struct Body {
  float x0, y0, x1, y1, r;
  float operator()(float x, float y) const { return SdRoundRect(x, y, x0, y0, x1, y1, r); }
  Body Inset(float d) const { return {x0 + d, y0 + d, x1 - d, y1 - d, r - d}; }
  Body Moved(float dx, float dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy, r}; }
  float Height() const { return y1 - y0; }
};

// Thin dark edge over the body's outline.
void Outline(Canvas& c, const Body& b, const Rgba& col) {
  c.Fill([b](float x, float y) { return std::fabs(b(x, y)) - 0.55f; }, col);
}

void DropShadow(Canvas& c, const Body& b, float strength) {
  Body s = b.Moved(0.6f, 1.0f);
  c.Glow(s, Rgba{0, 0, 0, strength}, 1.2f);
}

// A dark glass channel with a glowing tube inside (bar), or a glowing pill (marker).
void Neon(Canvas& c, const Body& b, const Tone& t, bool marker) {
  c.Glow(b, WithAlpha(t.base, marker ? 0.75f : 0.4f), marker ? 1.8f : 2.2f);
  if (marker) {
    // A short upright tube of the same light, in a dark glass pill with a lit rim.
    const float cx = (b.x0 + b.x1) / 2;
    c.Fill(b, [&](float x, float y) {
      float d = -b(x, y);
      Rgba col = Mix(Hex(0x182338), Hex(0x060a14), Clamp01((y - b.y0) / b.Height()));
      float rim = std::exp(-std::pow((d - 1.3f) / 0.75f, 2.0f));
      float dc = DistSegment(x, y, cx, b.y0 + 5.0f, cx, b.y1 - 5.0f);
      float glow = std::exp(-std::pow(dc / 2.2f, 2.0f));
      float core = std::exp(-std::pow(dc / 0.9f, 2.0f));
      col = Mix(col, t.base, std::max(0.95f * rim, 0.8f * glow));
      col = Mix(col, t.light, 0.9f * core);
      return Mix(col, Rgba{1, 1, 1, 1}, 0.5f * core);
    });
    Outline(c, b, Rgba{0.01f, 0.02f, 0.05f, 0.9f});
    return;
  }
  const float cy = (b.y0 + b.y1) / 2;
  c.Fill(b, [&](float x, float y) {
    float v = Clamp01((y - b.y0) / b.Height());
    Rgba col = Mix(Hex(0x111a2c), Hex(0x04060c), v);
    float dc = DistSegment(x, y, b.x0 + 6, cy, b.x1 - 6, cy);
    float glow = std::exp(-std::pow(dc / 2.8f, 2.0f));
    float core = std::exp(-std::pow(dc / 0.95f, 2.0f));
    col = Mix(col, t.base, 0.85f * glow);
    col = Mix(col, t.light, 0.9f * core);
    col = Mix(col, Rgba{1, 1, 1, 1}, 0.45f * core);
    // The glass front of the channel catches a little light at its top.
    float rim = std::exp(-std::pow((y - b.y0 - 1.2f) / 0.8f, 2.0f));
    return Lighter(col, 0.16f * rim);
  });
  Outline(c, b, Rgba{0, 0, 0, 0.55f});
}

// Polished metal: a banded vertical ramp with a fine brushed grain.
void Metal(Canvas& c, const Body& b, const Tone& t, bool marker) {
  DropShadow(c, b, marker ? 0.45f : 0.3f);
  c.Fill(b, t.deep);
  const Body in = b.Inset(1.0f);
  const std::vector<Stop> ramp = marker
      ? std::vector<Stop>{{0.0f, Lighter(t.light, 0.4f)}, {0.25f, t.light}, {0.55f, t.base}, {0.8f, t.dark},
                          {1.0f, Mix(t.dark, t.base, 0.5f)}}
      : std::vector<Stop>{{0.0f, Mix(t.base, t.light, 0.6f)}, {0.16f, Lighter(t.light, 0.55f)},
                          {0.38f, t.base}, {0.55f, t.dark}, {0.7f, t.base}, {0.9f, t.light}, {1.0f, t.dark}};
  c.Fill(in, [&](float x, float y) {
    float v = Clamp01((y - in.y0) / in.Height());
    Rgba col = Ramp(ramp, v);
    float grain = 0.6f * Hash(int(x / 7), int(y)) + 0.4f * Hash(int(x), int(y) + 97);
    return grain > 0 ? Lighter(col, 0.05f * grain) : Darker(col, -0.05f * grain);
  });
  if (marker) {
    // Engraved grip lines across the thumb.
    for (float gy : {6.5f, 9.0f, 11.5f}) {
      c.Fill([=](float x, float y) { return DistSegment(x, y, 4.5f, gy, 9.5f, gy) - 0.45f; },
             WithAlpha(Darker(t.deep, 0.3f), 0.75f));
      c.Fill([=](float x, float y) { return DistSegment(x, y, 4.5f, gy + 1, 9.5f, gy + 1) - 0.4f; },
             WithAlpha(Lighter(t.light, 0.6f), 0.6f));
    }
  }
}

// Coloured glass: clear in the middle, denser at the edges, a bright reflection above and
// light gathering at the bottom.
void Glass(Canvas& c, const Body& b, const Tone& t, bool marker) {
  DropShadow(c, b, marker ? 0.35f : 0.18f);
  const float edge = marker ? 3.5f : 4.5f;
  c.Fill(b, [&](float x, float y) {
    float d = -b(x, y);
    float fres = 1.0f - Clamp01(d / edge);
    Rgba col = Mix(t.base, t.dark, 0.28f + 0.45f * fres);
    col.a = (marker ? 0.78f : 0.62f) + 0.36f * fres;
    float k = std::exp(-std::pow((y - (b.y1 - 2.3f)) / 1.7f, 2.0f)) * (1.0f - 0.5f * fres);
    col = Mix(col, WithAlpha(t.light, 1.0f), 0.75f * k);
    return col;
  });
  Body shine = marker ? Body{b.x0 + 2.0f, b.y0 + 1.3f, b.x1 - 2.0f, b.y0 + 7.5f, 3.0f}
                      : Body{b.x0 + 5.0f, b.y0 + 1.2f, b.x1 - 5.0f, b.y0 + 4.4f, 1.6f};
  c.Fill(shine, [&](float x, float y) {
    float v = Clamp01((y - shine.y0) / shine.Height());
    float ends = marker ? 1.0f : SmoothStep(0.0f, 24.0f, std::min(x - shine.x0, shine.x1 - x));
    return Rgba{1, 1, 1, (0.88f - 0.7f * v) * (0.4f + 0.6f * ends)};
  });
  Outline(c, b, WithAlpha(Darker(t.dark, 0.4f), 0.7f));
}

// Glossy moulded plastic.
void Plastic(Canvas& c, const Body& b, const Tone& t, bool marker) {
  DropShadow(c, b, marker ? 0.45f : 0.3f);
  c.Fill(b, t.deep);
  const Body in = b.Inset(1.0f);
  const Rgba base = marker ? Lighter(t.base, 0.12f) : t.base;
  c.Fill(in, [&](float, float y) {
    float v = Clamp01((y - in.y0) / in.Height());
    Rgba col = Ramp({{0.0f, Lighter(base, 0.28f)}, {0.5f, base}, {1.0f, Darker(base, 0.18f)}}, v);
    float rim = std::exp(-std::pow((y - (in.y1 - 1.2f)) / 0.9f, 2.0f));
    return Lighter(col, 0.3f * rim);
  });
  Body gloss = marker ? Body{in.x0 + 1.2f, in.y0 + 0.8f, in.x1 - 1.2f, in.y0 + 6.5f, 3.0f}
                      : Body{in.x0 + 3.0f, in.y0 + 0.6f, in.x1 - 3.0f, in.y0 + 4.2f, 2.0f};
  c.Fill(gloss, [&](float, float y) {
    float v = Clamp01((y - gloss.y0) / gloss.Height());
    return Rgba{1, 1, 1, 0.8f - 0.68f * v};
  });
}

void Draw(Canvas& c, Finish f, const Body& b, const Tone& t, bool marker) {
  switch (f) {
    case Finish::Neon: Neon(c, b, t, marker); break;
    case Finish::Metal: Metal(c, b, t, marker); break;
    case Finish::Glass: Glass(c, b, t, marker); break;
    case Finish::Plastic: Plastic(c, b, t, marker); break;
  }
}

// The bar's tube runs nearly the full row; the marker's pill stands over it.
const Body kTube{3.0f, 5.0f, kRowW - 3.0f, 16.0f, 5.5f};
const Body kPill{1.5f, 0.5f, 12.5f, 17.5f, 5.5f};

Canvas DrawBar(Finish f, const Tone& t) {
  Canvas c(kRowW, kRowH);
  Draw(c, f, kTube, t, false);
  return c;
}

Canvas DrawMarker(Finish f, const Tone& t) {
  Canvas c(kMarkerW, kMarkerH);
  Draw(c, f, kPill, t, true);
  return c;
}

}  // namespace

std::vector<PictureJob> BarPictures() {
  const Tone neonBlue{Hex(0xa8dcff), Hex(0x2b8cff), Hex(0x0b4db0), Hex(0x04204d)};
  const Tone neonGreen{Hex(0xc4ffc0), Hex(0x2fe05a), Hex(0x10862e), Hex(0x053a14)};
  const Tone neonRed{Hex(0xffc2bb), Hex(0xff3b2f), Hex(0xb0140b), Hex(0x4d0704)};
  const Tone gold{Hex(0xfff1bd), Hex(0xdba638), Hex(0x8c5a0f), Hex(0x4a2e05)};
  const Tone greenMetal{Hex(0xdaf3dd), Hex(0x6aa877), Hex(0x2c5b37), Hex(0x13301b)};
  const Tone glassBlue{Hex(0xd2f0ff), Hex(0x3a9dff), Hex(0x0a4596), Hex(0x06224a)};
  const Tone glassGreen{Hex(0xd2ffdb), Hex(0x2ccf68), Hex(0x0b7230), Hex(0x053a18)};
  const Tone glassRed{Hex(0xffd6cf), Hex(0xff4a3a), Hex(0x9e140a), Hex(0x4d0804)};
  const Tone plasticBlue{Hex(0xcfe2ff), Hex(0x2f7df2), Hex(0x174a9c), Hex(0x0d2f66)};
  const Tone plasticRed{Hex(0xffd3cf), Hex(0xe2332b), Hex(0x8f1510), Hex(0x6b0f0b)};
  const Tone plasticViolet{Hex(0xe6d4ff), Hex(0x8b52e6), Hex(0x52239e), Hex(0x3a1770)};

  struct Style {
    const char* bar;
    const char* marker;  // nullptr: the style borrows another style's marker
    Finish finish;
    Tone tone;
  };
  // "Red Plastic" is stored with the bar name PlasticGreen and the marker of Blue Plastic; the
  // user chose it by its caption, so PlasticGreen is red plastic.
  const std::vector<Style> styles = {
      {"NeonBlue", "NeonBlueB", Finish::Neon, neonBlue},
      {"NeonGreen", "NeonGreenB", Finish::Neon, neonGreen},
      {"NeonRed", "NeonRedB", Finish::Neon, neonRed},
      {"GoldMetal", "GoldMetalB", Finish::Metal, gold},
      {"GreenMetal", "GreenMetalB", Finish::Metal, greenMetal},
      {"GlassBlue", "GlassBlueB", Finish::Glass, glassBlue},
      {"GlassGreen", "GlassGreenB", Finish::Glass, glassGreen},
      {"GlassRed", "GlassRedB", Finish::Glass, glassRed},
      {"PlasticBlue", "PlasticBlueB", Finish::Plastic, plasticBlue},
      {"PlasticGreen", nullptr, Finish::Plastic, plasticRed},
      {"PlasticViolet", "PlasticVioletB", Finish::Plastic, plasticViolet},
  };

  std::vector<PictureJob> jobs;
  for (const Style& s : styles) {
    jobs.push_back({s.bar, [s] { return DrawBar(s.finish, s.tone); }});
    if (s.marker) jobs.push_back({s.marker, [s] { return DrawMarker(s.finish, s.tone); }});
  }
  return jobs;
}

}  // namespace picgen
