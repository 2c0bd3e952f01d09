#include <cmath>
#include <memory>
#include <utility>

#include "battle/act/context/context.h"
#include "battle/act/moves/moves.h"
#include "battle/act/support/makers.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/actor_orders.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

bool is_facing(int32_t direction) { return direction >= 0 && direction <= 7; }

double step_time(const move_t& order) {
  constexpr double kStepSeconds = 0.25;
  constexpr double kSqrt2 = 1.4142135623730951;
  constexpr int32_t kQuickMode = 1;
  constexpr double kQuickFactor = 0.49;
  constexpr int32_t kQuickerMode = 2;
  constexpr double kQuickerFactor = 0.3233333333333333;
  // A hair quicker than the player's, so that the player's figure arrives last.
  constexpr double kOtherUnitFactor = 0.9999;
  constexpr int32_t kDiagonalSign = 1;
  constexpr int32_t kStraightSign = -1;

  const bool diagonal = is_facing(order.facing) && (order.facing & 1) != 0;
  double seconds;
  if (!std::isnan(order.step_time)) {
    seconds = diagonal ? order.step_time / kSqrt2 : order.step_time;
  } else {
    seconds = kStepSeconds;
    // Another unit keeps the player's pace: a step of the other kind takes
    // the time the player's step took over its own length.
    const int32_t sign = move_sign();
    if (!order.is_player && sign != 0 && sign != (diagonal ? kDiagonalSign : kStraightSign))
      seconds = diagonal ? seconds / kSqrt2 : seconds * kSqrt2;
    if (order.speed_mode == kQuickMode) seconds *= kQuickFactor;
    if (order.speed_mode == kQuickerMode) seconds *= kQuickerFactor;
  }
  if (order.is_player)
    move_sign() = diagonal ? kDiagonalSign : kStraightSign;
  else
    seconds *= kOtherUnitFactor;
  return seconds;
}

void play_move(move_t& order, context_t& context) {
  Interface::interface_t& screen = *context.interface;
  const double seconds = step_time(order);
  node_ptr node = context.wait_unit(order.unit);
  std::shared_ptr<int32_t> hold;
  if (order.attention) {
    hold = make_token();
    driver::push(node, screen.block_skip(hold));
  }
  if (order.extra != 0) node = driver::push(node, screen.follow_actor(static_cast<unit_id>(order.extra)));
  if (is_facing(order.facing))
    node = driver::push(node, screen.turn_actor(order.unit, order.facing, false, false));
  node = driver::push(node, screen.run(order.unit, Interface::cell_t{order.cell_x, order.cell_z}, seconds));
  // Skipping stays blocked until the run has ended.
  if (hold) driver::push(node, screen.callback(std::shared_ptr<void>(std::move(hold))));
}

}  // namespace plovik::battle::act
