// Conversions of a figure's computed amounts into the bytes and keys it
// stores: they stop at their bounds, and a NaN gives a fixed value instead of
// an undefined conversion.
#pragma once

#include <cmath>
#include <cstdint>

#include "plib/saturate.h"

namespace plovik::puppet {

// trunc(value + 0.5) held in [0, 255]; NaN gives 0.
inline int32_t rounded_byte(double value) noexcept {
  const int32_t rounded = saturate_int32(value + 0.5);
  return rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded);
}

// A factor in [0, 1] as a byte: clamped, times 255, rounded; NaN gives 0.
inline int32_t unit_byte(double factor) noexcept {
  if (std::isnan(factor)) return 0;
  return rounded_byte((factor < 0 ? 0 : (factor > 1 ? 1 : factor)) * 255.0);
}

// A projected depth as a sort key: a NaN (a figure placed at a NaN point)
// sorts as the far plane, so the render list's order stays strict.
inline float depth_key(float z) noexcept { return std::isnan(z) ? 1.0f : z; }

}  // namespace plovik::puppet
