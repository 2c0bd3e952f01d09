#include "core/graphic/easing_table.h"

#include <cmath>

namespace plovik {
namespace {

// π as the single-precision constant the curves were tuned with.
constexpr double kPi = static_cast<double>(3.1415927f);

double u_of(double t) { return 2.0 * std::fmin(t, 1.0 - t); }
// u in single precision, as the root and power entries take it.
double u_float(double t) { return static_cast<double>(static_cast<float>(u_of(t))); }

// n square roots of x; a negative x (or NaN) counts as 0.
double roots(double x, int n) {
  if (!(x > 0)) return 0;
  for (int i = 0; i < n; ++i) x = std::sqrt(x);
  return x;
}

float f(double value) { return static_cast<float>(value); }

float e0(double) { return 1.0f; }
float e1(double t) { return f(t); }
float e2(double t) { return f(std::sin(kPi * t / 2)); }
float e3(double t) { return f((std::cos(kPi * (1 - t)) + 1) / 2); }
float e4(double t) { return f(roots(t, 1)); }
float e5(double t) { return f(roots(t, 2)); }
float e6(double t) { return f(roots(t, 3)); }
float e7(double t) { return f(roots(t, 4)); }
float e8(double t) { return f(std::pow(1.0, t)); }
float e9(double t) { return f(t * t); }
float e10(double t) { return f(t * t * t); }
float e11(double t) { return f(t * t * t * t); }
float e12(double t) { return f(u_of(t)); }
float e13(double t) { return f(std::sin(kPi * t)); }
float e14(double t) { return f((std::cos(kPi * (2 * t - 1)) + 1) / 2); }
float e15(double t) { return f(roots(u_float(t), 1)); }
float e16(double t) { return f(roots(u_float(t), 2)); }
float e17(double t) { return f(roots(u_float(t), 3)); }
float e18(double t) { return f(roots(u_float(t), 4)); }
float e19(double t) { return f(std::pow(1.0, u_of(t))); }
float e20(double t) {
  const double u = u_float(t);
  return f(u * u);
}
float e21(double t) {
  const double u = u_float(t);
  return f(u * u * u);
}
float e22(double t) {
  const double u = u_float(t);
  return f(u * u * u * u);
}

}  // namespace

const easing_fn easing_table[kEasingCount] = {e0,  e1,  e2,  e3,  e4,  e5,  e6,  e7,  e8,  e9,  e10, e11,
                                              e12, e13, e14, e15, e16, e17, e18, e19, e20, e21, e22};

float Ease(int index, double t) {
  if (index < 0 || static_cast<size_t>(index) >= kEasingCount) return static_cast<float>(t);
  return easing_table[index](t);
}

}  // namespace plovik
