// One resolved action played on the battle screen: the motion its user
// performs, the action's timeline on both command queues, the motion's
// parts, every unit's results and falls, and the waits that hold the next
// order until the figures are done.
#pragma once

#include <cstdint>

#include "battle/logic/orders/order_tree.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::act {

class action_t;
class context_t;

// Numbers the warps of consecutive warping actions; an action without a warp
// starts them again at 0.
int32_t& warp_counter();
// Numbers the actions that play a motion row; never 0 once it has grown.
int32_t& presentation_sequence();

// Builds the action's play in the context's queues; the base node of the
// action's first timeline half as it ended.
node_ptr build_action_act(action_t& action, context_t& context);

// A lone motion of a unit outside an order list: the unit both acts and is
// its own target, without a skill row. The node the builder returned.
node_ptr present_action(Interface::interface_t& screen, int32_t motion_id, unit::unit_t& unit);

}  // namespace plovik::battle::act
