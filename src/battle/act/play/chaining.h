// How a toppable order joins the command chains of its units: the node it
// chains after, its body, and the unit chains it continues.
#pragma once

#include <memory>

#include "battle/logic/orders/order_tree.h"

namespace plovik::driver {
class container_t;
}

namespace plovik::battle::act {

// Picks the node the order's commands chain after (the unit's kept chain end,
// a wait in queue 2 released by the targets' queued commands, the targets'
// queued node, or a queue itself), runs its body with the context set, keeps
// the unit chains of a keep-last order and clears `pending`. Nothing when the
// order is not enabled.
void chain_toppable(toppable_t& order, context_t& context);

// A node already run on `queue`: what is pushed after it starts at once on
// that queue, as if pushed onto the queue itself. Null without a queue.
node_ptr queue_start(const std::shared_ptr<driver::container_t>& queue);

}  // namespace plovik::battle::act
