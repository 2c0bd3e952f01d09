/*
 * Holds the grid tests and single-cell moves on which the pushing and repositioning code is built.
 * Callers typically shift an area by a facing's offset, ask area_free whether a unit may stand
 * there, then call put_unit, which itself checks nothing.
 */
#include "battle/logic/movement/movement_steps.h"

#include <algorithm>
#include <cstdlib>

#include "battle/logic/placement/placement.h"
#include "battle/logic/support/angles.h"
#include "battle/mode/unit_walk.h"
#include "battle/unit/unit_types.h"
#include "battle/unit/valet_unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {

cell_t facing_offset(int32_t facing) {
  const stratum::grid_point_t step = stratum::dir_offset(facing);
  return {step.x, step.y};
}

// The second remainder keeps negative input in range: 6 gives 2, and -1 gives 3.
int32_t turned_around(int32_t facing) { return ((facing + 4) % 8 + 8) % 8; }

int32_t direction_between_areas(const area_t& a, const area_t& b) {
  const float ax = (static_cast<float>(a.x0) + static_cast<float>(a.x1)) * 0.5f;
  const float ay = (static_cast<float>(a.y0) + static_cast<float>(a.y1)) * 0.5f;
  const float bx = (static_cast<float>(b.x0) + static_cast<float>(b.x1)) * 0.5f;
  const float by = (static_cast<float>(b.y0) + static_cast<float>(b.y1)) * 0.5f;
  return direction_of_f(bx - ax, by - ay);
}

void put_unit(unit::unit_t& unit, cell_t cell) { unit.move_to(cell.x, cell.y); }

bool area_free(battle_t& battle, const area_t& area, const unit::unit_t* self) {
  const stratum::stratum_t* floor = floor_of(battle);
  // A missing floor counts as not free here and as a wall in area_hits_wall, so nothing moves
  // without one.
  if (!floor || !area_walkable(*floor, area)) return false;
  // HP is not looked at: a fallen unit that is still in the map blocks the area.
  for (const auto& [id, other] : battle.units)
    if (other && other.get() != self && areas_overlap(other->area(), area)) return false;
  return true;
}

bool area_hits_wall(battle_t& battle, const area_t& area) {
  const stratum::stratum_t* floor = floor_of(battle);
  if (!floor) return true;
  for (int32_t y = area.y0; y < area.y1; ++y)
    for (int32_t x = area.x0; x < area.x1; ++x) {
      const stratum::grid_no n = stratum::cell_index({x, y});
      if (n == stratum::no_cell || floor->cell(n).kind == stratum::kWallCell) return true;
    }
  return false;
}

unit::unit_t* registered_unit_at(battle_t& battle, cell_t cell, bool live_only) {
  return battle.for_each_unit([&](const battle_t::valet_ptr& valet) -> unit::unit_t* {
    // With live_only false, a valet below 1 HP can be returned too.
    if (live_only && valet->hp() < 1.0) return nullptr;
    return area_contains(valet->area(), cell) ? valet.get() : nullptr;
  });
}

bool immovable(const unit::unit_t& unit) {
  return unit.race && (unit.race.item_flags() & unit::record_word::kObject);
}

// The partner is held weakly, so one that no longer exists counts as none.
bool holds_partner(const unit::unit_t& unit) { return unit.hug && unit.hug->held.lock() != nullptr; }

}  // namespace plovik::battle::logic
