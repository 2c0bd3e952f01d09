// An action's timeline on the battle screen's queues: one wait node for each
// time on each half, half B never ahead of the action's wait node, and
// rebasing moving later times behind a new base.
#include "battle/act/timeline/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/act/timeline/timing.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "support/screen_harness.h"

namespace timeline_test {

namespace act = plovik::battle::act;
using plovik::driver::node_ptr;

class Timeline : public ::testing::Test {
 protected:
  // Frames of 0.1 s of game time until `node` has finished; the game time
  // then, or -1 when it did not within five seconds.
  double finish_time(const node_ptr& node) {
    for (int i = 0; i < 50 && !node->is_finished(); ++i) harness.step(0.1);
    return node->is_finished() ? harness.now() : -1;
  }

  screen_test::screen_harness_t harness;
  plovik::Interface::interface_t& screen = harness.screen();
};

TEST_F(Timeline, OneTimeGivesOneNodePerHalfAndHalfBWaitsForTheWaitNode) {
  const node_ptr wait = plovik::driver::push(screen.driver_a(), screen.wait_time(1.0));
  act::timeline_t timeline(screen, wait);
  const node_ptr a = timeline.a.at(0.5);
  const node_ptr b = timeline.b.at(0.5);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(timeline.a.at(0.5), a) << "asked twice, the same node";
  EXPECT_EQ(timeline.b.at(0.5), b);
  EXPECT_EQ(timeline.nodes_at(0.5), std::make_pair(a, b));
  EXPECT_NE(timeline.a.at(0.25), a);

  const double a_done = finish_time(a);
  EXPECT_GE(a_done, 1.5 - 1e-9) << "0.5 s after the wait node's 1 s";
  EXPECT_LT(a_done, 1.8);
  const double b_done = finish_time(b);
  EXPECT_GE(b_done, a_done) << "half B never runs ahead of the wait node";
  EXPECT_LT(b_done, 2.0);
}

TEST_F(Timeline, ATimeThatIsNoNumberOrInfiniteHangsOnTheBase) {
  const node_ptr wait = plovik::driver::push(screen.driver_a(), screen.wait_time(0.5));
  act::timeline_t timeline(screen, wait);
  for (const double t : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_EQ(timeline.a.at(t), timeline.a.base()) << t;
    EXPECT_EQ(timeline.b.at(t), timeline.b.base()) << t;
  }
  const node_ptr base_a = timeline.a.base();
  timeline.rebase(std::nan(""));
  EXPECT_EQ(timeline.a.base(), base_a) << "no rebase by a time that is no number";
  EXPECT_GE(finish_time(timeline.b.at(std::nan(""))), 0.5 - 1e-9) << "half B's base ends after the wait node";
}

TEST_F(Timeline, HalfBRunsOnTheSecondQueueBesideHalfA) {
  const node_ptr wait = plovik::driver::push(screen.driver_a(), screen.wait_time(0.5));
  act::timeline_t timeline(screen, wait);
  const node_ptr b = timeline.b.at(1.0);
  // A long wait on queue 1 after the wait node does not hold half B back.
  plovik::driver::push(wait, screen.wait_time(30.0));
  const double b_done = finish_time(b);
  EXPECT_GE(b_done, 1.5 - 1e-9);
  EXPECT_LT(b_done, 2.0);
}

TEST_F(Timeline, ARebaseCountsLaterTimesFromTheNewBase) {
  const node_ptr wait = plovik::driver::push(screen.driver_a(), screen.wait_time(0.0));
  act::timeline_t timeline(screen, wait);
  const auto before = timeline.nodes_at(0.5);
  const node_ptr base_a = timeline.a.base();
  const node_ptr base_b = timeline.b.base();
  timeline.rebase(1.0);
  EXPECT_NE(timeline.a.base(), base_a);
  EXPECT_NE(timeline.b.base(), base_b);
  const auto after = timeline.nodes_at(0.5);
  EXPECT_NE(after.first, before.first) << "the same time, a new node";
  EXPECT_NE(after.second, before.second);

  const double early = finish_time(before.first);
  const double late_a = finish_time(after.first);
  const double late_b = finish_time(after.second);
  EXPECT_LT(early, 1.0);
  EXPECT_GE(late_a, 1.5 - 1e-9) << "0.5 s after the new base at 1 s";
  EXPECT_GE(late_b, 1.5 - 1e-9);
  EXPECT_LT(late_b, 2.0);
}

}  // namespace timeline_test
