// The hop arcs of the figure moves: a parabola through the ground at both
// ends of an arc parameter's unit span and a peak half-way, solved by a small
// general 3 x 3 linear solve.
#pragma once

#include <array>

namespace plovik::Interface {

// A 3 x 4 augmented matrix stored column by column: columns 0 to 2 the
// coefficients, column 3 the right-hand side.
using augmented_3x4_t = std::array<std::array<double, 3>, 4>;

// Gauss-Jordan elimination without pivoting: on return the coefficient
// columns are the identity and column 3 holds the solution. A zero on the
// diagonal gives infinities or NaNs, as the plain elimination does.
void gauss_jordan(augmented_3x4_t& m);

// y(s) = a s² + b s + c over s in [origin, origin + 1].
struct arc_t {
  double a = 0;
  double b = 0;
  double c = 0;
  double origin = 0;

  // The height at s.
  double at(double s) const { return a * s * s + b * s + c; }
  // The height at the fraction f of the span: at(origin + f).
  double at_fraction(double f) const { return at(origin + f); }
};

// The arc through (origin, 0), (origin + 0.5, peak), (origin + 1, 0). The
// origin is the first whole number from 0 at which neither of the first two
// sample points is 0 (a zero row would leave nothing to eliminate with), so 1.
arc_t make_arc(double peak);

}  // namespace plovik::Interface
