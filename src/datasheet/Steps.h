// How the data sheet's handlers run their steps: a step that fails (a grid index past its
// columns, a page that cannot be read, a number out of range) is skipped and the next one
// runs. The 16-bit numbers of the window fail the same way when a value leaves their range.
#pragma once

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>

namespace sheets {

template <class F>
void Step(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

// v as a 16-bit number; std::overflow_error outside -32768..32767.
inline int16_t ToInt16(long long v) {
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
    throw std::overflow_error("Overflow");
  return int16_t(v);
}

// The nearest whole number, an exact half to the even neighbour.
inline long long RoundHalfEven(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 9.0e18) throw std::overflow_error("Overflow");
  double down = std::floor(v), rest = v - down;
  long long n = (long long)down;
  if (rest > 0.5 || (rest == 0.5 && n % 2 != 0)) ++n;
  return n;
}

inline int16_t RoundToInt16(double v) { return ToInt16(RoundHalfEven(v)); }

// The nearest whole number as a 32-bit number; std::overflow_error beyond.
inline int32_t RoundToInt32(double v) {
  long long n = RoundHalfEven(v);
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
    throw std::overflow_error("Overflow");
  return int32_t(n);
}

}  // namespace sheets
