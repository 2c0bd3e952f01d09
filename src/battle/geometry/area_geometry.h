// Grid-area geometry of the battle: overlap, containment, adjacency, the two
// grid distances, area centres, wrapping, the row-major point order and the
// range draw on the program-wide engine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "stratum/grid/grid_types.h"

namespace plovik::battle {

using grid_point_t = horizontal_t<int32_t>;
using grid_area_t = h_rect_t<int32_t>;

// Both areas share at least one cell (upper bounds exclusive).
inline bool areas_overlap(const grid_area_t& a, const grid_area_t& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

inline bool area_contains(const grid_area_t& area, grid_point_t p) {
  return area.x0 <= p.x && p.x < area.x1 && area.y0 <= p.y && p.y < area.y1;
}

// The areas overlap or touch, diagonals included.
bool areas_adjacent(const grid_area_t& a, const grid_area_t& b);

// Every cell of the area in row-major order.
std::vector<grid_point_t> area_cells(const grid_area_t& area);

// The least Chebyshev distance between a corner cell of `a` and a corner cell
// of `b`. Only the four corner cells of each area count, so a cell beside the
// middle of a large area's edge is farther than one beside its corner.
int32_t grid_distance(const grid_area_t& a, const grid_area_t& b);
// The same over corner cells with the distance |dx| + |dy|.
int32_t manhattan_distance(const grid_area_t& a, const grid_area_t& b);

struct area_centre_t {
  float x = NAN;
  float y = NAN;
};
// The middle of the area's first and last cell on each axis; an unset
// coordinate gives NaN on its axis.
area_centre_t area_centre(const grid_area_t& area);

// v brought into [lo, hi) by whole multiples of hi - lo (negative v too);
// lo when the span is empty.
int32_t wrap_into(int32_t v, int32_t lo, int32_t hi);

// A uniform integer between a and b inclusive, ordered as unsigned words,
// from the program-wide 128-bit engine. Equal bounds take no draw; the full
// 32-bit span takes one raw word.
int32_t random_between(int32_t a, int32_t b);

// Row-major point order: y first, then x.
inline bool point_less(grid_point_t a, grid_point_t b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }

// Sorts a point list in that order and drops repeated points.
inline void sort_points(std::vector<grid_point_t>& cells) {
  std::sort(cells.begin(), cells.end(), point_less);
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// A strict weak order on distances in which NaN sorts after every number.
inline bool distance_less(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

}  // namespace plovik::battle
