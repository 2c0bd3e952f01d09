// The grid steps the movement kinds share: one-cell offsets, moving a unit,
// the free-area and wall tests, and the units over a cell or an area.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "battle/geometry/area_geometry.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {

using battle_t = system_t::implement_t;

// The one-cell step of a facing; (0, 0) outside 0..7.
cell_t facing_offset(int32_t facing);
// The facing turned around, 0..7.
int32_t turned_around(int32_t facing);
// The facing from the centre of area a to that of area b; -1 for the same centre.
int32_t direction_between_areas(const area_t& a, const area_t& b);

inline cell_t top_left(const unit::unit_t& unit) { return {unit.area().x0, unit.area().y0}; }
inline int32_t chebyshev(cell_t a, cell_t b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }
// The unit's top-left cell becomes the cell; its area follows its size.
void put_unit(unit::unit_t& unit, cell_t cell);

// Walkable, and no unit of the unit map but `self` overlaps the area.
bool area_free(battle_t& battle, const area_t& area, const unit::unit_t* self);
// Some cell of the area is a wall cell (or lies off the floor).
bool area_hits_wall(battle_t& battle, const area_t& area);
// The first live valet of the registry whose area contains the cell; null when none.
unit::unit_t* registered_unit_at(battle_t& battle, cell_t cell, bool live_only);

// The unit's race record marks it immovable (flag word bit 17).
bool immovable(const unit::unit_t& unit);
// The unit holds a grapple partner.
bool holds_partner(const unit::unit_t& unit);

}  // namespace plovik::battle::logic
