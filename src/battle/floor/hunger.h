// Whether the floor in play speeds hunger up.
#pragma once

#include "battle/battle_holder.h"

namespace plovik::battle {

// accel_hungry = the floor has a record, is not a special dungeon's, and bit
// 1 of its field row's flags is set.
void update_hunger_flag(system_t::implement_t& system);

}  // namespace plovik::battle
