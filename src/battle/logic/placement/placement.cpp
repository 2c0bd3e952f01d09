// The placement tests and the nearest free neighbour.
#include "battle/logic/placement/placement.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/search_ring.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {
namespace placement_local {

// The last offset the neighbour search tries, and the last one it compares
// by distance to a target.
constexpr int32_t kLastOffset = 199;
constexpr int32_t kLastNeighbour = 8;
// Floor-object kinds and the record types that count as items.
constexpr int32_t kFirstObjectKind = 3;
constexpr int32_t kLastObjectKind = 11;
constexpr int32_t kFirstItemType = 6;
constexpr int32_t kLastItemType = 11;

// Nobody is exempt here, unlike in the stepping tests: a unit whose own area overlaps the tested
// one blocks it too. Null entries of the unit map are passed over.
bool any_unit_on(const battle_t& battle, const area_t& area) {
  for (const auto& [id, unit] : battle.units)
    if (unit && areas_overlap(unit->area(), area)) return true;
  return false;
}

// The lower end is exclusive: INT_MIN is refused here as it is in can_place, and a value that
// passes can be narrowed to int32_t unchanged.
bool fits_int(int64_t v) {
  return v > std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Computed wide: a point at the edge of the int range has neighbours off any floor.
bool in_room(const stratum::stratum_t& floor, int64_t x, int64_t y) {
  if (!fits_int(x) || !fits_int(y)) return false;
  return floor.room_of(stratum::cell_index({static_cast<int32_t>(x), static_cast<int32_t>(y)})) >= 0;
}

// Outside the rooms: no neighbour in a room. In a room: no exit cell of the
// room at Manhattan distance 0 or 1.
bool room_rule_holds(const stratum::stratum_t& floor, cell_t point) {
  const int32_t room = floor.room_of(stratum::cell_index(point));
  // Diagonal neighbours count as well: a point at (5, 5) outside the rooms fails when only (6, 6)
  // lies in one.
  if (room < 0) {
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && in_room(floor, int64_t{point.x} + dx, int64_t{point.y} + dy)) return false;
    return true;
  }
  for (const stratum::grid_no exit : floor.room_doors(room)) {
    const stratum::grid_point_t e = stratum::cell_point(exit);
    // Widened before subtracting, so the difference cannot overflow. For a point at (5, 5) an exit
    // at (6, 5) gives 1 and refuses it, while one at (6, 6) gives 2 and does not.
    if (std::abs(static_cast<int64_t>(e.x) - point.x) + std::abs(static_cast<int64_t>(e.y) - point.y) <= 1)
      return false;
  }
  return true;
}

}  // namespace placement_local
using namespace placement_local;

// The pointer is borrowed from the battle. Callers take null to mean that nothing can be placed or
// stood on.
const stratum::stratum_t* floor_of(const battle_t& battle) {
  return battle.stratum && battle.stratum->built() ? battle.stratum.get() : nullptr;
}

area_t offset_area(const area_t& area, int32_t dx, int32_t dy) {
  // Adds in 64 bits and then clamps: INT_MAX moved by 1 stays INT_MAX, where a plain int addition
  // would be undefined.
  const auto add = [](int32_t v, int32_t d) {
    const int64_t sum = static_cast<int64_t>(v) + d;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  };
  return {add(area.x0, dx), add(area.y0, dy), add(area.x1, dx), add(area.y1, dy)};
}

area_t square_at(cell_t point, int32_t size) {
  // The far edges are exclusive: point (3, 4) with size 2 gives {3, 4, 5, 6}, which covers columns
  // 3 and 4 and rows 4 and 5.
  const area_t end = offset_area({point.x, point.y, point.x, point.y}, size, size);
  return {point.x, point.y, end.x1, end.y1};
}

bool area_walkable(const stratum::stratum_t& floor, const area_t& area) {
  for (int32_t y = area.y0; y < area.y1; ++y)
    for (int32_t x = area.x0; x < area.x1; ++x) {
      const stratum::grid_no n = stratum::cell_index({x, y});
      // The no_cell test has to come first, because the index is used to look up the cell right
      // after it.
      if (n == stratum::no_cell || !floor.cell(n).open) return false;
    }
  return true;
}

bool object_fits(battle_t& battle, const area_t& area, int32_t object_filter) {
  const stratum::stratum_t* floor = floor_of(battle);
  if (!floor || !area_walkable(*floor, area)) return false;
  if (object_filter == 0) {
    if (battle.lowers.any_on(area)) return false;
  } else {
    const auto blocks = [object_filter](const unit::lower_t& object) {
      // An object without a race gets type 0, which lies outside 6 to 11, so under a non-zero
      // filter it does not block.
      const int32_t type = object.race ? object.race.type() : 0;
      return type >= kFirstItemType && type <= kLastItemType &&
             static_cast<int32_t>(object.id()) != object_filter;
    };
    if (battle.lowers.find_on(area, blocks)) return false;
  }
  return !any_unit_on(battle, area);
}

bool can_place(const placement_t& request, battle_t& battle, cell_t point) {
  const stratum::stratum_t* floor = floor_of(battle);
  if (!floor || point.x == INT_MIN || point.y == INT_MIN) return false;
  const area_t area = square_at(point, request.size);
  bool fits;
  // Kind 1 does not ask about floor objects, so a cell holding one can still take the request.
  if (request.kind == 1)
    fits = area_walkable(*floor, area) && !any_unit_on(battle, area);
  else if (request.kind >= kFirstObjectKind && request.kind <= kLastObjectKind)
    fits = object_fits(battle, area, request.object_filter);
  else
    fits = area_walkable(*floor, area);
  // The room rule looks at the top-left cell alone, whatever the size of the square.
  return fits && (!request.room_option || room_rule_holds(*floor, point));
}

std::pair<cell_t, bool> nearest_free_neighbour(cell_t origin, int32_t facing, const placement_t& request,
                                               battle_t& battle, bool skip_origin, const cell_t* target) {
  // Size, kind and room option still apply. With filter 0 the object kinds are stopped by any
  // floor object, even the one the caller's filter names.
  placement_t plain = request;
  plain.object_filter = 0;
  const auto takes = [&](int32_t i, cell_t& cell) {
    const cell_t offset = search_ring_offset(i, facing);
    // A zero offset is passed over, so the origin is not reported as a free cell even when the
    // search starts at 0.
    if (offset == cell_t{}) return false;
    const int64_t x = static_cast<int64_t>(origin.x) + offset.x;
    const int64_t y = static_cast<int64_t>(origin.y) + offset.y;
    if (!fits_int(x) || !fits_int(y)) return false;
    cell = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    return can_place(plain, battle, cell);
  };
  int32_t i = skip_origin ? 1 : 0;
  if (target) {
    bool found = false;
    int64_t best = 0;
    cell_t best_cell;
    for (; i <= kLastNeighbour; ++i) {
      cell_t cell;
      if (!takes(i, cell)) continue;
      const int64_t dx = static_cast<int64_t>(cell.x) - target->x;
      const int64_t dy = static_cast<int64_t>(cell.y) - target->y;
      // The strict comparison keeps the earlier ring offset on a tie. With the target 3 cells east
      // of the origin, the cell 1 east scores 4 and the cell 1 south or north scores 10.
      if (!found || dx * dx + dy * dy < best) {
        found = true;
        best = dx * dx + dy * dy;
        best_cell = cell;
      }
    }
    if (found) return {best_cell, true};
  }
  // The index carries on from the target search: if that found nothing, this loop starts at 9, as
  // the offsets before it were just refused.
  for (; i <= kLastOffset; ++i) {
    cell_t cell;
    if (takes(i, cell)) return {cell, true};
  }
  return {origin, false};
}

}  // namespace plovik::battle
