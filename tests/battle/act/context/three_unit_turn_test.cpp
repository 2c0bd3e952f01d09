// One whole floor turn of three units played on the battle screen's own
// queues with figures: the player's straight step, an enemy's diagonal step
// paced against it, a second enemy turning where it stands, and the turn end.
// The commands the queues ran, with the game times they ran over, are the
// golden record of how a turn plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/context/context.h"
#include "battle/act/play/act_player.h"
#include "battle/act/play/run_orders.h"
#include "battle/interface/focus/figures_fixture.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/order_player.h"
#include "battle/logic/orders/order_tree.h"
#include "stratum/grid/coordinates.h"
#include "support/test_unit.h"

namespace three_unit_turn_test {

namespace act = plovik::battle::act;
using plovik::Interface::unit_id_t;

constexpr unit_id_t kPlayer = 1, kWalker = 3, kStander = 4;

class ThreeUnitTurnTest : public figures_test::FiguresFixture {
 protected:
  void SetUp() override {
    FiguresFixture::SetUp();
    act::set_order_player(std::make_shared<act::act_player_t>());
    act::move_sign() = 0;
    figure(kPlayer, plovik::stratum::world_of_point({4, 4}));
    figure(kWalker, plovik::stratum::world_of_point({8, 8}));
    figure(kStander, plovik::stratum::world_of_point({2, 7}));
  }
  void TearDown() override {
    act::set_order_player(nullptr);
    act::move_sign() = 0;
    FiguresFixture::TearDown();
  }

  // The walk of `unit` that left it facing `facing` on (x, z).
  std::shared_ptr<act::move_t> walk(unit_id_t unit, bool player, int32_t facing, int32_t x, int32_t z) {
    int32_t counter = 2;
    const auto made = unit_test_support::make_test_unit(nullptr, &counter);
    made->move_to(x, z);
    made->dir = facing;
    auto order = std::make_shared<act::move_t>(*made, false, 0, 0);
    order->unit = unit;
    order->is_player = player ? 1 : 0;
    return order;
  }

  // Frames until both queues are idle (at most two seconds of them).
  void play_out() {
    for (int frame = 0; frame < 120 && (screen().driver_a()->has_running() || screen().driver_b()->has_running());
         ++frame)
      harness.step();
  }

  // The trace as "queue kind unit start-finish" in whole frames of 1/60 s.
  std::vector<std::string> record() const {
    std::vector<std::string> out;
    for (const screen_test::trace_entry_t& entry : harness.trace) {
      char line[160];
      std::snprintf(line, sizeof line, "%c %s u%u %ld-%ld", entry.queue ? entry.queue : '-', entry.kind.c_str(),
                    entry.unit, std::lround(entry.start * 60), std::lround(entry.finish * 60));
      out.emplace_back(line);
    }
    return out;
  }
};

TEST_F(ThreeUnitTurnTest, StepsPlayTogetherAtTheirPacesAndTheTurnEndResetsThePace) {
  act::run_orders(screen(), {walk(kPlayer, true, 2, 5, 4), walk(kWalker, false, 7, 7, 7),
                             std::make_shared<act::still_t>(kStander, 6), std::make_shared<act::turnend_t>(true, true)});
  play_out();
  // Each unit's first wait watches its queue 2 commands (none here); the
  // stander's hold waits on queue 2 for its motion to start; the walker's
  // diagonal, paced to the player's straight step, covers its longer way in
  // the same quarter second less a hair, so the player's figure lands last.
  EXPECT_EQ(record(), (std::vector<std::string>{
                          "a wait_watch_t u0 0-1",
                          "a wait_watch_t u0 0-1",
                          "a wait_watch_t u0 0-1",
                          "b wait_watch_t u0 0-1",
                          "b dummy_t u0 0-1",
                          "b dummy_t u0 0-1",
                          "b dummy_t u0 0-1",
                          "- wait_time_t u0 1-17",  // the stander's 0.275 s beside its run motion
                          "- run_t u3 1-15",
                          "- run_t u1 1-16",
                      }));
  const auto on = [&](unit_id_t unit, plovik::stratum::grid_point_t cell) {
    const D3DXVECTOR3 at = body().actors.at(unit)->ground_position();
    const D3DXVECTOR3 want = plovik::stratum::world_of_point(cell);
    return std::abs(at.x - want.x) < 1e-4f && std::abs(at.z - want.z) < 1e-4f;
  };
  EXPECT_TRUE(on(kPlayer, {5, 4}));
  EXPECT_TRUE(on(kWalker, {7, 7}));
  EXPECT_TRUE(on(kStander, {2, 7}));
  EXPECT_EQ(act::move_sign(), 0) << "the turn end of a floor turn resets the pace";
}

}  // namespace three_unit_turn_test
