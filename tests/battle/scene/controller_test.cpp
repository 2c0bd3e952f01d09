// The floor's controller: readiness, the latches, the defeat and victory
// checks, the floor-start reactions and notices, the skip rate.
#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace {

using namespace scene_fixture;

class ControllerTest : public SceneTest {};

// A press is taken only within 0.3 s of being latched.
TEST_F(ControllerTest, LatchIsTakenOnlyWithinItsWindow) {
  main_t& m = make_controller();
  struct case_t {
    double age;
    uint8_t taken;
  } cases[] = {{0.0, 1}, {0.2, 1}, {0.3, 1}, {0.4, 0}, {5.0, 0}};
  for (const case_t& c : cases) {
    m.action_latch = battle::latch_t{clock_now(), 1};
    wait(c.age);
    EXPECT_EQ(m.take(m.action_latch), c.taken) << c.age;
    // Taken or not, the latch is cleared.
    EXPECT_EQ(m.take(m.action_latch), 0) << c.age;
  }
}

}  // namespace

namespace {

using namespace scene_fixture;

// Ready once the screen has shown the last turn; able to act with a player.
TEST_F(ControllerTest, MayActOnceTheLastTurnIsShown) {
  make_controller();
  step();
  EXPECT_TRUE(main().ready);
  EXPECT_TRUE(main().can_act);
  ++mode_->step_no;  // a turn the screen has not shown yet
  step();
  EXPECT_FALSE(main().ready);
  EXPECT_FALSE(main().can_act);
  acknowledge();
  step();
  EXPECT_TRUE(main().can_act);
}

}  // namespace
