// How a road walks the sample floor as a player does: the way to a cell
// along the floor's route, over open cells that no unit or other floor object
// takes, a step at a time in the four directions the arrow keys give.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <vector>

#include "battle/mode/battle_mode.h"
#include "battle/unit/litem.h"
#include "battle/unit/unit.h"
#include "platform/win32/virtual_keys.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace sample_road {

namespace floor_walk {

using point_t = plovik::stratum::grid_point_t;
using plovik::stratum::grid_no;

// The four directions the arrows give (0 north, 2 east, 4 south, 6 west)
// with their steps and keys.
struct arrow_t {
  int32_t direction;
  int32_t dx, dy;
  int key;
};
inline constexpr arrow_t kArrows[] = {
    {0, 0, -1, VK_UP}, {2, 1, 0, VK_RIGHT}, {4, 0, 1, VK_DOWN}, {6, -1, 0, VK_LEFT}};

inline const arrow_t* arrow_of(int32_t direction) {
  for (const arrow_t& arrow : kArrows)
    if (arrow.direction == direction) return &arrow;
  return nullptr;
}

inline point_t cell_of(const plovik::battle::unit::unit_t& unit) { return {unit.cells.x0, unit.cells.y0}; }

// The cells a step may not enter: every unit but the player, and every floor
// object but the one at `goal` (and but the items, which a step picks up,
// when they are walked over).
inline std::vector<grid_no> taken_cells(plovik::battle::system_t::implement_t& floor, point_t goal,
                                        bool over_items = false) {
  std::vector<grid_no> taken;
  const auto player = floor.player();
  for (const auto& [id, unit] : floor.units) {
    // The player and the valets: a step into a valet swaps places with it.
    if (!unit || unit == player || (unit->type & 0xFFu) != 0) continue;
    for (int32_t y = unit->cells.y0; y < unit->cells.y1; ++y)
      for (int32_t x = unit->cells.x0; x < unit->cells.x1; ++x)
        taken.push_back(plovik::stratum::cell_index({x, y}));
  }
  const grid_no goal_cell = plovik::stratum::cell_index(goal);
  for (const auto& entry : floor.lowers.entries()) {
    if (entry.cell < 0 || entry.cell == goal_cell) continue;
    if (over_items && dynamic_cast<const plovik::battle::unit::litem_t*>(entry.object.get())) continue;
    taken.push_back(static_cast<grid_no>(entry.cell));
  }
  std::sort(taken.begin(), taken.end());
  taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
  return taken;
}

inline bool walkable(plovik::battle::system_t::implement_t& floor, const std::vector<grid_no>& taken,
                     point_t p) {
  const plovik::stratum::implement_t* grid = floor.stratum->implementation();
  if (!grid || p.x < 0 || p.y < 0 || p.x >= static_cast<int32_t>(grid->width) ||
      p.y >= static_cast<int32_t>(grid->height))
    return false;
  const grid_no n = plovik::stratum::cell_index(p);
  return floor.stratum->cell(n).open != 0 && !std::binary_search(taken.begin(), taken.end(), n);
}

// The first arrow of a shortest four-way path from `from` to `to` (which
// may itself be taken); -1 when there is none.
inline int32_t first_arrow(plovik::battle::system_t::implement_t& floor, const std::vector<grid_no>& taken,
                           point_t from, point_t to) {
  if (from == to) return -1;
  std::map<grid_no, int32_t> first;  // cell → the arrow the path to it starts with
  std::deque<point_t> open{from};
  first[plovik::stratum::cell_index(from)] = -1;
  while (!open.empty()) {
    const point_t at = open.front();
    open.pop_front();
    const int32_t start = first[plovik::stratum::cell_index(at)];
    for (const arrow_t& arrow : kArrows) {
      const point_t next{at.x + arrow.dx, at.y + arrow.dy};
      // The goal counts even with a unit on it: the way to a unit leads there.
      if (!walkable(floor, next == to ? std::vector<grid_no>{} : taken, next)) continue;
      const grid_no n = plovik::stratum::cell_index(next);
      if (first.contains(n)) continue;
      first[n] = start < 0 ? arrow.direction : start;
      if (next == to) return first[n];
      open.push_back(next);
    }
  }
  return -1;
}

// The arrow of the next step toward `goal`: the first of a shortest
// four-way path around the cells others take (every step then shortens the
// way while nothing moves), else toward the first waypoint of the floor's
// route; -1 when stuck.
inline int32_t next_arrow(plovik::battle::system_t::implement_t& floor, point_t from, point_t goal) {
  const std::vector<grid_no> taken = taken_cells(floor, goal);
  if (const int32_t arrow = first_arrow(floor, taken, from, goal); arrow >= 0) return arrow;
  const grid_no here = plovik::stratum::cell_index(from);
  for (const grid_no waypoint : floor.stratum->route(here, plovik::stratum::cell_index(goal), taken)) {
    if (waypoint == here) continue;
    const int32_t arrow = first_arrow(floor, taken, from, plovik::stratum::cell_point(waypoint));
    if (arrow >= 0) return arrow;
    break;
  }
  return -1;
}

// The cell `keep` steps before `goal` on a shortest four-way way from
// `from` around the cells others take; `from` itself when the way is no
// longer than that, or when there is none.
inline point_t cell_before(plovik::battle::system_t::implement_t& floor, point_t from, point_t goal, int keep) {
  const std::vector<grid_no> taken = taken_cells(floor, goal);
  std::map<grid_no, point_t> came_from;
  std::deque<point_t> open{from};
  came_from[plovik::stratum::cell_index(from)] = from;
  while (!open.empty() && !came_from.contains(plovik::stratum::cell_index(goal))) {
    const point_t at = open.front();
    open.pop_front();
    for (const arrow_t& arrow : kArrows) {
      const point_t next{at.x + arrow.dx, at.y + arrow.dy};
      if (!walkable(floor, next == goal ? std::vector<grid_no>{} : taken, next)) continue;
      if (came_from.try_emplace(plovik::stratum::cell_index(next), at).second) open.push_back(next);
    }
  }
  if (!came_from.contains(plovik::stratum::cell_index(goal))) return from;
  point_t at = goal;
  for (int back = 0; back < keep && !(at == from); ++back) at = came_from[plovik::stratum::cell_index(at)];
  return at;
}

}  // namespace floor_walk

}  // namespace sample_road
