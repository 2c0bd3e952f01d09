// The unit moves: one step to a neighbouring cell, or a step in place, each
// after the unit's earlier commands, paced by the player's last step.
#pragma once

#include <cstdint>

#include "battle/logic/orders/order_kinds.h"
#include "battle/logic/orders/order_tree.h"

namespace plovik::battle::act {

// Facings 0 to 7 turn a figure; any other value (-1, or the 8 a step in
// place leaves) is none.
bool is_facing(int32_t direction);

// The seconds of one step. Figuring the player's step also records its kind
// in move_sign(), which the other units' steps of the turn follow.
double step_time(const move_t& order);

// Chains the step after the unit's wait: skip blocking while it runs with
// hold, the camera following, the turn and the run to the cell.
void play_move(move_t& order, context_t& context);

// Chains the step in place after the unit's wait: the turn (none for -1),
// then the run motion, held on queue 2 for part of the unit's "RUN2" length.
void play_still(still_t& order, context_t& context);

}  // namespace plovik::battle::act
