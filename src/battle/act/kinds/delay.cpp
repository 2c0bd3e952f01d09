/*
 * Chains an optional timed wait ahead of an order's commands.
 */
#include "battle/act/kinds/delay.h"

#include <utility>

#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

node_ptr after_delay(Interface::interface_t& screen, node_ptr after, double delay) {
  // A NaN delay compares false too, adding no wait.
  return delay > 0.0 ? driver::push(after, screen.wait_time(delay)) : after;
}

}  // namespace plovik::battle::act
