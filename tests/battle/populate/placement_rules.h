// The placement entries of the rules table as the populate tests and the
// populate benchmark install them: the game's own placement rules, with the
// nearest free neighbour answering on a battle the caller names rather than
// on the current floor's. Free of the test framework.
#pragma once

#include "battle/geometry/area_geometry.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/placement_rules.h"
#include "battle/rules_link.h"

namespace populate_fixture {

using cell_t = plovik::battle::cell_t;
using area_t = plovik::battle::area_t;

// Fills the four entries of the rules table; `current()` gives the battle
// the nearest free neighbour's placement tests answer on.
template <class Current>
void install_placement_rules(Current current) {
  namespace rules_of = plovik::battle::placement_rules;
  auto& rules = plovik::battle::rules_table();
  rules.can_place = &rules_of::can_place;
  rules.spiral_offset = &rules_of::spiral_offset;
  rules.nearest_free_neighbour = [current](cell_t start, int32_t direction,
                                           const plovik::battle::placement_t& placement, bool skip_start,
                                           const cell_t* target) {
    return rules_of::nearest_free_neighbour(current(), start, direction, placement, skip_start, target);
  };
  rules.grid_distance = [](area_t a, area_t b) { return plovik::battle::grid_distance(a, b); };
}

}  // namespace populate_fixture
