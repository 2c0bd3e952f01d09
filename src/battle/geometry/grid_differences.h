// Differences on the grid that the battle rules, the controller and the
// screen's effects share: whether two areas differ and the difference of two
// float grid points.
#pragma once

#include "stratum/grid/grid_types.h"

namespace plovik::Interface {

// True when the areas differ in any of their four coordinates.
inline bool cell_differs(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.x0 != b.x0 || a.y0 != b.y0 || a.x1 != b.x1 || a.y1 != b.y1;
}

// a - b per coordinate (NaN stays NaN).
inline horizontal_t<float> point2_sub(const horizontal_t<float>& a, const horizontal_t<float>& b) {
  return {a.x - b.x, a.y - b.y};
}

}  // namespace plovik::Interface
