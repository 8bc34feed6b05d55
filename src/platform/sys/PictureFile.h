// Recognising picture files. The program loads its pictures by whatever name they carry
// (".kep", the bare names of the bar styles, ".png"), so the format is told by the file's
// first bytes, never by its name, and the pixel size is read from the format's header.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct PictureInfo {
  enum Format { Png, Bmp, Gif, Jpeg, Xpm } format;
  int width, height;  // pixels, both at least 1
};

// The format and size of the picture file at path; nothing when the file is missing,
// unreadable, empty, cut short before its size, of a format not listed, or gives a size
// below 1 pixel.
std::optional<PictureInfo> ProbePicture(const std::string& path);

}  // namespace platform
