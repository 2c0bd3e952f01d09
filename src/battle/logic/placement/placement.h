// Whether an area of the grid may take a unit or a floor object, and the
// search for the nearest cell around a point that takes one.
#pragma once

#include <cstdint>
#include <utility>

#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"

namespace plovik::stratum {
class stratum_t;
}

namespace plovik::battle {

using battle_t = system_t::implement_t;

// The area moved by (dx, dy), each edge held inside the int range (an area
// pushed against it lies off any floor).
area_t offset_area(const area_t& area, int32_t dx, int32_t dy);
// The size × size square whose top-left cell is the point.
area_t square_at(cell_t point, int32_t size);

// The battle's floor grid once it is built; null before.
const stratum::stratum_t* floor_of(const battle_t& battle);

// Every cell of the area is walkable; an empty area is.
bool area_walkable(const stratum::stratum_t& floor, const area_t& area);
// The size × size square at `point` by the request's kind: 1 walkable and
// free of units; 3 to 11 object_fits with the request's object filter; any
// other kind walkable. The room rule then keeps a cell outside the rooms off
// every room's edge, and a room cell off its room's exits.
bool can_place(const placement_t& request, battle_t& battle, cell_t point);
// Walkable, free of units and of floor objects: with filter 0 any object
// blocks, else only the items (record types 6 to 11) whose id is not the filter.
bool object_fits(battle_t& battle, const area_t& area, int32_t object_filter);
// The offsets of the search ring for the facing around `origin`, from 1 with
// `skip_origin` set, else 0: with a target, the first of offsets up to 8 that
// takes the request nearest to it; otherwise (or when none does) the first
// of the offsets up to 199 that does. None: {origin, false}. The request's
// object filter is taken as 0.
std::pair<cell_t, bool> nearest_free_neighbour(cell_t origin, int32_t facing, const placement_t& request,
                                               battle_t& battle, bool skip_origin, const cell_t* target);

}  // namespace plovik::battle
