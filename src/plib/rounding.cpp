#include "plib/rounding.h"

#include <cmath>
#include <cstdint>

float round_half_even(float x) {
  const float s = x < 0 ? -0.5f : 0.5f;
  const float c = x + s;
  float r = static_cast<float>(c < 0 ? std::ceil(static_cast<double>(c)) : std::floor(static_cast<double>(c)));
  if (static_cast<float>(static_cast<double>(x) - std::floor(static_cast<double>(x))) == 0.5f) {
    // Truncation of an out-of-range float would be undefined; such values are
    // integers already and never reach a tie.
    if (std::fabs(r) < 2147483648.0f && (static_cast<int32_t>(r) & 1)) r = x >= 0 ? r - 1 : r + 1;
  }
  return r;
}
