/*
 * Fits a hop parabola by giving each of its three sample points one matrix row and reducing that
 * matrix in place, which leaves the coefficients in the right-hand column.
 */
#include "battle/interface/moves/arc.h"

#include <cstddef>

namespace plovik::Interface {

void gauss_jordan(augmented_3x4_t& m) {
  for (size_t pivot = 0; pivot < 3; ++pivot) {
    const double scale = m[pivot][pivot];
    for (size_t column = pivot; column < 4; ++column) m[column][pivot] /= scale;
    for (size_t row = 0; row < 3; ++row) {
      if (row == pivot) continue;
      // Copied first, since the loop below turns m[pivot][row] itself into 0.
      const double factor = m[pivot][row];
      for (size_t column = pivot; column < 4; ++column) m[column][row] -= factor * m[column][pivot];
    }
  }
}

arc_t make_arc(double peak) {
  double origin = 0;
  while (origin == 0 || origin + 0.5 == 0) origin += 1;
  const std::array<double, 3> s = {origin, origin + 0.5, origin + 1};
  augmented_3x4_t m{};
  for (size_t row = 0; row < 3; ++row) {
    m[0][row] = s[row] * s[row];
    m[1][row] = s[row];
    m[2][row] = 1;
  }
  m[3] = {0, peak, 0};
  gauss_jordan(m);
  // A peak of 1 gives a = -4, b = 12, c = -8 with origin 1.
  return {m[3][0], m[3][1], m[3][2], origin};
}

}  // namespace plovik::Interface
