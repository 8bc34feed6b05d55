// The program's own mouse pointers: 32 x 32 RGBA pictures in the program folder, drawn at
// build time, with the hot spot (the pixel that points) of each.
#pragma once

namespace platform {

struct PointerPicture {
  const char* file;  // name in the program folder
  int hotX, hotY;    // pixels from the top-left corner
};

// A hand with the index finger up; points with the fingertip. Used by link labels
// ("Symbol Lookup", the mail line of the splash window, the ratio-chart links) and the ticker.
inline constexpr PointerPicture kLinkPointer{"link.cur.png", 6, 1};

// An arrow above a small dotted frame; points with the arrow's tip. Used by the data sheet's
// grid over its link column.
inline constexpr PointerPicture kGridPointer{"grid.cur.png", 16, 8};

inline constexpr int kPointerSize = 32;

}  // namespace platform
