// Point-list helpers the reach code shares: the point order, sorting by
// distance from an area's centre (NaN last) and the floor of a battle.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/range/range_table.h"
#include "battle/rules_link.h"
#include "stratum/grid/coordinates.h"

namespace plovik::stratum {
class stratum_t;
}

namespace plovik::battle::logic::reach_points {

using battle::area_contains;
using battle::areas_adjacent;
using battle::areas_overlap;
using battle::distance_less;
using battle::point_less;
using battle::sort_points;

inline bool sorted_has(const point_list_t& sorted, point_t p) {
  return std::binary_search(sorted.begin(), sorted.end(), p, point_less);
}

inline bool area_has(const area_t& a, point_t p) {
  return a.x0 <= p.x && p.x < a.x1 && a.y0 <= p.y && p.y < a.y1;
}
inline bool areas_meet(const area_t& a, const area_t& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Every cell of the area, in point order, appended.
inline void append_area(point_list_t& out, const area_t& a) {
  for (int32_t y = a.y0; y < a.y1; ++y)
    for (int32_t x = a.x0; x < a.x1; ++x) out.push_back({x, y});
}
inline area_t cell_area(point_t p) { return {p.x, p.y, p.x + 1, p.y + 1}; }

// Squared distance of a cell from a centre; NaN when the centre is unset.
inline float distance2(stratum::float_point_t centre, point_t p) {
  const float dx = static_cast<float>(p.x) - centre.x, dy = static_cast<float>(p.y) - centre.y;
  return dx * dx + dy * dy;
}

// Nearest first; equal distances keep their order.
inline void sort_by_distance(point_list_t& cells, stratum::float_point_t centre) {
  std::stable_sort(cells.begin(), cells.end(), [centre](const point_t& a, const point_t& b) {
    return distance_less(distance2(centre, a), distance2(centre, b));
  });
}

// The floor of a battle with a built floor, else null.
const stratum::stratum_t* floor_of(system_t& battle);
bool walkable(const stratum::stratum_t& floor, point_t p);

}  // namespace plovik::battle::logic::reach_points
