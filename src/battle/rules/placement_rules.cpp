// The placement test, the spiral walk and the nearest free neighbour of the
// battle rules.
#include "battle/rules/placement_rules.h"

#include <cstdlib>

#include "battle/battle_holder.h"
#include "battle/geometry/area_geometry.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {
namespace placement_rules_local {

// With the room option a cell outside the rooms keeps one cell clear of
// every room, and a cell in a room two steps clear of its doors.
bool clear_of_rooms(const stratum::stratum_t& floor, int x, int y) {
  // A negative room number means the cell lies in no room.
  const int32_t room = floor.room_of(stratum::cell_index({x, y}));
  if (room < 0) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && floor.room_of(stratum::cell_index({x + dx, y + dy})) >= 0) return false;
    return true;
  }
  // The distance is counted in side steps, so a door's own cell and its four side neighbours are
  // refused, while a diagonal neighbour, at distance 2, passes.
  for (stratum::grid_no door : floor.room_doors(room)) {
    const stratum::grid_point_t d = stratum::cell_point(door);
    if (std::abs(d.x - x) + std::abs(d.y - y) < 2) return false;
  }
  return true;
}

}  // namespace placement_rules_local
using namespace placement_rules_local;

namespace placement_rules {

// Tests the floor first, then units, then floor objects; the kind decides how far the tests go,
// and the first failure answers false.
bool can_place(const placement_t& placement, system_t& battle, cell_t cell) {
  auto& mode = static_cast<system_t::implement_t&>(battle);
  // INT32_MIN marks an unset coordinate, as spiral_offset returns for bad input, and must be
  // refused before the area is computed from it.
  if (cell.x == INT32_MIN || cell.y == INT32_MIN || !mode.stratum || !mode.stratum->built()) return false;
  const stratum::stratum_t& floor = *mode.stratum;
  // Right and bottom are exclusive: size 2 at (3, 4) covers x 3 to 4 and y 4 to 5.
  const area_t area{cell.x, cell.y, cell.x + placement.size, cell.y + placement.size};
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) {
      const stratum::grid_no n = stratum::cell_index({x, y});
      // The no_cell test must come first, since the cell is looked up by this index.
      if (n == stratum::no_cell || !floor.cell(n).open) return false;
      if (placement.room_option && !clear_of_rooms(floor, x, y)) return false;
    }
  const int32_t kind = placement.kind;
  // Kinds other than 1 and 3 to 11 need only the floor test, so units and objects do not block
  // them.
  if (kind != 1 && (kind < 3 || kind > 11)) return true;
  for (const auto& [id, unit] : mode.units)
    if (unit && areas_overlap(unit->area(), area)) return false;
  // A unit is blocked by other units but not by floor objects.
  if (kind == 1) return true;
  if (placement.extra_filter)
    return !mode.lowers.find_on(area, [&](const unit::lower_t& o) { return placement.extra_filter(o); });
  return !mode.lowers.any_on(area);
}

// Finds the ring of the index, then the position along it, then the edge that position falls on.
// Index 10 with direction 2 gives r = 2, k = 1 and p = 5, so the offset is (2, 1), one step
// clockwise past due east.
cell_t spiral_offset(int32_t index, int32_t direction) {
  if (direction < 0 || direction >= 9 || index < 0) return cell_t{};
  if (index == 0) return {0, 0};
  // Finds the smallest ring whose square holds the index: 8 stays in ring 1, 9 starts ring 2.
  int32_t r = 1;
  while ((2 * r + 1) * (2 * r + 1) <= index) ++r;
  const int32_t k = index - (2 * r - 1) * (2 * r - 1);  // 0 .. 8r - 1 along the ring
  // Clockwise from (0, -r): the north edge's east half, the east, south and
  // west edges, the north edge's west half.
  const int32_t p = (k + (direction % 8) * r) % (8 * r);
  if (p <= r) return {p, -r};
  if (p <= 3 * r) return {r, -r + (p - r)};
  if (p <= 5 * r) return {r - (p - 3 * r), r};
  if (p <= 7 * r) return {-r, r - (p - 5 * r)};
  return {-r + (p - 7 * r), -r};
}

// With a target, the start and its ring are searched for the cell closest to it; otherwise, or
// when that finds nothing, the first free cell in spiral order wins.
std::pair<cell_t, bool> nearest_free_neighbour(system_t& battle, cell_t start, int32_t direction,
                                               const placement_t& placement, bool skip_start,
                                               const cell_t* target) {
  const int32_t first = skip_start ? 1 : 0;
  // Writes `out` even when the cell is then refused, so callers read it only after a true answer.
  const auto free_at = [&](int32_t i, cell_t& out) {
    const cell_t o = spiral_offset(i, direction);
    if (o.x == INT32_MIN || o.y == INT32_MIN) return false;
    out = {start.x + o.x, start.y + o.y};
    return can_place(placement, battle, out);
  };
  if (target) {
    bool found = false;
    int64_t best = 0;
    cell_t best_cell;
    for (int32_t i = first; i <= 8; ++i) {
      cell_t c;
      if (!free_at(i, c)) continue;
      const int64_t dx = c.x - target->x, dy = c.y - target->y;
      // The strict comparison keeps the earlier spiral index on equal distances, so the direction
      // breaks ties.
      if (!found || dx * dx + dy * dy < best) {
        found = true;
        best = dx * dx + dy * dy;
        best_cell = c;
      }
    }
    if (found) return {best_cell, true};
  }
  // Index 199 lies in ring 7 (169 to 224), so that ring is searched only in part.
  for (int32_t i = first; i <= 199; ++i) {
    cell_t c;
    if (free_at(i, c)) return {c, true};
  }
  return {start, false};
}

}  // namespace placement_rules

// Entries already set are kept, so a second call changes nothing.
void install_placement_rules() {
  using namespace placement_rules;
  rules_table_t& rules = rules_table();
  if (!rules.can_place) rules.can_place = &can_place;
  if (!rules.spiral_offset) rules.spiral_offset = &spiral_offset;
  // The rules hand no battle to this entry: the current floor's is meant.
  if (!rules.nearest_free_neighbour)
    rules.nearest_free_neighbour = [](cell_t start, int32_t direction, const placement_t& placement,
                                      bool skip_start, const cell_t* target) -> std::pair<cell_t, bool> {
      // Looked up at each call, so the entry follows a change of battle; with none it answers like
      // an empty entry.
      system_t* battle = current_system();
      if (!battle) return {start, false};
      return nearest_free_neighbour(*battle, start, direction, placement, skip_start, target);
    };
}

}  // namespace plovik::battle
