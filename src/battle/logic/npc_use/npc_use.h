// A non-player unit's wish to act turned into one use: one of its skills
// picked by weighted trials, a facing and a target for it, resolved like any
// use, followed by its chained skills.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/warp/warp_request.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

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

}  // namespace plovik::battle::logic
