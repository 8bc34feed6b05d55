// Lengths and cuts of a text counted in characters: the program keeps its texts in UTF-8, and
// "É" is one character although it takes two bytes. A byte that does not continue a character
// starts one, so a stray byte of a text that is not UTF-8 counts as one character of its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

inline bool ContinuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The number of characters of the text.
inline std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if (!ContinuesCharacter(c)) ++n;
  return n;
}

// Where character n (from 0) of the text starts, in bytes; the text's size when it has no
// more characters.
inline std::size_t CharOffset(std::string_view s, std::size_t n) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!ContinuesCharacter(s[i])) {
      if (n == 0) return i;
      --n;
    }
  return s.size();
}

// The first n characters of the text (all of it when it is shorter).
inline std::string_view LeftChars(std::string_view s, std::size_t n) { return s.substr(0, CharOffset(s, n)); }

}  // namespace platform
