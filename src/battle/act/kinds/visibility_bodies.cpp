// The kinds that show or hide figures: each request is bound to a weak copy
// of the object whose life keeps it in force.
#include <utility>

#include "battle/act/kinds/bodies.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

node_ptr body(hide_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.hide_actor(order.unit, order.object, order.at_once != 0, order.next_at_once != 0,
                                        order.order_key));
  return after;
}

node_ptr body(show_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.show_actor(order.unit, order.object, order.at_once != 0, order.next_at_once != 0,
                                        order.order_key));
  return after;
}

node_ptr body(hides_t& order, Interface::interface_t& screen, node_ptr after) {
  // An object already gone has nothing left to hide the figure for.
  for (const auto& [id, object] : order.entries)
    if (!object.expired()) driver::push(after, screen.hide_actor(id, object, order.at_once != 0, false, -1));
  return after;
}

}  // namespace plovik::battle::act
