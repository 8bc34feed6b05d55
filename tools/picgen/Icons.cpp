// Small pictures: the price arrows and target-price alerts of the current-prices rows
// (21 x 21 pixels, drawn at a row's top-left corner in front of its text, and in the stock
// properties dialog), the program's window and tray icons, and its mouse pointers.
#include <cmath>
#include <iterator>

#include "Pictures.h"
#include "platform/sys/PointerPictures.h"

namespace picgen {

namespace {

constexpr int kRowPic = 21;

struct Tint {
  Rgba top, bottom, border;
};

Field Flipped(Field f, float h) {
  return [f, h](float x, float y) { return f(x, h - y); };
}

// A glossy filled shape: dark edge, gradient face, highlight over its upper part.
void GlossyShape(Canvas& c, const Field& shape, const Tint& t, float glossBottom) {
  c.Glow([&](float x, float y) { return shape(x - 0.4f, y - 0.9f); }, Rgba{0, 0, 0, 0.28f}, 1.0f);
  c.Fill(shape, t.border);
  auto face = [&](float x, float y) { return shape(x, y) + 1.1f; };
  const float h = float(c.height());
  c.Fill(face, [&](float, float y) { return Mix(t.top, t.bottom, SmoothStep(0.1f, 0.95f, y / h)); });
  c.Fill([&](float x, float y) { return std::max(face(x, y) + 0.6f, y - glossBottom); },
         [&](float, float y) { return Rgba{1, 1, 1, 0.55f - 0.4f * Clamp01(y / glossBottom)}; });
}

Canvas Arrow(bool up) {
  Canvas c(kRowPic, kRowPic);
  const std::vector<Vec> shape = {{10.5f, 1.2f}, {19.6f, 10.6f}, {14.2f, 10.6f}, {14.2f, 19.6f},
                                  {6.8f, 19.6f},  {6.8f, 10.6f},  {1.4f, 10.6f}};
  Field f = [shape](float x, float y) { return SdPolygon(x, y, shape) - 0.3f; };
  if (!up) f = Flipped(f, float(kRowPic));
  const Tint green{Hex(0x86f596), Hex(0x11852a), Hex(0x0a4f18)};
  const Tint red{Hex(0xff9484), Hex(0xc0170d), Hex(0x680a05)};
  GlossyShape(c, f, up ? green : red, up ? 10.0f : 9.5f);
  return c;
}

// A round badge with a white arrow that breaks through a line: up through a ceiling for a
// price above the high target, down through a floor for one below the low target.
Canvas Alert(bool high) {
  Canvas c(kRowPic, kRowPic);
  Field disc = [](float x, float y) { return SdCircle(x, y, 10.5f, 10.5f, 9.6f); };
  const Tint orange{Hex(0xffc763), Hex(0xdd5f06), Hex(0x753003)};
  const Tint blue{Hex(0x86c0ff), Hex(0x1b55c4), Hex(0x0b2760)};
  GlossyShape(c, disc, high ? orange : blue, 9.0f);

  const std::vector<Vec> head = {{10.5f, 7.4f}, {14.9f, 11.8f}, {6.1f, 11.8f}};
  Field sign = [head](float x, float y) {
    float line = DistSegment(x, y, 5.6f, 5.0f, 15.4f, 5.0f) - 0.95f;
    float tri = SdPolygon(x, y, head) - 0.2f;
    float shaft = SdRoundRect(x, y, 9.3f, 11.0f, 11.7f, 16.4f, 0.6f);
    return std::min({line, tri, shaft});
  };
  if (!high) sign = Flipped(sign, float(kRowPic));
  c.Fill([&](float x, float y) { return sign(x - 0.5f, y - 0.7f); }, Rgba{0, 0, 0.1f, 0.35f});
  c.Fill(sign, Rgba{1, 1, 1, 1});
  return c;
}

// The program icon: a rising chart on a blue tile.
Canvas Icon32() {
  const int n = 32;
  Canvas c(n, n);
  auto tile = [](float x, float y) { return SdRoundRect(x, y, 1.0f, 1.0f, 31.0f, 31.0f, 6.5f); };
  c.Glow([&](float x, float y) { return tile(x, y - 0.8f); }, Rgba{0, 0, 0, 0.3f}, 0.9f);
  c.Fill(tile, Hex(0x06183c));
  auto face = [&](float x, float y) { return tile(x, y) + 1.0f; };
  c.Fill(face, [](float x, float y) {
    Rgba col = Mix(Hex(0x2a64b8), Hex(0x0b2a5e), Clamp01(y / 32.0f));
    float glow = std::exp(-(std::pow((x - 24) / 12.0f, 2.0f) + std::pow((y - 6) / 10.0f, 2.0f)));
    return Lighter(col, 0.18f * glow);
  });
  // Faint grid.
  for (float g : {9.5f, 16.5f, 23.5f}) {
    c.Fill([&](float x, float y) { return std::max(std::fabs(y - g) - 0.5f, face(x, y) + 1.5f); },
           Rgba{1, 1, 1, 0.1f});
  }
  // Volume bars.
  const float bars[][2] = {{6.0f, 22.0f}, {11.0f, 19.0f}, {16.0f, 21.0f}, {21.0f, 16.0f}};
  for (auto& b : bars) {
    float x0 = b[0], top = b[1];
    c.Fill([=](float x, float y) { return SdRoundRect(x, y, x0, top, x0 + 3.0f, 27.0f, 0.8f); },
           [=](float, float y) { return Rgba{0.55f, 0.8f, 1.0f, 0.25f + 0.3f * Clamp01((27 - y) / 10)}; });
  }
  // The rising line with its arrow head.
  const std::vector<Vec> line = {{5.0f, 21.5f}, {11.0f, 15.5f}, {16.0f, 18.0f}, {23.5f, 9.5f}};
  auto stroke = [&](float x, float y) { return DistPolyline(x, y, line) - 1.45f; };
  c.Glow(stroke, Rgba{0.3f, 1.0f, 0.55f, 0.45f}, 1.6f);
  c.Fill(stroke, Hex(0x5dff8e));
  const std::vector<Vec> head = {{27.5f, 5.0f}, {26.0f, 13.6f}, {19.4f, 7.8f}};
  c.Fill([&](float x, float y) { return SdPolygon(x, y, head) - 0.2f; }, Hex(0x5dff8e));
  // Gloss.
  c.Fill([&](float x, float y) { return std::max(face(x, y), y - 13.0f); },
         [](float, float y) { return Rgba{1, 1, 1, 0.2f - 0.17f * Clamp01(y / 13.0f)}; });
  return c;
}

// At 16 pixels the icon keeps to the pixel grid: a tile with three rising bars and a line.
Canvas Icon16() {
  const int n = 16;
  Canvas c(n, n);
  auto tile = [](float x, float y) { return SdRoundRect(x, y, 0.5f, 0.5f, 15.5f, 15.5f, 3.0f); };
  c.Fill(tile, Hex(0x061a40));
  auto face = [&](float x, float y) { return tile(x, y) + 1.0f; };
  c.Fill(face, [](float, float y) { return Mix(Hex(0x2f6cc4), Hex(0x0d2d66), y / 16.0f); });
  const int bars[][2] = {{3, 10}, {7, 7}, {11, 4}};  // left, top; each 2 wide, to row 13
  for (auto& b : bars) {
    for (int y = b[1]; y < 13; ++y)
      for (int x = b[0]; x < b[0] + 2; ++x)
        c.Blend(x, y, Mix(Hex(0x5dff8e), Hex(0x2ac7ff), float(y - b[1]) / 9.0f));
  }
  c.Fill([&](float x, float y) { return std::max(face(x, y), y - 6.0f); }, Rgba{1, 1, 1, 0.14f});
  return c;
}

// Pointers are drawn crisp, black and white, like the system's own: every pixel is either
// clear or opaque, and black or white.
void MakeCrisp(Canvas& c) {
  Canvas out(c.width(), c.height());
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      const Rgba& p = c.at(x, y);
      if (p.a < 0.5f) continue;
      float lum = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
      out.Blend(x, y, lum >= 0.5f ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 1});
    }
  }
  c = out;
}

// The link pointer: a white hand with a black edge, the index finger up; its tip is the
// hot spot.
Canvas LinkPointer() {
  const float hx = float(platform::kLinkPointer.hotX), hy = float(platform::kLinkPointer.hotY);
  Canvas c(platform::kPointerSize, platform::kPointerSize);
  const float fx = hx + 0.5f;  // the index finger's centre line
  auto hand = [=](float x, float y) {
    float index = DistSegment(x, y, fx, hy + 2.5f, fx, 15.0f) - 2.5f;
    float middle = DistSegment(x, y, fx + 4.5f, 10.5f, fx + 4.5f, 16.0f) - 2.5f;
    float ring = DistSegment(x, y, fx + 9.0f, 11.5f, fx + 9.0f, 16.0f) - 2.5f;
    float little = DistSegment(x, y, fx + 13.2f, 13.2f, fx + 13.2f, 17.0f) - 2.2f;
    float palm = SdRoundRect(x, y, fx - 2.5f, 13.5f, fx + 15.4f, 27.0f, 4.5f);
    float thumb = DistSegment(x, y, fx - 4.0f, 16.5f, fx - 0.8f, 22.0f) - 2.0f;
    return std::min({index, middle, ring, little, palm, thumb});
  };
  c.Fill([&](float x, float y) { return hand(x, y) - 1.0f; }, Rgba{0, 0, 0, 1});
  c.Fill(hand, Rgba{1, 1, 1, 1});
  MakeCrisp(c);
  // The lines between the fingers.
  const int ix = int(hx);
  const int grooves[][3] = {{ix + 3, 11, 15}, {ix + 7, 12, 16}, {ix + 11, 14, 17}};
  for (auto& g : grooves)
    for (int y = g[1]; y <= g[2]; ++y) c.Blend(g[0], y, Rgba{0, 0, 0, 1});
  return c;
}

// The grid's link pointer: an arrow above a small dotted frame; the arrow's tip is the hot
// spot.
Canvas GridPointer() {
  const int hx = platform::kGridPointer.hotX, hy = platform::kGridPointer.hotY;
  Canvas c(platform::kPointerSize, platform::kPointerSize);
  // The dotted frame under the arrow, black and white by turns.
  const int fx0 = hx - 5, fy0 = hy + 19, fx1 = hx + 5, fy1 = hy + 23;
  int i = 0;
  auto dot = [&](int x, int y) { c.Blend(x, y, (i++ % 2) ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 1}); };
  for (int x = fx0; x <= fx1; ++x) dot(x, fy0);
  for (int y = fy0 + 1; y <= fy1; ++y) dot(fx1, y);
  for (int x = fx1 - 1; x >= fx0; --x) dot(x, fy1);
  for (int y = fy1 - 1; y > fy0; --y) dot(fx0, y);
  // The arrow is the familiar pointer, set pixel by pixel (B black, W white).
  static const char* const kArrow[] = {
      "B", "BB", "BWB", "BWWB", "BWWWB", "BWWWWB", "BWWWWWB", "BWWWWWWB", "BWWWWWWWB", "BWWWWWWWWB",
      "BWWWWWWWWWB", "BWWWWWWBBBBB", "BWWWBWWB", "BWWBBWWB", "BWB BWWB", "BB   BWWB", "B    BWWB",
      "      BWWB", "       BB",
  };
  for (int y = 0; y < int(std::size(kArrow)); ++y) {
    for (int x = 0; kArrow[y][x]; ++x) {
      char k = kArrow[y][x];
      if (k == 'B' || k == 'W') c.Blend(hx + x, hy + y, k == 'W' ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 1});
    }
  }
  return c;
}

}  // namespace

std::vector<PictureJob> RowPictures() {
  return {
      {"up.kep", [] { return Arrow(true); }},
      {"dn.kep", [] { return Arrow(false); }},
      {"Low.kep", [] { return Alert(false); }},
      {"High.kep", [] { return Alert(true); }},
  };
}

std::vector<PictureJob> IconPictures() {
  return {
      {"pellandor.png", Icon32},
      {"pellandor16.png", Icon16},
  };
}

std::vector<PictureJob> PointerPictures() {
  return {
      {platform::kLinkPointer.file, LinkPointer},
      {platform::kGridPointer.file, GridPointer},
  };
}

}  // namespace picgen
