// An action order's figures put where the rules left their units, at once.
// This is all an action plays until its motion is composed: without it a
// warped or knocked-back figure would stay behind, and the unit's next step
// would run across the floor from the old place.
#pragma once

#include "battle/logic/orders/act_action.h"

namespace plovik::battle::act {

class context_t;

// Every subject whose area the action changed, and every unit a knock-back
// piled it into, placed on its new cell after the unit's own chain.
void settle_figures(const action_t& order, context_t& context);

}  // namespace plovik::battle::act
