// What the timed suborders fire at their moment: log lines, releases of
// display objects, and show and hide requests on figures.
#include <memory>
#include <utility>

#include "battle/act/suborders/suborders.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace timed_fires {

using request_t = Interface::interface_t::command_t (Interface::interface_t::*)(Interface::unit_id_t,
                                                                                std::weak_ptr<void>, bool,
                                                                                bool, int32_t);

// The request for every entry, bound to a weak copy of its object. An object
// already gone keeps no request in force: its entry is skipped.
void request_each(const show_hide_so& order, Interface::interface_t& screen, const node_ptr& at,
                  request_t request) {
  for (const auto& [unit, object] : order.entries)
    if (!object.expired())
      driver::push(
          at, (screen.*request)(unit, object, order.at_once != 0, order.next_at_once != 0, order.order_key));
}

}  // namespace timed_fires

void fire(show_log_t<0>& order, Interface::interface_t& screen, node_ptr at) {
  driver::push(at, screen.log_unless(order.text.to_std_string(), order.owner, order.skip));
}

void fire(discard_object_t<0>& order, Interface::interface_t& screen, node_ptr at) {
  // The callback holds the last reference, so the object goes when it runs.
  driver::push(at, screen.callback(std::shared_ptr<void>(order.object)));
  order.object.reset();
}

void fire(discard_objects_t<0>& order, Interface::interface_t& screen, node_ptr at) {
  objects_t handed = std::move(order.objects);
  order.objects.clear();
  driver::push(at, screen.discard(std::move(handed)));
}

void fire(shows_so<0>& order, Interface::interface_t& screen, node_ptr at) {
  timed_fires::request_each(order, screen, at, &Interface::interface_t::show_actor);
}

void fire(hides_so<0>& order, Interface::interface_t& screen, node_ptr at) {
  timed_fires::request_each(order, screen, at, &Interface::interface_t::hide_actor);
}

}  // namespace plovik::battle::act
