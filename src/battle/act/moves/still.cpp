/*
 * Plays a unit's run motion on the spot for a limited time, using two queues. One chain waits for
 * the unit, turns it when the order names a facing, and starts the motion. The other waits for
 * that start, counts out the hold, and then lets go of the token the motion plays under.
 */
#include <algorithm>
#include <memory>
#include <utility>

#include "battle/act/context/context.h"
#include "battle/act/moves/moves.h"
#include "battle/act/support/makers.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/actor_orders.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

void play_still(still_t& order, context_t& context) {
  constexpr int32_t kRunMotion = 8;  // "RUN" of the motion table
  constexpr double kBesideWait = 0.275;
  constexpr double kShortestHold = 0.375;
  constexpr double kHoldShare = 0.5;
  Interface::interface_t& screen = *context.interface;
  // The motion plays while `playing` lives; `started` dies once the chain has
  // reached the motion, which starts the hold on queue 2.
  auto playing = make_token();
  auto started = make_token();
  const double length = screen.motion_length(order.unit, "RUN2");
  node_ptr node = context.wait_unit(order.unit);
  if (is_facing(order.direction))
    node = driver::push(node, screen.turn_actor(order.unit, order.direction, false, false));
  driver::push(node, screen.callback(std::shared_ptr<void>(started)));
  driver::push(node, screen.motion(order.unit, kRunMotion, std::weak_ptr<void>(playing), nullptr));
  driver::push(node, screen.wait_time(kBesideWait));
  // The watch gets a weak pointer, since a strong one would itself keep the token alive.
  node_ptr hold = driver::push(screen.driver_b(), screen.wait_watch(std::weak_ptr<void>(started)));
  started.reset();
  // Half the length, at least 0.375 but no more than the length: 2.0 holds 1.0, 0.5 holds 0.375,
  // 0.3 holds 0.3.
  hold = driver::push(hold, screen.wait_time(std::min(length, std::max(length * kHoldShare, kShortestHold))));
  driver::push(hold, screen.callback(std::shared_ptr<void>(std::move(playing))));
}

}  // namespace plovik::battle::act
