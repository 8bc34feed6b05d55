// A small anti-aliased raster for the program's pictures.
//
// Shapes are given as distance fields in pixel units (negative inside, positive outside,
// pixel centres at x + 0.5, y + 0.5); a pixel's coverage is taken from the distance at its
// centre, which gives clean one-pixel edges at the small sizes the program uses. Colours are
// straight (not premultiplied) red-green-blue-alpha values from 0 to 1, composed "over".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace picgen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB with an alpha.
Rgba Hex(std::uint32_t rgb, float alpha = 1.0f);
Rgba Mix(const Rgba& a, const Rgba& b, float t);
Rgba WithAlpha(Rgba c, float alpha);
Rgba Lighter(const Rgba& c, float t);  // towards white
Rgba Darker(const Rgba& c, float t);   // towards black

float Clamp01(float v);
float SmoothStep(float e0, float e1, float x);

struct Vec {
  float x, y;
};

// A colour ramp: stops sorted by position 0..1.
struct Stop {
  float t;
  Rgba c;
};
Rgba Ramp(const std::vector<Stop>& stops, float t);

// Distance fields.
float SdRoundRect(float px, float py, float x0, float y0, float x1, float y1, float r);
float SdCircle(float px, float py, float cx, float cy, float r);
float SdEllipse(float px, float py, float cx, float cy, float rx, float ry);  // approximate
float DistSegment(float px, float py, float ax, float ay, float bx, float by);  // unsigned
float DistPolyline(float px, float py, const std::vector<Vec>& pts);          // unsigned
float SdPolygon(float px, float py, const std::vector<Vec>& pts);

// Deterministic noise in -1..1 for fine texture (brushed metal).
float Hash(int x, int y);

using Field = std::function<float(float, float)>;
using Paint = std::function<Rgba(float, float)>;

struct Box {
  int x0, y0, x1, y1;  // pixels x0..x1-1, y0..y1-1
};

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = {});

  int width() const { return w_; }
  int height() const { return h_; }
  const Rgba& at(int x, int y) const { return px_[std::size_t(y) * w_ + x]; }

  // Composes c over the pixel; c.a already holds the coverage.
  void Blend(int x, int y, const Rgba& c);

  // Fills the inside of the field, anti-aliased, with the paint taken at each pixel centre.
  void Fill(const Field& f, const Paint& p);
  void Fill(const Field& f, const Paint& p, Box limit);
  void Fill(const Field& f, const Rgba& c);
  void Fill(const Field& f, const Rgba& c, Box limit);
  // Paints every pixel (a background).
  void Cover(const Paint& p);
  // A soft light or shadow around the field: full strength at the edge, falling off with
  // the distance (a Gaussian of the given radius).
  void Glow(const Field& f, const Rgba& c, float radius);

  // Bytes row by row, RGBA or RGB.
  std::vector<std::uint8_t> Bytes(bool withAlpha) const;

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

// A picture file as written to the program folder.
struct PictureJob {
  std::string name;  // file name in the output folder
  std::function<Canvas()> draw;
  bool alpha = true;  // RGBA; false writes an opaque RGB picture
};

}  // namespace picgen
