// The hiding step of an enemy's turn end.
#pragma once

#include <cstdint>

#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::logic {

// The passive kind of the enemies that hide.
inline constexpr int32_t kHidingKind = 84;

// An enemy with passive 84: hides where it may (true: its turn end stops
// here), stays hidden (true) or comes out next to the player or a valet.
bool hiding_step(unit::unit_t& enemy, act::order_list_t& orders, unit::unit_t* last);

}  // namespace plovik::battle::logic
