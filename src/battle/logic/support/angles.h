// Angle arithmetic of the rules in single precision: wrapping into one
// period, the 8-way facing of an offset and the length the rules' hypot gives.
#pragma once

#include <cstdint>

#include "stratum/grid/grid_types.h"

namespace plovik::battle {

// One turn in single precision, as the facing arithmetic uses it.
inline constexpr float kTurn = 6.2831855f;

// Values wrapped into [0, period).
struct cyclic_t {
  float period = kTurn;

  // A negative value first becomes value + (1 + floor(-value / period)) x
  // period, then the remainder by the period is taken. A period of 0 or less
  // gives 0; an infinite value 0 when negative, else the period; a NaN value
  // or period, or an infinite period, NaN.
  float wrap(float value) const;
};

// The facing 0 to 7 (0 north, clockwise) of the offset (x, z) on the grid:
// atan2(z, x) + pi/2 wrapped into one turn, in eighths of a turn rounded to
// the nearest with ties to even, modulo 8; -1 for the zero offset.
int32_t direction_of_f(float x, float z);

// The float square root of a.x * a.x + b.x * b.x, as the rules define it
// (both x components; nothing calls it).
float hypot_f(horizontal_t<float> a, horizontal_t<float> b);

}  // namespace plovik::battle
