// The log line order: written after its delay, whatever the skip input.
#include <utility>

#include "battle/act/kinds/bodies.h"
#include "battle/act/kinds/delay.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

node_ptr body(log_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after_delay(screen, after, order.delay), screen.log_unless(order.text.to_std_string()));
  return after;
}

}  // namespace plovik::battle::act
