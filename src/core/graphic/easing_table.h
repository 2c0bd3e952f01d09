// The shared easing curves of animations and effects: 23 functions of a
// fraction, each result rounded to single precision.
#pragma once

#include <cstddef>

namespace plovik {

using easing_fn = float (*)(double t);

constexpr size_t kEasingCount = 23;

// Indexed 0 to 22; u below is 2 × min(t, 1 − t):
// 0 one, 1 t, 2 sin(πt/2), 3 (cos(π(1−t))+1)/2, 4..7 one to four square roots
// of t, 8 one, 9..11 t², t³, t⁴, 12 u, 13 sin(πt), 14 (cos(π(2t−1))+1)/2,
// 15..18 one to four square roots of u, 19 one, 20..22 u², u³, u⁴.
// A root of a negative value (a fraction outside 0..1) is taken as the root of
// 0, so no NaN leaves the table.
extern const easing_fn easing_table[kEasingCount];

// The entry's value, or t itself for an index outside the table.
float Ease(int index, double t);

}  // namespace plovik
