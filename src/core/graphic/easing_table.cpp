/*
 * Computes animation curves in double precision and narrows the results to float. One family works
 * on t itself; the other first folds t into u, which climbs to 1 at the midpoint and returns to 0.
 * Ease picks a curve by index, while those after it are called directly. Only the flicker depends
 * on anything besides t.
 */
#include "core/graphic/easing_table.h"

#include <cmath>

#include "plib/xorshift.h"

namespace plovik {
namespace {

// π as the single-precision constant the curves were tuned with.
constexpr double kPi = static_cast<double>(3.1415927f);

// Both 0.25 and 0.75 give 0.5. Outside 0..1 the result is negative: 1.25 gives -0.5, which the
// roots turn into 0 but EaseTriSquare into 0.25.
double u_of(double t) { return 2.0 * std::fmin(t, 1.0 - t); }
// u in single precision, as the root and power entries take it.
double u_float(double t) { return static_cast<double>(static_cast<float>(u_of(t))); }

// n square roots of x; a negative x (or NaN) counts as 0.
double roots(double x, int n) {
  // The negated test also catches NaN, which x <= 0 would let through.
  if (!(x > 0)) return 0;
  for (int i = 0; i < n; ++i) x = std::sqrt(x);
  return x;
}

float f(double value) { return static_cast<float>(value); }

}  // namespace

float EaseOne(double) { return 1.0f; }
float EaseLinear(double t) { return f(t); }
float EaseSineOut(double t) { return f(std::sin(kPi * t / 2)); }
float EaseSmooth(double t) { return f((std::cos(kPi * (1 - t)) + 1) / 2); }
float EaseSqrt(double t) { return f(roots(t, 1)); }
float EaseRoot4(double t) { return f(roots(t, 2)); }
float EaseRoot8(double t) { return f(roots(t, 3)); }
float EaseRoot16(double t) { return f(roots(t, 4)); }
float EasePowOne(double t) { return f(std::pow(1.0, t)); }
float EaseSquare(double t) { return f(t * t); }
float EaseCube(double t) { return f(t * t * t); }
float EaseQuartic(double t) { return f(t * t * t * t); }
float EaseTriangle(double t) { return f(u_of(t)); }
float EaseSineBump(double t) { return f(std::sin(kPi * t)); }
// Equals sin²(πt), so it starts and ends more softly than EaseSineBump: 0.5 against 0.707 at t =
// 0.25.
float EaseSmoothBump(double t) { return f((std::cos(kPi * (2 * t - 1)) + 1) / 2); }
float EaseTriSqrt(double t) { return f(roots(u_float(t), 1)); }
float EaseTriRoot4(double t) { return f(roots(u_float(t), 2)); }
float EaseTriRoot8(double t) { return f(roots(u_float(t), 3)); }
float EaseTriRoot16(double t) { return f(roots(u_float(t), 4)); }
float EaseTriPowOne(double t) { return f(std::pow(1.0, u_of(t))); }
float EaseTriSquare(double t) {
  const double u = u_float(t);
  return f(u * u);
}
float EaseTriCube(double t) {
  const double u = u_float(t);
  return f(u * u * u);
}
float EaseTriQuartic(double t) {
  const double u = u_float(t);
  return f(u * u * u * u);
}

// Callers choose by position, so an entry inserted in the middle would shift the curves after it.
const easing_fn easing_table[kEasingCount] = {
    EaseOne,       EaseLinear,    EaseSineOut,    EaseSmooth,  EaseSqrt,      EaseRoot4,
    EaseRoot8,     EaseRoot16,    EasePowOne,     EaseSquare,  EaseCube,      EaseQuartic,
    EaseTriangle,  EaseSineBump,  EaseSmoothBump, EaseTriSqrt, EaseTriRoot4,  EaseTriRoot8,
    EaseTriRoot16, EaseTriPowOne, EaseTriSquare,  EaseTriCube, EaseTriQuartic};

float Ease(int index, double t) {
  // Index 23 with t = 0.4 gives 0.4, as EaseLinear would.
  if (index < 0 || static_cast<size_t>(index) >= kEasingCount) return static_cast<float>(t);
  return easing_table[index](t);
}

// The absolute value makes each half wave a pulse; here they peak at t = 0.25 and 0.75.
float EaseAbsSin2(double t) { return f(std::fabs(std::sin(2 * kPi * t))); }
float EaseAbsSin3(double t) { return f(std::fabs(std::sin(3 * kPi * t))); }
float EaseAbsSin4(double t) { return f(std::fabs(std::sin(4 * kPi * t))); }
float EaseAbsSin10(double t) { return f(std::fabs(std::sin(10 * kPi * t))); }

// Each call advances the shared engine, so an extra one changes later draws elsewhere.
float EaseFlicker(double t) { return (Xorshift::next_global() & 1u) ? 0.0f : f(t); }

}  // namespace plovik
