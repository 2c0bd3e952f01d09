// The decision of a non-player unit at one step of the turn: an enemy's or a
// valet's own rule set; other units do nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

// `mode`: the extra-turn mode (0, 1, 2); `step_kind`: the schedule's step
// kind (1 use only, 2 to 4 use and move). Positive: the result of a use;
// -1: the unit moved or held its place on purpose; 0: nothing.
int32_t npc_decide(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& unit,
                   int32_t mode, unit::unit_t& player, int32_t step_kind, bool may_use, bool may_move);

// Installs npc_decide as the turn's decision.
void register_npc_decide();

}  // namespace plovik::battle::logic
