// What an enemy does at one step of the turn: use a skill, move one cell or
// nothing, from what it sees, the floor alarm and its decision log.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

// Arguments and result as npc_decide's.
int32_t enemy_think(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& enemy,
                    int32_t mode, unit::unit_t& player, int32_t step_kind, bool may_use, bool may_move);

}  // namespace plovik::battle::logic
