// The placement entries of the battle rules as the populate tests and the
// populate benchmark stand them in: the placement test, the spiral walk, the
// nearest free neighbour and the grid distance. Free of the test framework.
//
// The spiral walk: index 0 is the start; ring r (r >= 1) holds indexes
// (2r - 1)^2 to (2r + 1)^2 - 1 and is walked clockwise along the square of
// cells at Chebyshev distance r, beginning at r steps in direction d (0 north,
// 1 north-east, ... 7 north-west; 8 begins like 0).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace populate_fixture {

namespace unit = plovik::battle::unit;
namespace stratum = plovik::stratum;
using cell_t = plovik::battle::cell_t;
using area_t = plovik::battle::area_t;
using mode_t = plovik::battle::system_t::implement_t;

// Direction d as a unit step (0 north, clockwise).
inline cell_t direction_step(int32_t d) {
  static constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  return {dx[d & 7], dy[d & 7]};
}

// The offset of spiral index i begun in direction d (see the header).
inline cell_t spiral_offset(int32_t index, int32_t direction) {
  if (direction < 0 || direction >= 9 || index < 0) return cell_t{};
  if (index == 0) return {0, 0};
  int32_t r = 1;
  while ((2 * r + 1) * (2 * r + 1) <= index) ++r;
  const int32_t k = index - (2 * r - 1) * (2 * r - 1);  // 0 .. 8r - 1 along the ring
  // Position p along the ring clockwise from (0, -r): north edge east half,
  // east edge, south edge, west edge, north edge west half.
  const int32_t p = (k + (direction % 8) * r) % (8 * r);
  if (p <= r) return {p, -r};
  if (p <= 3 * r) return {r, -r + (p - r)};
  if (p <= 5 * r) return {r - (p - 3 * r), r};
  if (p <= 7 * r) return {-r, r - (p - 5 * r)};
  return {-r + (p - 7 * r), -r};
}

inline bool overlaps(const area_t& a, const area_t& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The placement test: the size x size area at the cell on open floor; units
// (kind 1) free of units; floor objects (kinds 3 to 11) free of units and of
// floor objects (of those the extra filter accepts, when it is given); with
// the room option every cell of the area either outside every room with no
// room cell among its 8 neighbours, or inside a room at Manhattan distance 2
// or more from each of its room's doors.
inline bool can_place(const plovik::battle::placement_t& placement, plovik::battle::system_t& battle,
                      cell_t cell) {
  auto& mode = static_cast<mode_t&>(battle);
  if (cell.x == INT32_MIN || cell.y == INT32_MIN || !mode.stratum || !mode.stratum->built()) return false;
  const stratum::stratum_t& floor = *mode.stratum;
  const area_t area{cell.x, cell.y, cell.x + placement.size, cell.y + placement.size};
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) {
      const stratum::grid_no n = stratum::cell_index({x, y});
      if (n == stratum::no_cell || !floor.cell(n).open) return false;
      if (!placement.room_option) continue;
      const int32_t room = floor.room_of(n);
      if (room < 0) {
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && floor.room_of(stratum::cell_index({x + dx, y + dy})) >= 0) return false;
      } else {
        for (stratum::grid_no door : floor.room_doors(room)) {
          const stratum::grid_point_t d = stratum::cell_point(door);
          if (std::abs(d.x - x) + std::abs(d.y - y) < 2) return false;
        }
      }
    }
  const int32_t kind = placement.kind;
  if (kind != 1 && (kind < 3 || kind > 11)) return true;
  for (const auto& [id, unit] : mode.units)
    if (unit && overlaps(unit->area(), area)) return false;
  if (kind == 1) return true;
  if (placement.extra_filter)
    return !mode.lowers.find_on(area, [&](const unit::lower_t& o) { return placement.extra_filter(o); });
  return !mode.lowers.any_on(area);
}

// The nearest cell around `start` taking the placement (see rules_link.h).
inline std::pair<cell_t, bool> nearest_free_neighbour(mode_t& mode, cell_t start, int32_t direction,
                                                      const plovik::battle::placement_t& placement,
                                                      bool skip_start, const cell_t* target) {
  const int32_t first = skip_start ? 1 : 0;
  const auto at = [&](int32_t i, cell_t& out) {
    const cell_t o = spiral_offset(i, direction);
    if (o.x == INT32_MIN || o.y == INT32_MIN) return false;
    out = {start.x + o.x, start.y + o.y};
    return can_place(placement, mode, out);
  };
  if (target) {
    bool found = false;
    int64_t best = 0;
    cell_t best_cell;
    for (int32_t i = first; i <= 8; ++i) {
      cell_t c;
      if (!at(i, c)) continue;
      const int64_t dx = c.x - target->x, dy = c.y - target->y;
      const int64_t score = dx * dx + dy * dy;
      if (!found || score < best) {
        found = true;
        best = score;
        best_cell = c;
      }
    }
    if (found) return {best_cell, true};
  }
  for (int32_t i = first; i <= 199; ++i) {
    cell_t c;
    if (at(i, c)) return {c, true};
  }
  return {start, false};
}

// The least Chebyshev distance between a cell of one area and a cell of the
// other (0 when they overlap); -1 when either area is empty.
inline int32_t grid_distance(area_t a, area_t b) {
  if (a.x1 <= a.x0 || a.y1 <= a.y0 || b.x1 <= b.x0 || b.y1 <= b.y0) return -1;
  const int32_t dx = std::max({0, a.x0 - (b.x1 - 1), b.x0 - (a.x1 - 1)});
  const int32_t dy = std::max({0, a.y0 - (b.y1 - 1), b.y0 - (a.y1 - 1)});
  return std::max(dx, dy);
}

// Fills the four entries of the rules table; `battle` answers the nearest
// free neighbour's placement tests.
inline void install_placement_rules(mode_t* const* battle) {
  auto& rules = plovik::battle::rules_table();
  rules.can_place = &can_place;
  rules.spiral_offset = &spiral_offset;
  rules.nearest_free_neighbour = [battle](cell_t start, int32_t direction,
                                          const plovik::battle::placement_t& placement, bool skip_start,
                                          const cell_t* target) {
    return nearest_free_neighbour(**battle, start, direction, placement, skip_start, target);
  };
  rules.grid_distance = &grid_distance;
}

}  // namespace populate_fixture
