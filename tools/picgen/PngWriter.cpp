/*
 * Turns raw pixel bytes into a complete PNG in memory and saves byte vectors to disk. EncodePng
 * puts a filter byte before each row, wraps the rows in a zlib stream and frames them as chunks.
 * Adler-32 guards the uncompressed rows, CRC-32 each chunk. Calls share only the CRC table, built
 * on first use.
 */
#include "PngWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace picgen {

namespace {

// Each entry is the remainder of one byte value, worked out lowest bit first; the polynomial is
// bit-reversed to match, so Crc32 has to shift right too.
const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v >> 24));
  out.push_back(std::uint8_t(v >> 16));
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  PutBe32(out, std::uint32_t(data.size()));
  // The CRC covers type and data but not the length, so start is taken after the length is
  // written.
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> ZlibStored(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> z;
  z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
  z.push_back(0x78);  // deflate, 32K window
  z.push_back(0x01);  // no preset dictionary, fastest; 0x7801 is a multiple of 31
  std::size_t pos = 0;
  // A block's length field has 16 bits, so 70000 bytes become blocks of 65535 and 4465. Testing at
  // the end still gives empty input its one final block.
  do {
    std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
    bool last = pos + len == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(std::uint8_t(len & 0xff));
    z.push_back(std::uint8_t(len >> 8));
    z.push_back(std::uint8_t(~len & 0xff));
    z.push_back(std::uint8_t((~len >> 8) & 0xff));
    z.insert(z.end(), raw.begin() + std::ptrdiff_t(pos), raw.begin() + std::ptrdiff_t(pos + len));
    pos += len;
  } while (pos < raw.size());
  PutBe32(z, Adler32(raw.data(), raw.size()));
  return z;
}

}  // namespace

// Inverting on entry and exit lets a caller pass an earlier result as crc and continue over the
// next piece.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  const auto& t = CrcTable();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = t[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t a = 1, b = 0;
  for (std::size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

// pixels must hold at least width * height * bpp bytes. A 21-pixel RGBA row takes 84 bytes there
// and 85 in raw.
std::vector<std::uint8_t> EncodePng(int width, int height, bool withAlpha, const std::vector<std::uint8_t>& pixels) {
  const std::size_t bpp = withAlpha ? 4 : 3;
  const std::size_t stride = std::size_t(width) * bpp;
  std::vector<std::uint8_t> raw;
  raw.reserve((stride + 1) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    auto row = pixels.begin() + std::ptrdiff_t(std::size_t(y) * stride);
    raw.insert(raw.end(), row, row + std::ptrdiff_t(stride));
  }

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> ihdr;
  PutBe32(ihdr, std::uint32_t(width));
  PutBe32(ihdr, std::uint32_t(height));
  ihdr.push_back(8);                     // bits per sample
  ihdr.push_back(withAlpha ? 6 : 2);     // colour type: RGBA or RGB
  ihdr.push_back(0);                     // compression: deflate
  ihdr.push_back(0);                     // filter method
  ihdr.push_back(0);                     // no interlace
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", ZlibStored(raw));
  PutChunk(png, "IEND", {});
  return png;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; buffered bytes may
  // fail only here.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace picgen
