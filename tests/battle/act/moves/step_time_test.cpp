// The step time of a walk: the common pace set by the player's last step,
// the modes, a unit kind's own pace, the other units' hair-quicker steps, and
// the turn end that forgets the player's step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/act/context/act_screen.h"
#include "battle/act/moves/moves.h"
#include "battle/act/moves/walker.h"
#include "battle/logic/orders/order_tree.h"

namespace step_time_test {

using namespace act_screen;
using walker::walk_t;

// The cases compare doubles exactly, so the expected products keep a fixed order of factors;
// regrouping them can change the last bit and fail the test.
constexpr double kSqrt2 = 1.4142135623730951;

class StepTimeTest : public ActTest {};

TEST_F(StepTimeTest, StepTimesAndTheSignTheyLeave) {
  // NaN stands for a walk without its own pace, which then uses the common one.
  const double nan = std::nan("");
  // A player's step leaves 1 if diagonal and -1 if straight or in place; other units only read the
  // sign. After a diagonal player step, a straight one of another unit takes 0.25 * 1.4142 *
  // 0.9999, about 0.3535. An own pace of 9 / 30 = 0.3 ignores both sign and mode, and is divided
  // by the root of two for a diagonal.
  const struct {
    const char* name;
    int32_t sign;  // move_sign() before
    walk_t walk;
    double seconds;
    int32_t sign_after;
  } cases[] = {
      {"player straight", 0, {2, true}, 0.25, -1},
      {"player diagonal", -1, {3, true}, 0.25, 1},
      {"player in place", 1, {8, true}, 0.25, -1},
      {"player quick", 0, {2, true, nan, 1}, 0.25 * 0.49, -1},
      {"player quicker", 0, {2, true, nan, 2}, 0.25 * 0.3233333333333333, -1},
      {"other, no sign yet", 0, {3}, 0.25 * 0.9999, 0},
      {"other straight after a diagonal player step", 1, {2}, 0.25 * kSqrt2 * 0.9999, 1},
      {"other diagonal after a diagonal player step", 1, {5}, 0.25 * 0.9999, 1},
      {"other diagonal after a straight player step", -1, {7}, 0.25 / kSqrt2 * 0.9999, -1},
      {"other straight after a straight player step", -1, {0}, 0.25 * 0.9999, -1},
      {"other quicker after a diagonal player step",
       1,
       {4, false, nan, 2},
       0.25 * kSqrt2 * 0.3233333333333333 * 0.9999,
       1},
      {"own pace straight", 1, {2, false, 9 / 30.0, 2}, 0.3 * 0.9999, 1},
      {"own pace diagonal", 0, {1, false, 9 / 30.0}, 0.3 / kSqrt2 * 0.9999, 0},
      {"own pace player", 0, {1, true, 9 / 30.0, 1}, 0.3 / kSqrt2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sign is shared state that the player's cases change, so each case sets it first.
    act::move_sign() = c.sign;
    EXPECT_EQ(act::step_time(*walker::walk_order(c.walk)), c.seconds);
    EXPECT_EQ(act::move_sign(), c.sign_after);
  }
}

TEST_F(StepTimeTest, PlayerStepSetsThePaceOfTheOthersInOnePlaying) {
  walk_t diagonal_player{1, true};
  walk_t straight_other{2};
  // Called only for the sign it leaves behind; the next step reads it.
  act::step_time(*walker::walk_order(diagonal_player));
  EXPECT_EQ(act::step_time(*walker::walk_order(straight_other)), 0.25 * kSqrt2 * 0.9999);
}

TEST_F(StepTimeTest, FloorTurnEndForgetsThePlayersStep) {
  act::move_sign() = 1;
  // Both turn ends have the same first argument, so the second alone decides whether the sign is
  // reset.
  act::turnend_t player_turn(true, false);
  player_turn.run(context.get());
  EXPECT_EQ(act::move_sign(), 1) << "a turn end without its reset flag";
  act::turnend_t floor_turn(true, true);
  floor_turn.run(context.get());
  EXPECT_EQ(act::move_sign(), 0);
  // Forgetting the step sends nothing to the screen.
  EXPECT_TRUE(screen.records.empty());
}

}  // namespace step_time_test
