// The draws of the gathering, smoke and explosion effects, all from the
// program-wide engine: r a fraction in [0, 1), t the same through
// RandomRange (in double), w a raw word; and the angles they are scaled by.
#pragma once

#include <cstdint>

#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"
#include "plib/xorshift.h"

namespace efEffect::smoke_random {

inline float R() { return RandomFraction(); }
inline double T() { return RandomRange({0.0, 1.0}); }
inline uint32_t W() { return plovik::Xorshift::next_global(); }

// colour with its alpha A scaled to ⌊A × (base + (w mod spread)) / 255⌋.
inline uint32_t ScaledAlpha(uint32_t colour, uint32_t base, uint32_t spread) {
  const uint32_t alpha = (colour >> 24) * (base + W() % spread) / 255u;
  return alpha << 24 | (colour & 0x00FFFFFFu);
}

inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kQuarterPi = 0.7853982f;

}  // namespace efEffect::smoke_random
