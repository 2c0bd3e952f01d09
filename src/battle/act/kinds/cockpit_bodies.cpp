// The kinds that change the cockpit's panels and signs: TP, DP, the valet
// panels' turns, the spotlight, the alert and the loss sign. Each runs beside
// its units' chains.
#include <utility>

#include "battle/act/kinds/bodies.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

node_ptr body(change_tp_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.change_tp(order.unit, order.value, order.maximum));
  return after;
}

node_ptr body(change_dp_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.change_dp(order.value));
  return after;
}

node_ptr body(change_valet_turn_t& order, Interface::interface_t& screen, node_ptr after) {
  // Id 0 names no panel: its command is left out.
  if (order.valet != 0)
    driver::push(after,
                 screen.change_valet_turn(static_cast<unit_id>(order.valet), order.current, order.maximum));
  if (order.linked != 0)
    driver::push(after,
                 screen.change_linked_turn(static_cast<unit_id>(order.linked), order.current, order.maximum));
  return after;
}

node_ptr body(scope_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.scope(order.key, order.object, order.flag != 0));
  return after;
}

node_ptr body(show_alert_t& order, Interface::interface_t& screen, node_ptr after) {
  // The screen switches the alert when asked; the order's turn in the chain
  // comes through a callback. The screen outlives the commands it queues.
  const bool on = order.on != 0;
  driver::push(after, screen.callback([&screen, on] { screen.show_alert(on); }));
  return after;
}

node_ptr body(show_loss_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.show_loss(order.on != 0, false));
  return after;
}

}  // namespace plovik::battle::act
