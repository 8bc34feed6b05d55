// The face of the main window's picture buttons, 50 x 25 pixels (750 x 375 twips), shared by
// all seven buttons; the caption is a label under the button, so the face carries no text.
// B1 normal, B2 pressed, B3 under the mouse, B4 while an update run goes on.
#include <cmath>

#include "Pictures.h"

namespace picgen {

namespace {

constexpr int kW = 50, kH = 25;

struct FaceLook {
  Rgba top, bottom, border;
  float gloss;       // strength of the glossy upper half
  bool pressed;      // sunk: shadow at the top, face moved down a pixel
  Rgba rim;          // inner rim light
  float rimStrength;
};

Canvas DrawFace(const FaceLook& f) {
  Canvas c(kW, kH);
  const float x0 = 0.5f, y0 = 0.5f, x1 = kW - 0.5f, y1 = kH - 0.5f, r = 7.0f;
  auto body = [=](float x, float y) { return SdRoundRect(x, y, x0, y0, x1, y1, r); };
  auto face = [=](float x, float y) { return SdRoundRect(x, y, x0 + 1, y0 + 1, x1 - 1, y1 - 1, r - 1); };
  const float shift = f.pressed ? 1.0f : 0.0f;

  // Outline.
  c.Fill(body, [&](float, float y) { return Mix(f.border, Darker(f.border, 0.35f), (y - y0) / (y1 - y0)); });

  // Face: a vertical gradient with a slightly brighter lower rim, like a lit capsule.
  c.Fill(face, [&](float, float y) {
    float t = Clamp01((y - y0 - 1 - shift) / (y1 - y0 - 2));
    Rgba col = Mix(f.top, f.bottom, SmoothStep(0.0f, 1.0f, t));
    float lowerGlow = std::exp(-std::pow((y - (y1 - 3.5f)) / 2.2f, 2.0f));
    return Lighter(col, 0.18f * lowerGlow);
  });

  // Inner rim light (one pixel inside the face edge), strongest at the top.
  c.Fill(face, [&](float x, float y) {
    float d = -face(x, y);
    float ring = std::exp(-std::pow((d - 0.5f) / 0.7f, 2.0f));
    float topness = 1.0f - Clamp01((y - y0) / (y1 - y0));
    return WithAlpha(f.rim, f.rimStrength * ring * (0.35f + 0.65f * topness));
  });

  // Gloss over the upper half.
  auto gloss = [=](float x, float y) { return SdRoundRect(x, y, 3.0f, 2.0f + shift, kW - 3.0f, 12.0f + shift, 5.5f); };
  c.Fill(gloss, [&](float, float y) {
    float t = Clamp01((y - 2.0f - shift) / 10.0f);
    return Rgba{1, 1, 1, f.gloss * (0.62f - 0.52f * t)};
  });

  if (f.pressed) {
    // The face is sunk: a soft shadow falls from the top edge.
    c.Fill(face, [&](float, float y) {
      float k = std::exp(-std::pow((y - y0 - 1.0f) / 3.0f, 2.0f));
      return Rgba{0, 0, 0.05f, 0.45f * k};
    });
  }
  return c;
}

}  // namespace

std::vector<PictureJob> ButtonPictures() {
  const FaceLook normal{Hex(0x6c9fe2), Hex(0x1c4a8f), Hex(0x0f2c5a), 1.0f, false, Hex(0xd8ecff), 0.55f};
  const FaceLook pressed{Hex(0x173a70), Hex(0x3a6cb3), Hex(0x0a1f42), 0.45f, true, Hex(0x9cc4f5), 0.25f};
  const FaceLook hover{Hex(0x93c6ff), Hex(0x2a68c4), Hex(0x123b78), 1.0f, false, Hex(0xbff4ff), 0.95f};
  const FaceLook running{Hex(0xffcf70), Hex(0xd86a0a), Hex(0x7a3605), 1.0f, false, Hex(0xfff2c4), 0.6f};
  return {
      {"B1.kep", [=] { return DrawFace(normal); }},
      {"B2.kep", [=] { return DrawFace(pressed); }},
      {"B3.kep", [=] { return DrawFace(hover); }},
      {"B4.kep", [=] { return DrawFace(running); }},
  };
}

}  // namespace picgen
