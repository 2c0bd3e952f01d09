// Conversions of computed amounts (levels, money, counts, positions) to stored
// integers and floats that stop at the type's bounds instead of wrapping or
// trapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace plovik {

// Truncates toward zero; values past either bound give that bound, NaN gives 0.
inline int32_t saturate_int32(double value) noexcept {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The nearest float; values past the float range, infinities included, give
// its largest finite value of their sign. NaN stays NaN (a value not given).
inline float saturate_float(double value) noexcept {
  constexpr double largest = std::numeric_limits<float>::max();
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= largest) return std::numeric_limits<float>::max();
  if (value <= -largest) return std::numeric_limits<float>::lowest();
  return static_cast<float>(value);
}

// a + b, held at the int32 bounds.
inline int32_t saturating_add(int32_t a, int32_t b) noexcept {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// A counter one up, held at its largest value.
template <class T>
inline T saturating_increment(T value) noexcept {
  return value == std::numeric_limits<T>::max() ? value : static_cast<T>(value + 1);
}

}  // namespace plovik
