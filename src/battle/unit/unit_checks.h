// Checks on a battle unit that the rules, the battle and its presentation
// share: alive, in a pinch now, its race id.
#pragma once

#include <cstdint>

#include "battle/unit/unit.h"

namespace plovik::battle::unit {

// HP of at least 1.
inline bool is_alive(unit_t& unit) { return unit.hp() >= 1.0; }
inline bool in_pinch_now(unit_t& unit) { return unit.in_pinch(); }
// The race id: the first field of the unit record the unit is now.
inline int32_t race_of(const object_t& unit) { return unit.race_id(); }

}  // namespace plovik::battle::unit
