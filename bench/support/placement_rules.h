// The game's placement entries of the rules table as the populate figures
// install them, with the nearest free neighbour answering on a battle the
// caller names rather than on the current floor's.
#pragma once

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/search_ring.h"
#include "battle/logic/placement/placement.h"
#include "battle/rules_link.h"

namespace bench_support {

// `current()` gives the battle the entries answer on.
template <class Current>
void install_placement_rules(Current current) {
  namespace battle = plovik::battle;
  auto& rules = battle::rules_table();
  rules.can_place = [current](const battle::placement_t& request, battle::system_t&, battle::cell_t cell) {
    return battle::can_place(request, current(), cell);
  };
  rules.spiral_offset = &battle::search_ring_offset;
  rules.nearest_free_neighbour = [current](battle::cell_t start, int32_t direction,
                                           const battle::placement_t& request, bool skip_start,
                                           const battle::cell_t* target) {
    return battle::nearest_free_neighbour(start, direction, request, current(), skip_start, target);
  };
  rules.grid_distance = [](battle::area_t a, battle::area_t b) { return battle::grid_distance(a, b); };
}

}  // namespace bench_support
