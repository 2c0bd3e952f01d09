// The timeline an action owns: built over the action's wait node, half B's
// base waiting on the second queue for a release chained after that node.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/timeline/timeline.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "support/battle_fixture.h"
#include "support/battle_screen_double.h"

namespace action_timeline_test {

using namespace battle_fixture;
namespace act = plovik::battle::act;
using plovik::driver::node_ptr;

class ActionTimeline : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(build_floor({"######", "#1111#", "######"}));
  }
};

// The records are read by index: 0 is the wait node, 1 half B's base and 2 the release, with queue
// 0 meaning not started. The order of creation therefore matters to the checks below.
TEST_F(ActionTimeline, HalfBWaitsOnTheSecondQueueForAReleaseAfterTheWaitNode) {
  auto user = put_unit(unit_recipe_t{}.at({2, 1}));
  act::action_t action(act::user_t(*user, false, false), nullptr, 0, skill(skill_row_t(1)), {});
  test_support::battle_screen_double_t screen;
  const node_ptr wait = plovik::driver::push(screen.driver_a(), screen.wait_time(0.25));

  act::timeline_t& timeline = act::make_timeline(action, screen, wait);
  EXPECT_EQ(action.timeline.get(), &timeline);
  // Half A has no base of its own; it counts straight from the wait node.
  EXPECT_EQ(timeline.a.base(), wait);
  EXPECT_EQ(screen.names(), (std::vector<std::string>{"wait_time", "wait_watch", "callback"}));
  EXPECT_EQ(screen.records[1].queue, 'b') << "half B's base starts on the second queue at once";
  EXPECT_EQ(screen.records[1].arguments, "live");
  EXPECT_EQ(screen.records[2].queue, 0) << "the release waits for the wait node";

  // Asking for a time makes its wait node at once, as a fourth record, chained behind half B's
  // base.
  timeline.b.at(0.5);
  EXPECT_EQ(screen.records.back().name, "wait_time");
  EXPECT_EQ(screen.records.back().queue, 0) << "after half B's base, not on its own";

  screen.finish_started();  // the wait node and half B's base
  // Finishing the two running nodes does not start their followers; this advance starts the
  // release on the first queue and half B's wait on the second.
  screen.advance();
  EXPECT_EQ(screen.records[2].queue, 'a') << "the release runs once the wait node has";
  EXPECT_EQ(screen.records.back().queue, 'b');
}

}  // namespace action_timeline_test
