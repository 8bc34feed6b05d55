// The measures of the installed faces the windows draw with, read from the font files the
// system's font configuration picks for them (as Xft does for the FLTK backend): advances
// rounded to whole pixels, no kerning, line height from the rounded ascent and descent.
// A headless backend that measures with them lets layout tests see what the screen shows.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/ui/Headless.h"
#include "platform/ui/TextLayout.h"

class ScreenFonts {
 public:
  ScreenFonts() {
    ok_ = FcInit() && FT_Init_FreeType(&lib_) == 0;
  }
  ~ScreenFonts() {
    for (auto& [key, face] : faces_)
      if (face.face) FT_Done_Face(face.face);
    if (lib_) FT_Done_FreeType(lib_);
  }
  ScreenFonts(const ScreenFonts&) = delete;
  ScreenFonts& operator=(const ScreenFonts&) = delete;

  // The file that shows a face, or empty when the system has none for it.
  std::string fileOf(const ui::ScreenFace& sf) { return load(sf) ? load(sf)->file : std::string(); }
  // The family of the file found for a face ("Liberation Sans").
  std::string familyOf(const ui::ScreenFace& sf) { return load(sf) ? load(sf)->family : std::string(); }
  bool available(const ui::ScreenFace& sf) { return load(sf) != nullptr; }
  // Whether the face has a glyph of its own for every sign of the text.
  bool hasGlyphs(const ui::ScreenFace& sf, std::string_view text) {
    Face* f = load(sf);
    if (!f) return false;
    for (size_t i = 0; i < text.size();)
      if (FT_Get_Char_Index(f->face, decode(text, i)) == 0) return false;
    return true;
  }

  double width(const ui::ScreenFace& sf, std::string_view text) {
    Face* f = load(sf);
    if (!f) return double(text.size()) * sf.pixels * 0.55;
    double w = 0;
    for (size_t i = 0; i < text.size();) {
      unsigned long cp = decode(text, i);
      auto it = f->advances.find(cp);
      if (it == f->advances.end()) {
        int adv = 0;
        if (FT_Load_Char(f->face, cp, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0)
          adv = int((f->face->glyph->advance.x + 32) >> 6);
        it = f->advances.emplace(cp, adv).first;
      }
      w += it->second;
    }
    return w;
  }
  int lineHeight(const ui::ScreenFace& sf) {
    Face* f = load(sf);
    return f ? f->ascent + f->descent : sf.pixels * 12 / 10;
  }
  int descent(const ui::ScreenFace& sf) {
    Face* f = load(sf);
    return f ? f->descent : sf.pixels / 5;
  }
  ui::MeasureText measure(const ui::Font& font) {
    ui::ScreenFace sf = ui::ScreenFaceOf(font);
    return [this, sf](std::string_view t) { return width(sf, t); };
  }

 private:
  struct Face {
    FT_Face face = nullptr;
    std::string file, family;
    int ascent = 0, descent = 0;
    std::map<unsigned long, int> advances;
  };

  Face* load(const ui::ScreenFace& sf) {
    if (!ok_) return nullptr;
    auto key = std::make_tuple(sf.name, sf.bold, sf.italic, sf.pixels);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.face ? &it->second : nullptr;
    Face& f = faces_[key];
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(sf.name.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, sf.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
    FcPatternAddInteger(pat, FC_SLANT, sf.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pat, FC_PIXEL_SIZE, sf.pixels);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (file) f.file = reinterpret_cast<const char*>(file);
    if (family) f.family = reinterpret_cast<const char*>(family);
    FcPatternDestroy(match);
    if (f.file.empty() || FT_New_Face(lib_, f.file.c_str(), index, &f.face) != 0) {
      f.face = nullptr;
      return nullptr;
    }
    FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(sf.pixels));
    // Rounded outwards, as Xft does for hinted faces.
    f.ascent = int((f.face->size->metrics.ascender + 63) >> 6);
    f.descent = int((-f.face->size->metrics.descender + 63) >> 6);
    return &f;
  }

  static unsigned long decode(std::string_view s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned long cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
  }

  bool ok_ = false;
  FT_Library lib_ = nullptr;
  std::map<std::tuple<std::string, bool, bool, int>, Face> faces_;
};

// The headless toolkit measuring with the screen's faces.
class ScreenMeasuringBackend : public ui::HeadlessBackend {
 public:
  explicit ScreenMeasuringBackend(ScreenFonts& fonts) : fonts_(fonts) {}
  int textWidthTwips(const ui::Font& f, const std::string& text) override {
    return int(std::lround(fonts_.width(ui::ScreenFaceOf(f), text) * ui::TwipsPerPixel));
  }
  int textHeightTwips(const ui::Font& f) override { return fonts_.lineHeight(ui::ScreenFaceOf(f)) * ui::TwipsPerPixel; }

 private:
  ScreenFonts& fonts_;
};
