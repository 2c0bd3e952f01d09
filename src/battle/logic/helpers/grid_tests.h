// Point and area tests the decisions and the turn share: the first open
// cell of a list, the nearest point, units by distance, corner distance, the
// near and adjacent tests, overlap with a margin, direction and placement
// filters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/range/range_table.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::stratum {
class stratum_t;
}

namespace plovik::battle {

// The first point whose floor cell has its flag byte (the `open` field after
// the room number) equal to 0; the end when none has. A point off the floor
// reads the floor's default cell, whose byte is 0, so it is returned.
std::vector<grid_point_t>::const_iterator first_open_cell(const stratum::stratum_t& floor,
                                                          const std::vector<grid_point_t>& points);

}  // namespace plovik::battle

namespace plovik::battle::logic {

using unit_ptr = std::shared_ptr<unit::unit_t>;
using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

// The point with the smallest squared distance to `to` (the first of equals);
// unset coordinates give NaN, which never wins. The end when no point has a
// number for a distance.
point_list_t::const_iterator nearest_point(const point_list_t& points, grid_point_t to);

// Puts the `count` units whose area centres lie nearest to `to` first,
// nearest first (squared distance; NaN after every number); the rest follow
// in no given order.
void order_by_distance(unit_list_t& units, grid_point_t to, size_t count);

// Manhattan distance from the point to the nearest corner cell of the area.
int32_t corner_distance(grid_point_t point, const grid_area_t& area);
// The point lies within one cell of the area.
bool near_area(grid_point_t point, const grid_area_t& area);
// The points differ by at most 1 in x and in y.
bool points_adjacent(grid_point_t a, grid_point_t b);
// Area a overlaps area b grown by `margin` on every side.
bool overlaps_with_margin(const grid_area_t& a, const grid_area_t& b, int32_t margin);

// The facing 0 to 7 from `from` to `to` (float grid points); -1 for the same
// point or when a coordinate is NaN.
int32_t direction_between(horizontal_t<float> from, horizontal_t<float> to);
// The points, or the units by their area centres, lying in `direction` from `from`.
point_list_t points_in_direction(const point_list_t& points, grid_point_t from, int32_t direction);
unit_list_t units_in_direction(const unit_list_t& units, grid_point_t from, int32_t direction);

// The points by their facing from `from` (0 to 7; -1 for `from` itself and
// unset points), each group in list order.
std::map<int32_t, point_list_t> points_by_direction(const point_list_t& points, grid_point_t from);
// The units without the player character (ally bit 0), the others in order.
unit_list_t without_player(const unit_list_t& units);

// The best target: first a unit that passes `test`, then one whose facing
// from the user's cell is `direction`, then the smaller corner distance from
// the user's cell; the first of equals. Null for an empty list.
unit_ptr best_target(const unit_list_t& units, grid_point_t user_cell, int32_t direction,
                     const std::function<bool(unit::unit_t&)>& test);

// The cells at which the placement test takes `placement`; the warp form
// also keeps `own_cell` (where the unit stands, which the test refuses).
point_list_t placeable_cells(const point_list_t& cells, const placement_t& placement,
                             system_t::implement_t& battle);
point_list_t placeable_cells_or_own(const point_list_t& cells, const placement_t& placement,
                                    system_t::implement_t& battle, grid_point_t own_cell);
// The first cell at which the test refuses the placement; the end when none.
point_list_t::const_iterator first_unplaceable(const point_list_t& cells, const placement_t& placement,
                                               system_t::implement_t& battle);

}  // namespace plovik::battle::logic
