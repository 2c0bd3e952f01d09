// Playing one order list on the battle screen.
#pragma once

#include "battle/rules_link.h"

namespace plovik::Interface {
class interface_t;
}

namespace plovik::battle::act {

// Runs every non-null order in list order over one context on `screen`; the
// context's end (pending camera move, token release) follows also when an
// order throws, and the exception then goes on.
void run_orders(Interface::interface_t& screen, const order_list_t& orders);

}  // namespace plovik::battle::act
