// A battle screen on a 10 x 8 floor with one figure standing on cell (2, 3),
// world (-15, 0, 0), for the figure-move tests: commands start on the first
// queue and frames are stepped by hand with their game time and live flag.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../actor/actor_rows.h"
#include "battle/interface/actor/actor.h"
#include "core/core.h"
#include "core/driver/driver.h"
#include "platform/d3dx9/d3dx9math.h"

namespace moves_test {

using plovik::Interface::actor_t;
using plovik::Interface::cell_t;
using plovik::Interface::unit_id_t;

constexpr unit_id_t kUnit = 7;
constexpr cell_t kHome{2, 3};

class MovesFixture : public ::testing::Test {
 public:
  // Starts the command on the first queue; null when it is not a T.
  template <class T>
  std::shared_ptr<T> start(const plovik::driver::node_ptr& command) {
    plovik::driver::push(screen.screen().driver_a(), command);
    return std::dynamic_pointer_cast<T>(command);
  }
  void frame(double seconds, bool live = true) { screen.harness().step(seconds, live); }
  void frames(int count, double seconds) { screen.harness().steps(count, seconds); }

  D3DXVECTOR3 ground() const { return figure->ground_position(); }
  float height() const { return figure->ground_position().y; }
  plovik::core::core_t& core() { return screen.harness().core(); }
  // What the running booster has left, or -1 without one.
  double boost_left() {
    const auto booster = core().booster.lock();
    return booster ? booster->remaining : -1;
  }

  actor_rows::actor_screen_t screen;
  plovik::Interface::screen_t& view = screen.screen();
  std::shared_ptr<actor_t> figure = screen.add(kUnit, actor_rows::kSprite, kHome);
};

}  // namespace moves_test
