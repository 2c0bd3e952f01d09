// The placement entries of the battle rules: the placement test of an area on
// a cell, the spiral walk around a cell and the nearest free neighbour. The
// battle installs them into the rules table at start-up where the table has
// none.
//
// The spiral walk: index 0 is the start; ring r (r >= 1) holds indexes
// (2r - 1)^2 to (2r + 1)^2 - 1 and is walked clockwise along the square of
// cells at Chebyshev distance r, beginning r steps away in direction d
// (0 north, 1 north-east, ... 7 north-west; 8 begins like 0).
#pragma once

#include <cstdint>
#include <utility>

#include "battle/rules_link.h"

namespace plovik::battle {

// In a namespace of their own, so that an unqualified call made with battle
// types never finds them by their arguments.
namespace placement_rules {

bool can_place(const placement_t& placement, system_t& battle, cell_t cell);
// A direction of 9 or more, or a negative index, gives the unset offset.
cell_t spiral_offset(int32_t index, int32_t direction);
// With a target: the free cell of spiral indexes 0 (1 with skip_start) to 8
// nearest to it, the first on ties; else, and when none is, the first free
// cell of indexes up to 199. None: {start, false}.
std::pair<cell_t, bool> nearest_free_neighbour(system_t& battle, cell_t start, int32_t direction,
                                               const placement_t& placement, bool skip_start,
                                               const cell_t* target);

}  // namespace placement_rules

// Fills the three entries of the rules table that are still empty.
void install_placement_rules();

}  // namespace plovik::battle
