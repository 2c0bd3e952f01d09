/*
 * Plays the orders in sequence over one shared context, so chain ends kept by one order reach
 * later ones.
 */
#include "battle/act/play/run_orders.h"

#include <memory>

#include "battle/act/context/context.h"
#include "battle/logic/orders/order_tree.h"

namespace plovik::battle::act {

void run_orders(Interface::interface_t& screen, const order_list_t& orders) {
  context_t context(&screen);
  for (const std::shared_ptr<order_t>& order : orders)
    if (order) order->run(&context);
}

}  // namespace plovik::battle::act
