// The bodies of the toppable order kinds: what each kind asks of the screen
// after the node its chaining rule picked, and the node it yields (the last
// node it pushed, to continue the unit's chain, or `after` unchanged, to run
// beside it). The order's context is set while its body runs.
#pragma once

#include "battle/logic/orders/orders.h"

namespace plovik::battle::act {

#define PLOVIK_ACT_DECLARE_BODY(K) node_ptr body(K& order, Interface::interface_t& screen, node_ptr after);
PLOVIK_ACT_TOPPABLE_KINDS(PLOVIK_ACT_DECLARE_BODY)
#undef PLOVIK_ACT_DECLARE_BODY

}  // namespace plovik::battle::act
