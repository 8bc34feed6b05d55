#include "platform/sys/PictureFile.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace platform {

namespace {

using Bytes = std::vector<unsigned char>;

// Random access to the file's bytes; a read past the end gives fewer bytes.
class File {
 public:
  explicit File(const std::string& path) : in_(path, std::ios::binary) {}
  bool ok() const { return bool(in_); }
  Bytes Read(std::uint64_t offset, std::size_t count) {
    Bytes out(count);
    in_.clear();
    in_.seekg(std::streamoff(offset));
    if (!in_) return {};
    in_.read(reinterpret_cast<char*>(out.data()), std::streamsize(count));
    out.resize(std::size_t(in_.gcount()));
    return out;
  }

 private:
  std::ifstream in_;
};

std::uint32_t Be32(const Bytes& b, std::size_t i) {
  return std::uint32_t(b[i]) << 24 | std::uint32_t(b[i + 1]) << 16 | std::uint32_t(b[i + 2]) << 8 | b[i + 3];
}
std::uint32_t Be16(const Bytes& b, std::size_t i) { return std::uint32_t(b[i]) << 8 | b[i + 1]; }
std::uint32_t Le32(const Bytes& b, std::size_t i) {
  return std::uint32_t(b[i]) | std::uint32_t(b[i + 1]) << 8 | std::uint32_t(b[i + 2]) << 16 | std::uint32_t(b[i + 3]) << 24;
}
std::uint32_t Le16(const Bytes& b, std::size_t i) { return std::uint32_t(b[i]) | std::uint32_t(b[i + 1]) << 8; }

bool StartsWith(const Bytes& b, const char* sig, std::size_t n) {
  return b.size() >= n && std::memcmp(b.data(), sig, n) == 0;
}

std::optional<PictureInfo> Sized(PictureInfo::Format f, std::int64_t w, std::int64_t h) {
  if (w < 1 || h < 1 || w > INT_MAX || h > INT_MAX) return std::nullopt;
  return PictureInfo{f, int(w), int(h)};
}

std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
  return ~c;
}

// PNG: the signature, then the IHDR chunk, which must be whole and intact.
std::optional<PictureInfo> ProbePng(const Bytes& b) {
  if (b.size() < 33) return std::nullopt;
  if (Be32(b, 8) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0) return std::nullopt;
  if (Crc32(&b[12], 17) != Be32(b, 29)) return std::nullopt;
  const std::uint32_t w = Be32(b, 16), h = Be32(b, 20);
  if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return std::nullopt;
  return Sized(PictureInfo::Png, w, h);
}

// BMP: the 14-byte file header, then the bitmap header, whose own size tells its layout:
// 12 bytes (16-bit sizes) or one of the longer Windows and OS/2 headers (32-bit sizes; a
// negative height is a top-down bitmap). Either way one colour plane follows the size.
std::optional<PictureInfo> ProbeBmp(const Bytes& b) {
  if (b.size() < 18) return std::nullopt;
  const std::uint32_t headerSize = Le32(b, 14);
  if (headerSize == 12) {
    if (b.size() < 24 || Le16(b, 22) != 1) return std::nullopt;
    return Sized(PictureInfo::Bmp, Le16(b, 18), Le16(b, 20));
  }
  static constexpr std::uint32_t kLongHeaders[] = {16, 40, 52, 56, 64, 108, 124};
  bool known = false;
  for (std::uint32_t k : kLongHeaders) known = known || headerSize == k;
  if (!known || b.size() < 28 || Le16(b, 26) != 1) return std::nullopt;
  const std::int64_t w = std::int32_t(Le32(b, 18));
  std::int64_t h = std::int32_t(Le32(b, 22));
  if (h < 0) h = -h;
  return Sized(PictureInfo::Bmp, w, h);
}

// GIF: the signature and version, then the logical screen's width and height.
std::optional<PictureInfo> ProbeGif(const Bytes& b) {
  if (b.size() < 10) return std::nullopt;
  return Sized(PictureInfo::Gif, Le16(b, 6), Le16(b, 8));
}

// JPEG: walks the segments from the start-of-image marker to the first start-of-frame
// segment, which holds the size. A scan or the end before it means no usable size.
std::optional<PictureInfo> ProbeJpeg(File& f) {
  std::uint64_t pos = 2;
  for (int segments = 0; segments < 10000; ++segments) {
    Bytes m = f.Read(pos, 2);
    if (m.size() < 2 || m[0] != 0xFF) return std::nullopt;
    unsigned marker = m[1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++pos;
      continue;
    }
    pos += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // markers without a length
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    Bytes len = f.Read(pos, 2);
    if (len.size() < 2) return std::nullopt;
    const std::uint32_t length = Be16(len, 0);
    if (length < 2) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      Bytes sof = f.Read(pos + 2, 5);  // precision, height, width
      if (length < 7 || sof.size() < 5) return std::nullopt;
      return Sized(PictureInfo::Jpeg, Be16(sof, 3), Be16(sof, 1));
    }
    pos += length;
  }
  return std::nullopt;
}

// XPM (version 3): the "/* XPM */" comment, a C array of strings, and as its first string
// "width height colours characters-per-pixel".
std::optional<PictureInfo> ProbeXpm(const Bytes& b) {
  const std::string text(b.begin(), b.end());
  std::size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string::npos || text.compare(i, 9, "/* XPM */") != 0) return std::nullopt;
  i += 9;
  // The first string outside comments.
  while (i < text.size()) {
    if (text.compare(i, 2, "/*") == 0) {
      std::size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) return std::nullopt;
      i = end + 2;
    } else if (text[i] == '"') {
      break;
    } else {
      ++i;
    }
  }
  if (i >= text.size()) return std::nullopt;
  const std::size_t close = text.find('"', i + 1);
  if (close == std::string::npos) return std::nullopt;
  const std::string values = text.substr(i + 1, close - i - 1);
  long v[4];
  const char* p = values.c_str();
  for (long& n : v) {
    char* end = nullptr;
    n = std::strtol(p, &end, 10);
    if (end == p) return std::nullopt;
    p = end;
  }
  if (v[2] < 1 || v[3] < 1) return std::nullopt;
  return Sized(PictureInfo::Xpm, v[0], v[1]);
}

}  // namespace

std::optional<PictureInfo> ProbePicture(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  File f(path);
  if (!f.ok()) return std::nullopt;
  // Enough for every header read here but the JPEG segments, which are read as walked.
  const Bytes head = f.Read(0, 4096);

  if (StartsWith(head, "\x89PNG\r\n\x1a\n", 8)) return ProbePng(head);
  if (StartsWith(head, "GIF87a", 6) || StartsWith(head, "GIF89a", 6)) return ProbeGif(head);
  if (StartsWith(head, "\xFF\xD8\xFF", 3)) return ProbeJpeg(f);
  if (StartsWith(head, "BM", 2)) return ProbeBmp(head);
  return ProbeXpm(head);
}

}  // namespace platform
