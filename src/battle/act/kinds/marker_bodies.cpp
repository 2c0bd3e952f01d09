// The kinds that mark units and refresh the markers: each yields its last
// command, so the unit's later orders wait for the markers.
#include "battle/act/kinds/bodies.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

node_ptr body(marker_t& order, Interface::interface_t& screen, node_ptr after) {
  return driver::push(after, screen.marker(order.units));
}

node_ptr body(marker_blind_t& order, Interface::interface_t& screen, node_ptr after) {
  return driver::push(after, screen.marker_blind(order.flag != 0));
}

node_ptr body(upd_marker_t& order, Interface::interface_t& screen, node_ptr after) {
  // The mask goes in first, so the refresh applies it.
  if (order.apply) after = driver::push(after, screen.set_marker_visible(static_cast<uint32_t>(order.mask)));
  return driver::push(after, screen.update_marker());
}

}  // namespace plovik::battle::act
