// Where a floor object thrown or dropped near a point comes to rest.
#pragma once

#include <cstdint>

#include "battle/battle_holder.h"
#include "battle/rules_link.h"

namespace plovik::battle {

struct landing_t {
  int32_t x = INT32_MIN;
  int32_t y = INT32_MIN;
  bool found = false;
};

// Where the object may lie: its record's size and kind, the room rule, and
// its own id as the object filter.
placement_t object_placement(const unit::object_t& object, bool room_rule);

// The nearest cell around `origin` (searched in the ring order of `facing`,
// the origin itself skipped with `skip_origin`) where the object may lie,
// judged by its record's size and kind.
landing_t landing_cell(cell_t origin, int32_t facing, const unit::object_t& object, bool room_rule,
                       bool skip_origin);

}  // namespace plovik::battle
