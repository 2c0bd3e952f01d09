// The delay rule of the kinds that wait before their commands: a positive
// delay puts a wait of that length between the chain point and them.
#pragma once

#include "battle/logic/orders/order_tree.h"

namespace plovik::battle::act {

// The node the kind's commands chain after: a wait of `delay` seconds pushed
// after `after` when the delay is above 0, else `after` itself.
node_ptr after_delay(Interface::interface_t& screen, node_ptr after, double delay);

}  // namespace plovik::battle::act
