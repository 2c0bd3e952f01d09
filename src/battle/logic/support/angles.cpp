/*
 * Turns a grid offset into one of eight facings by taking its float angle, wrapping it into one
 * turn and rounding to eighths.
 */
#include "battle/logic/support/angles.h"

#include <cmath>
#include <limits>

#include "plib/rounding.h"

namespace plovik::battle {

float cyclic_t::wrap(float value) const {
  if (std::isnan(value) || std::isnan(period) || std::isinf(period))
    return std::numeric_limits<float>::quiet_NaN();
  if (period <= 0.0f) return 0.0f;
  if (std::isinf(value)) return value < 0.0f ? 0.0f : period;
  if (value < 0.0f) value += (1.0f + std::floor(-value / period)) * period;
  // A value of -period has been shifted up to exactly period, which the remainder brings to 0.
  return std::fmod(value, period);
}

int32_t direction_of_f(float x, float z) {
  if (x == 0.0f && z == 0.0f) return -1;
  const float angle = cyclic_t{kTurn}.wrap(static_cast<float>(std::atan2(z, x)) + 1.5707964f);
  const auto k = static_cast<int32_t>(round_half_even(angle * 8.0f / kTurn));
  // An angle just short of a full turn rounds to 8 and folds to 0.
  return (k % 8 + 8) % 8;
}

float hypot_f(horizontal_t<float> a, horizontal_t<float> b) { return std::sqrt(a.x * a.x + b.x * b.x); }

}  // namespace plovik::battle
