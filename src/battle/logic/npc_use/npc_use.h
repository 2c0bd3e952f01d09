// A non-player unit's wish to act turned into one use: one of its skills
// picked by weighted trials, a facing and a target for it, resolved like any
// use, followed by its chained skills.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/warp/warp_request.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"
#include "data/records.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

// `target`: the unit the decision aims at; `mode` 2 resolves as an extra
// action; `request` an empty warp request or one bound to a recorded
// position; `blind` the unit's sight is blind. The resolution's result
// (non-zero when a use took place), or 0 when no skill was used.
int32_t run_npc_use(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& unit,
                    unit::unit_t& target, int32_t mode, warpable_t& request, bool blind);

// The usefulness of a row of code 65 by the skill's "usage-rate" data: its
// draws come from a copy of the user's stream 2, which itself moves one
// draw; a later target of one facing is answered from `previous` alone.
int32_t usage_rate_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row,
                         int32_t previous);

// Installs the usefulness walks and the usage-rate evaluator.
void register_npc_use();

}  // namespace plovik::battle::logic
