// The delay several kinds put between their chain point and their commands.
#pragma once

#include "battle/logic/orders/order_tree.h"

namespace plovik::battle::act {

// A wait of `delay` seconds chained after `after` when the delay is above 0
// (NaN is not), and the node to chain the kind's commands after: that wait,
// or `after` itself.
node_ptr after_delay(Interface::interface_t& screen, node_ptr after, double delay);

}  // namespace plovik::battle::act
