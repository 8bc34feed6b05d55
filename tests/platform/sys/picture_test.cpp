// Picture files: the program's own pictures as the build draws them, and the probe that tells
// a picture's format and size from the file's bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sys/PictureFile.h"
#include "platform/sys/PointerPictures.h"

namespace {

namespace fs = std::filesystem;
using platform::PictureInfo;
using platform::ProbePicture;
using Bytes = std::vector<unsigned char>;

const fs::path kBin = PELLANDOR_BIN_DIR;

// A file that can't be opened gives an empty result and no error, so a caller that indexes the
// bytes has to check their number first.
Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes, highest first, as PNG stores its numbers: 00 00 01 E0 gives 480. Nothing is
// checked here, so i + 3 must lie inside b.
std::uint32_t Be32(const Bytes& b, std::size_t i) {
  return std::uint32_t(b[i]) << 24 | std::uint32_t(b[i + 1]) << 16 | std::uint32_t(b[i + 2]) << 8 | b[i + 3];
}

// The CRC-32 that PNG uses, worked out bit by bit, low bit first, without a table. The start value
// and the final inversion belong to the definition: no bytes give 0, and the text 123456789 gives
// 0xCBF43926.
std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// ---- The pictures the build draws ----

struct Drawn {
  const char* file;
  // In pixels and compared exactly, at 15 twips a pixel: 750 x 375 twips make 50 x 25.
  int width, height;
};

// Every picture the program loads, at the size its place in the windows needs.
const Drawn kDrawn[] = {
    // Picture buttons, 750 x 375 twips.
    {"B1.kep", 50, 25}, {"B2.kep", 50, 25}, {"B3.kep", 50, 25}, {"B4.kep", 50, 25},
    // Current-prices rows: arrows and target alerts in front of the row text.
    {"up.kep", 21, 21}, {"dn.kep", 21, 21}, {"Low.kep", 21, 21}, {"High.kep", 21, 21},
    // The splash window's picture, 4500 x 4545 twips.
    {"splash.kep", 300, 303},
    // Bar styles: a bar the size of a 465 x 21 row, a marker that fits in it one pixel down.
    {"NeonBlue", 465, 21}, {"NeonBlueB", 14, 19},
    {"NeonGreen", 465, 21}, {"NeonGreenB", 14, 19},
    {"NeonRed", 465, 21}, {"NeonRedB", 14, 19},
    {"GoldMetal", 465, 21}, {"GoldMetalB", 14, 19},
    {"GreenMetal", 465, 21}, {"GreenMetalB", 14, 19},
    {"GlassBlue", 465, 21}, {"GlassBlueB", 14, 19},
    {"GlassGreen", 465, 21}, {"GlassGreenB", 14, 19},
    {"GlassRed", 465, 21}, {"GlassRedB", 14, 19},
    {"PlasticBlue", 465, 21}, {"PlasticBlueB", 14, 19},
    {"PlasticGreen", 465, 21},
    {"PlasticViolet", 465, 21}, {"PlasticVioletB", 14, 19},
    // Window and tray icons, pointers.
    {"pellandor.png", 32, 32}, {"pellandor16.png", 16, 16},
    {"link.cur.png", 32, 32}, {"grid.cur.png", 32, 32},
};

TEST(DrawnPictures, EachProbesAsPngOfItsSize) {
  for (const Drawn& d : kDrawn) {
    SCOPED_TRACE(d.file);
    auto info = ProbePicture((kBin / d.file).string());
    // Ends the whole test at the first picture that does not probe, since the lines below read
    // through info.
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->format, PictureInfo::Png);
    EXPECT_EQ(info->width, d.width);
    EXPECT_EQ(info->height, d.height);
  }
}

// A reader may refuse a file whose later chunks are damaged even though its header probes
// well, so every chunk of every picture is checked: IHDR first, intact CRCs, a zlib stream in
// the image data, IEND last with nothing after it.
TEST(DrawnPictures, EveryChunkIsIntact) {
  for (const Drawn& d : kDrawn) {
    SCOPED_TRACE(d.file);
    const Bytes b = ReadAll(kBin / d.file);
    ASSERT_GT(b.size(), 8u);
    std::size_t pos = 8;
    std::vector<std::string> types;
    bool zlibHeaderOk = false;
    // A chunk takes at least 12 bytes, 4 each for length, type and CRC. A shorter remainder ends
    // the loop with pos before the end, which the comparison after the loop reports.
    while (pos + 12 <= b.size()) {
      const std::uint32_t len = Be32(b, pos);
      // Has to come before the CRC is read: a damaged length would send the reads past the end of
      // b.
      ASSERT_LE(pos + 12 + len, b.size());
      const std::string type(b.begin() + pos + 4, b.begin() + pos + 8);
      // The CRC covers the type and the data but not the length. For a 13-byte IHDR at pos 8, the
      // 17 bytes from 12 on are summed and compared with the number at 29.
      EXPECT_EQ(Crc32(&b[pos + 4], len + 4), Be32(b, pos + 8 + len)) << type;
      // Image data split over several IDAT chunks is one zlib stream, so its header is looked for
      // in the first chunk of a run.
      if (type == "IDAT" && types.empty() == false && types.back() != "IDAT" && len >= 2) {
        // The low four bits name method 8, deflate, and the first two bytes taken as one number
        // must divide by 31: 78 9C is 30876, or 31 x 996.
        zlibHeaderOk = (b[pos + 8] & 0x0f) == 8 && ((b[pos + 8] << 8) | b[pos + 9]) % 31 == 0;
      }
      types.push_back(type);
      pos += 12 + len;
    }
    EXPECT_EQ(pos, b.size());
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_EQ(types.back(), "IEND");
    EXPECT_TRUE(zlibHeaderOk);
  }
}

TEST(DrawnPictures, PointerHotSpotsLieOnTheirPictures) {
  for (const auto& p : {platform::kLinkPointer, platform::kGridPointer}) {
    SCOPED_TRACE(p.file);
    auto info = ProbePicture((kBin / p.file).string());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->width, platform::kPointerSize);
    EXPECT_GE(p.hotX, 0);
    EXPECT_LT(p.hotX, info->width);
    EXPECT_GE(p.hotY, 0);
    EXPECT_LT(p.hotY, info->height);
  }
}

// ---- Hand-made headers ----

class Bin {
 public:
  // A value keeps just its low 8 bits. Like the other writers, this returns the object itself, so
  // calls chain in the order of the file's bytes.
  Bin& raw(std::initializer_list<int> bytes) {
    for (int v : bytes) b_.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  Bin& text(const std::string& s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  // Low byte first, as BMP and GIF store numbers: 303 becomes 2F 01, where be16 writes 01 2F for
  // JPEG. Bits above the sixteenth are dropped.
  Bin& le16(std::uint32_t v) { return raw({int(v & 0xff), int(v >> 8 & 0xff)}); }
  Bin& le32(std::uint32_t v) { return le16(v & 0xffff).le16(v >> 16); }
  Bin& be16(std::uint32_t v) { return raw({int(v >> 8 & 0xff), int(v & 0xff)}); }
  Bin& zeros(int n) {
    b_.insert(b_.end(), std::size_t(n), 0);
    return *this;
  }
  Bytes bytes() const { return b_; }
  Bytes cut(std::size_t n) const { return Bytes(b_.begin(), b_.begin() + std::ptrdiff_t(std::min(n, b_.size()))); }

 private:
  Bytes b_;
};

// The PNG signature and IHDR of a 640 x 480 RGBA picture, with its CRC.
Bin PngHeader() {
  // The chain ends in a reference to the temporary Bin, which is copied into the result before the
  // temporary goes. The 33 bytes stop after IHDR, so the probe has to manage without image data.
  return Bin().raw({0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
                    0x52, 0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x01, 0xe0, 0x08, 0x06, 0x00, 0x00, 0x00, 0x35,
                    0xd1, 0xdc, 0xe4});
}

// A Windows bitmap with the 40-byte header.
Bin BmpInfo(std::int32_t w, std::int32_t h) {
  // These are the 54 bytes of headers, 14 + 40; the 16 bytes of pixels that the size field of 70
  // counts are left out. A negative height marks a top-down bitmap, and -200 is written as 38 FF
  // FF FF.
  return Bin().text("BM").le32(70).le32(0).le32(54).le32(40).le32(std::uint32_t(w)).le32(std::uint32_t(h))
      .le16(1).le16(24).le32(0).le32(16).zeros(16);
}

Bin Gif(const char* version, int w, int h) { return Bin().text(version).le16(w).le16(h).raw({0xf7, 0, 0}); }

// A baseline JPEG start: SOI, a JFIF APP0 segment, a quantisation table, then the frame.
Bin JpegStart() {
  Bin b;
  // A segment's length counts its own two bytes: 2 + 4 + 4 + 2 + 2 + 2 makes the 16 here, and 2 +
  // 65 the 67 below. A reader finds the next marker by these numbers, so they must match what is
  // written.
  b.raw({0xFF, 0xD8, 0xFF, 0xE0}).be16(16).text("JFIF").raw({0, 1, 1, 0}).be16(1).be16(1).raw({0, 0});
  b.raw({0xFF, 0xDB}).be16(67).zeros(65);
  return b;
}
Bin JpegFrame(Bin b, int sof, int w, int h) {
  // JPEG puts the height before the width. The length 17 is 2 for itself, 1 for the precision, 4
  // for the size and 10 for the components.
  b.raw({0xFF, sof}).be16(17).raw({8}).be16(h).be16(w).raw({3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  b.raw({0xFF, 0xDA}).be16(12).zeros(10);
  return b;
}

const char* const kXpm =
    "/* XPM */\n"
    "static char * sample_xpm[] = {\n"
    "/* columns rows colors chars-per-pixel */\n"
    "\"24 13 2 1 \",\n"
    "\"  c None\",\n"
    "\". c #000000\",\n";

class PictureProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("pellandor_picture_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Opening truncates, so a name used again holds just the new content. The stream closes on
  // return, which puts the bytes in the file before the caller probes the path.
  std::string Write(const std::string& name, const Bytes& content) {
    fs::path p = dir_ / name;
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    return p.string();
  }
  fs::path dir_;
};

TEST_F(PictureProbe, ReadsFormatAndSizeFromTheHeader) {
  Bin app1;  // a large Exif segment before the frame, as cameras write it
  app1.raw({0xFF, 0xD8, 0xFF, 0xE1}).be16(20002).zeros(20000);
  Bin filled;  // fill bytes before a marker are allowed
  filled.raw({0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xE0}).be16(4).zeros(2);
  struct Case {
    const char* what;
    const char* name;
    Bytes content;
    PictureInfo::Format format;
    int w, h;
  };
  // Several names contradict their content, such as a JPEG called photo.png, so a probe that went
  // by the extension would fail. The GIF height of 65535 is the largest its 16-bit field holds and
  // would come out as -1 if read as signed.
  const Case cases[] = {
      {"png header", "pic.png", PngHeader().bytes(), PictureInfo::Png, 640, 480},
      {"png under another name", "pic.gif", PngHeader().bytes(), PictureInfo::Png, 640, 480},
      {"bmp, bottom-up", "pic.bmp", BmpInfo(300, 200).bytes(), PictureInfo::Bmp, 300, 200},
      {"bmp, top-down", "pic", BmpInfo(300, -200).bytes(), PictureInfo::Bmp, 300, 200},
      {"bmp, 12-byte header", "old.bmp",
       Bin().text("BM").le32(32).le32(0).le32(26).le32(12).le16(50).le16(25).le16(1).le16(24).zeros(6).bytes(),
       PictureInfo::Bmp, 50, 25},
      {"gif89a", "anim.kep", Gif("GIF89a", 465, 21).bytes(), PictureInfo::Gif, 465, 21},
      {"gif87a", "old.gif", Gif("GIF87a", 1, 65535).bytes(), PictureInfo::Gif, 1, 65535},
      {"jpeg baseline", "photo.jpg", JpegFrame(JpegStart(), 0xC0, 300, 303).bytes(), PictureInfo::Jpeg, 300, 303},
      {"jpeg progressive", "photo.png", JpegFrame(JpegStart(), 0xC2, 1024, 768).bytes(), PictureInfo::Jpeg, 1024,
       768},
      {"jpeg with large exif", "exif.jpg", JpegFrame(app1, 0xC0, 4000, 3000).bytes(), PictureInfo::Jpeg, 4000,
       3000},
      {"jpeg with fill bytes", "fill.jpg", JpegFrame(filled, 0xC1, 7, 9).bytes(), PictureInfo::Jpeg, 7, 9},
      {"xpm", "icon.xpm", Bin().text(kXpm).bytes(), PictureInfo::Xpm, 24, 13},
      {"xpm after blank lines", "icon", Bin().text(std::string("\n\n") + kXpm).bytes(), PictureInfo::Xpm, 24, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto info = ProbePicture(Write(c.name, c.content));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->format, c.format);
    EXPECT_EQ(info->width, c.w);
    EXPECT_EQ(info->height, c.h);
  }
}

TEST_F(PictureProbe, RefusesWhatIsNoUsablePicture) {
  Bytes badCrc = PngHeader().bytes();
  // Byte 20 is the top byte of the height, after 8 of signature, 4 of length, 4 of type and 4 of
  // width. The height becomes 16777696, still above 0, so it is the CRC that gives the damage
  // away.
  badCrc[20] ^= 0x01;  // height changed, CRC not
  Bin scanFirst;
  scanFirst.raw({0xFF, 0xD8, 0xFF, 0xDA}).be16(12).zeros(10);
  const Bytes realPng = ReadAll(kBin / "splash.kep");
  struct Case {
    const char* what;
    Bytes content;
  };
  // The PNG without an IHDR is padded to 33 bytes, as long as PngHeader, so shortness is not what
  // refuses it. The JPEG cut inside its frame keeps 6 bytes of it and ends after the first byte of
  // the height.
  const Case cases[] = {
      {"empty file", {}},
      {"text renamed to .kep", Bin().text("This is not a picture.\n").bytes()},
      {"text beginning with BM", Bin().text("BMW and other makers, a list of shares to watch\n").bytes()},
      {"png signature only", PngHeader().cut(8)},
      {"png cut inside IHDR", PngHeader().cut(24)},
      {"picture file cut short", Bytes(realPng.begin(), realPng.begin() + 20)},
      {"png with a damaged IHDR", badCrc},
      {"png with no IHDR chunk", Bin().raw({0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a}).zeros(25).bytes()},
      {"bmp cut before its size", BmpInfo(300, 200).cut(20)},
      {"bmp of width 0", BmpInfo(0, 10).bytes()},
      {"bmp with an unknown header size", Bin().text("BM").zeros(12).le32(33).le32(5).le32(5).le16(1).zeros(4).bytes()},
      {"gif cut before its size", Gif("GIF89a", 10, 10).cut(8)},
      {"gif of height 0", Gif("GIF89a", 10, 0).bytes()},
      {"gif of an unknown version", Gif("GIF90a", 10, 10).bytes()},
      {"jpeg scan before any frame", scanFirst.bytes()},
      {"jpeg cut inside a segment", JpegStart().cut(30)},
      {"jpeg cut inside its frame", JpegFrame(JpegStart(), 0xC0, 300, 303).cut(JpegStart().bytes().size() + 6)},
      {"jpeg start only", Bin().raw({0xFF, 0xD8, 0xFF}).bytes()},
      {"xpm without its values", Bin().text("/* XPM */\nstatic char * x[] = {\n").bytes()},
      {"xpm with too few values", Bin().text("/* XPM */\nstatic char * x[] = {\n\"16 16\",\n").bytes()},
      {"xpm with an unclosed comment", Bin().text("/* XPM */\n/* \"16 16 2 1\"").bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ProbePicture(Write("file.kep", c.content)).has_value());
  }
}

TEST_F(PictureProbe, RefusesMissingPathsAndFolders) {
  EXPECT_FALSE(ProbePicture("").has_value());
  EXPECT_FALSE(ProbePicture((dir_ / "no such file.kep").string()).has_value());
  // SetUp made this folder, so a check that the path exists would not be enough to refuse it.
  EXPECT_FALSE(ProbePicture(dir_.string()).has_value());
}

}  // namespace
