// Writes PNG files without a compression library: the image data goes into "stored"
// deflate blocks, which every PNG reader accepts. The program's pictures are small, so the
// files stay small enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace picgen {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);

// pixels: rows top to bottom, 4 bytes (RGBA) or 3 bytes (RGB) a pixel.
std::vector<std::uint8_t> EncodePng(int width, int height, bool withAlpha, const std::vector<std::uint8_t>& pixels);
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace picgen
