// The shared easing curves of animations and effects: 23 functions of a
// fraction, each result rounded to single precision, and a few curves that
// effects pass directly.
#pragma once

#include <cstddef>

namespace plovik {

using easing_fn = float (*)(double t);

constexpr size_t kEasingCount = 23;

// The table's entries by name; u below is 2 × min(t, 1 − t), rounded to float
// before the root and power entries use it. A root of a negative value (a
// fraction outside 0..1) is taken as the root of 0, so no NaN leaves them.
float EaseOne(double t);         // 0: 1
float EaseLinear(double t);      // 1: t
float EaseSineOut(double t);     // 2: sin(πt/2)
float EaseSmooth(double t);      // 3: (1 + cos(π(1 − t))) / 2
float EaseSqrt(double t);        // 4: √t
float EaseRoot4(double t);       // 5: √√t
float EaseRoot8(double t);       // 6: t^(1/8), three square roots
float EaseRoot16(double t);      // 7: t^(1/16), four square roots
float EasePowOne(double t);      // 8: 1^t, always 1
float EaseSquare(double t);      // 9: t²
float EaseCube(double t);        // 10: t³
float EaseQuartic(double t);     // 11: t⁴
float EaseTriangle(double t);    // 12: u
float EaseSineBump(double t);    // 13: sin(πt)
float EaseSmoothBump(double t);  // 14: (1 + cos(π(2t − 1))) / 2
float EaseTriSqrt(double t);     // 15: √u
float EaseTriRoot4(double t);    // 16: √√u
float EaseTriRoot8(double t);    // 17: u^(1/8)
float EaseTriRoot16(double t);   // 18: u^(1/16)
float EaseTriPowOne(double t);   // 19: 1^u, always 1
float EaseTriSquare(double t);   // 20: u²
float EaseTriCube(double t);     // 21: u³
float EaseTriQuartic(double t);  // 22: u⁴

// Indexed 0 to 22, the functions above in that order.
extern const easing_fn easing_table[kEasingCount];

// The entry's value, or t itself for an index outside the table.
float Ease(int index, double t);

// Curves outside the table: |sin(nπt)| pulses, and a flicker that takes one
// word of the program-wide engine and gives 0 when it is odd, else t.
float EaseAbsSin2(double t);
float EaseAbsSin3(double t);
float EaseAbsSin4(double t);
float EaseAbsSin10(double t);  // ten blinks over the life
float EaseFlicker(double t);

}  // namespace plovik
