// The level change on a unit's panel, shared by the level kind and the
// action's level-up suborder, which hang the footer at different points.
#pragma once

#include "battle/logic/orders/orders.h"

namespace plovik::battle::act {

// After `after`, one after another: the panel's level, its HP, and the
// level-up sign when levels were gained. The HP command, after which the
// panel is up to date; null for a unit without a panel.
node_ptr level_panels(change_lv_t& order, Interface::interface_t& screen, const node_ptr& after);

}  // namespace plovik::battle::act
