// The kinds that release display objects the rules were handed, at once or
// after a wait. Each yields its discard command, so the unit's later orders
// wait for the release.
#include <utility>

#include "battle/act/kinds/bodies.h"
#include "battle/act/kinds/delay.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace {

// The order gives its references up to the command, so the objects go when
// the command runs (or at once when the screen does not keep them).
node_ptr hand_to_discard(Interface::interface_t& screen, node_ptr after, objects_t& objects) {
  objects_t handed = std::move(objects);
  objects.clear();
  return driver::push(after, screen.discard(std::move(handed)));
}

}  // namespace

node_ptr body(discard_t& order, Interface::interface_t& screen, node_ptr after) {
  return hand_to_discard(screen, std::move(after), order.objects);
}

node_ptr body(waited_discard_t& order, Interface::interface_t& screen, node_ptr after) {
  return hand_to_discard(screen, after_delay(screen, std::move(after), order.delay), order.objects);
}

}  // namespace plovik::battle::act
