// The user-move part: the way to the new cells (0.1 s a cell) moves the
// action's later times and puts the ready pose before the main motion; the
// figure slides there, the camera following the player's unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/act/context/context.h"
#include "parts_fixture.h"

namespace user_move_test {

using namespace parts_fixture;

// Checks the user-move part, whose prepare delays the action by the length of the user's way and
// whose compose slides the figure there. The end area is written into the action's user after the
// action is made, so the unit's first cell remains the start of the way. The timing test reads the
// shifted times, and the slide test hands already shifted times to compose.
class UserMove : public PartsTest {
 protected:
  // Needs act_by first, as the action is null until then.
  act::timing_t prepared(const act::area4_t& after) {
    action_->user.area = after;
    act::timing_t times = times_of(0.4, 0.5, 0.6, 1.0, 1.0);
    act::context_t context(&screen);
    make_part(14, {})->prepare(context, *action_, 0.0, times);
    return times;
  }
};

TEST_F(UserMove, TheWayMovesEveryLaterTimeAndAddsTheReadyPose) {
  act_by(unit_recipe_t{}.at({1, 1}));
  // The way is the straight line, so 3 and 4 cells make 5, and 0.5 s is added to each later time.
  const act::timing_t times = prepared({4, 5, 5, 6});  // 3 east, 4 south: 5 cells
  EXPECT_DOUBLE_EQ(times.flight, 0.5);
  EXPECT_DOUBLE_EQ(times.release, 0.4) << "the old strike";
  EXPECT_DOUBLE_EQ(times.strike, 0.9);
  EXPECT_DOUBLE_EQ(times.react, 1.0);
  EXPECT_DOUBLE_EQ(times.recover, 1.1);
  EXPECT_DOUBLE_EQ(times.finish, 1.5);
  EXPECT_DOUBLE_EQ(times.end, 1.5);
  ASSERT_TRUE(times.delay);
  EXPECT_DOUBLE_EQ(times.delay->time, 0.5);
  EXPECT_DOUBLE_EQ(times.delay->length, 1.0) << "the old end";
  EXPECT_EQ(times.delay->name, "READY");
}

TEST_F(UserMove, AUserThatStaysOrHasNoCellMovesNoTime) {
  act_by(unit_recipe_t{}.at({2, 2}));
  // Adding 1 to the smallest value keeps the one-cell shape without overflow.
  const act::area4_t unset{INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MIN + 1};
  for (const act::area4_t& after : {act::area4_t{2, 2, 3, 3}, unset}) {
    const act::timing_t times = prepared(after);
    EXPECT_EQ(times.strike, 0.4);
    EXPECT_EQ(times.end, 1.0);
    EXPECT_EQ(times.release, 0.0);
    EXPECT_EQ(times.flight, 0.0);
    EXPECT_FALSE(times.delay);
  }
}

TEST_F(UserMove, ThePlayersUnitSlidesWithTheCameraFollowingOthersSlideAlone) {
  // The @ stands for the user's id, which is known only once the row's action is made.
  struct row_t {
    uint8_t ally, foe;
    int32_t row;
    std::vector<std::string> expected;
  };
  for (const row_t& row : std::vector<row_t>{
           {1,
            0,
            2,
            {"follow_actor(@)", "move2(@, (5 2), -1, true, 0.7)", "clear_pending()",
             "look_at_point(5, 2, nan)"}},
           {0, 1, 4, {"move2(@, (5 2), -1, true, 0.7)"}},
       }) {
    // The two rows start at different distances from (5, 2) yet both slide for 1.0 + 0.1 - 0.4 =
    // 0.7, so the end base sets the time and not the way.
    act_by(unit_recipe_t{}.at({1, row.row}).sides(row.ally, row.foe));
    action_->user.area = {5, 2, 6, 3};
    // End base 2 (react 1.0) + 0.1, before the end 1.5; the part runs at 0.4.
    compose(*make_part(14, {2, 0.1, true}), 0.4, times_of(0.9, 1.0, 1.1, 1.5, 1.5));
    std::vector<std::string> expected;
    for (std::string call : row.expected) {
      if (const size_t at = call.find('@'); at != std::string::npos) call.replace(at, 1, user_id());
      expected.push_back(call);
    }
    EXPECT_EQ(calls(), expected);
    compose(*make_part(14, {}), 0.4, times_of(0.9, 1.0, 1.1, 1.5, 1.5), true);
    EXPECT_TRUE(calls().empty()) << "nothing with a projectile";
  }
}

}  // namespace user_move_test
