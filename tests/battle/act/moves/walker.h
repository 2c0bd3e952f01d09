// A walk order for the act tests' moves, made from a plain test unit: its
// fields (facing, pace, sides, hold, follow, mode) are set by each test.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "battle/logic/orders/actor_orders.h"
#include "support/test_unit.h"

namespace walker {

struct walk_t {
  int32_t facing = 2;
  bool player = false;
  double step_time = std::numeric_limits<double>::quiet_NaN();
  int32_t mode = 0;
  bool hold = false;
  int32_t follow = 0;
};

// The order of a unit with id 3 that moved to cell (5, 6).
inline std::shared_ptr<plovik::battle::act::move_t> walk_order(const walk_t& walk) {
  int32_t counter = 2;
  const auto unit = unit_test_support::make_test_unit(nullptr, &counter);
  unit->move_to(5, 6);
  unit->dir = walk.facing;
  auto order = std::make_shared<plovik::battle::act::move_t>(*unit, walk.hold, walk.follow, walk.mode);
  order->unit = 3;  // a short id for the records
  order->step_time = walk.step_time;
  order->is_player = walk.player ? 1 : 0;
  return order;
}

}  // namespace walker
