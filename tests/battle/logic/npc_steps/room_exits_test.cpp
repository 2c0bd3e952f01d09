// Leaving a room by the exit recorded longest ago, escaping by the exit the
// threat is farther from, and the trail and corridor steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/logic/npc_steps/npc_steps.h"
#include "data/random.h"
#include "npc_steps_fixture.h"

namespace room_exits_test {
namespace {

using namespace npc_steps_fixture;

// The unit starts in the middle of the room, so its first step shows which exit it chose. Cells
// are x + 9y: exit 49 is (4, 5), and heading there ends on (4, 4).
TEST_F(NpcStepsTest, LeavingARoomHeadsForTheExitRecordedLongestAgo) {
  ASSERT_TRUE(build_floor(kCross));
  struct case_t {
    const char* name;
    std::vector<int32_t> memory;  // newest first
    int32_t goal_before;
    int32_t goal;
    point_t end;
  };
  // Memory runs from newest to oldest, so among recorded exits the last entry wins. With {34, 13,
  // 28} the exit 49 is absent and beats even the oldest, 28. In the last case the goal 20 is (2,
  // 2), a cell inside the room, so it is replaced.
  const std::vector<case_t> cases = {
      {"every exit recorded: the oldest", {34, 13, 49, 28}, -1, 28, {3, 3}},
      {"the oldest again", {28, 49, 13, 34}, -1, 34, {5, 3}},
      {"one not recorded wins", {34, 13, 28}, -1, 49, {4, 4}},
      {"a goal among the exits is kept", {34, 13, 49, 28}, 13, 13, {4, 2}},
      {"a goal that is no exit is dropped", {13, 28, 34, 49}, 20, 49, {4, 4}},
  };
  for (const case_t& c : cases) {
    // Several seeds must give the same exit, which shows that the memory decides and not a draw.
    for (uint64_t seed : {1ull, 9ull, 4242ull}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(seed);
      mode_->units.clear();
      const auto unit = enemy_at({4, 3}, seed);
      unit->ai_log->exits.assign(c.memory.begin(), c.memory.end());
      unit->ai_log->goal = c.goal_before;
      EXPECT_TRUE(logic::leave_room(orders_, *unit, 0, 0));
      EXPECT_EQ(unit->ai_log->goal, c.goal);
      EXPECT_EQ(position(*unit), c.end);
    }
  }
}

TEST_F(NpcStepsTest, WithoutExitMemoryTheExitIsAUniformPickFromStreamZero) {
  ASSERT_TRUE(build_floor(kCross));
  // The order matters: the drawn index is looked up in this list, so it has to match the ascending
  // cell order in which the exits are picked from.
  const std::vector<int32_t> exits = {13, 28, 34, 49};
  for (uint64_t seed : {1ull, 2ull, 3ull, 4ull, 5ull, 6ull}) {
    SCOPED_TRACE(seed);
    mode_->units.clear();
    const auto unit = enemy_at({4, 3}, seed);
    // Copied before the call, because leave_room advances the stream; the copy then yields the
    // same draw.
    plovik::Xorshift::xorshift_t<64> copy = unit->ai_log->stream0;
    const int32_t expected = exits[plovik::Xorshift::uniform_below(copy, 4)];
    EXPECT_TRUE(logic::leave_room(orders_, *unit, 0, 0));
    EXPECT_EQ(unit->ai_log->goal, expected);
  }
}

// A refusal must leave no trace: goal, position and stream zero all stay as they were, so no draw
// may be spent before the exits are known to exist.
TEST_F(NpcStepsTest, ARoomWithoutExitsLeavesTheGoalAlone) {
  ASSERT_TRUE(build_floor(kClosedRoom));
  const auto unit = enemy_at({3, 3});
  const auto threat = blocker_at({5, 3});
  unit->ai_log->goal = 12;
  const plovik::Xorshift::xorshift_t<64> before = unit->ai_log->stream0;
  EXPECT_FALSE(logic::leave_room(orders_, *unit, 0, 0));
  EXPECT_FALSE(logic::escape_by_exit(orders_, *unit, 0, 0, *threat));
  EXPECT_FALSE(logic::leave_room(orders_, *unit, 0, 7)) << "a room the floor does not have";
  EXPECT_EQ(unit->ai_log->goal, 12);
  EXPECT_EQ(unit->ai_log->stream0.state(), before.state());
  EXPECT_EQ(position(*unit), point_t(3, 3));
}

// The west exit is 2 cells from the unit and 4 from the threat, the east exit the reverse. North
// and south are equally far from both, so neither counts as farther from the threat.
TEST_F(NpcStepsTest, EscapeTakesTheNearestExitTheThreatIsFartherFrom) {
  ASSERT_TRUE(build_floor(kCross));
  // West of the room's middle with the threat east: the west exit.
  const auto unit = enemy_at({3, 3});
  const auto threat = blocker_at({5, 3});
  EXPECT_TRUE(logic::escape_by_exit(orders_, *unit, 0, 0, *threat));
  EXPECT_EQ(unit->ai_log->goal, 28);
  EXPECT_EQ(position(*unit), point_t(2, 3));

  // Room 2 of the other floor has one exit, and the threat stands next to it.
  ASSERT_TRUE(build_floor(kTwoRooms));
  mode_->units.clear();
  const auto cornered = enemy_at({10, 8});
  const auto guard = blocker_at({9, 7});
  cornered->ai_log->goal = 5;
  // Rooms are indexed from zero, so 1 is room 2. Its exit (8, 7) is 2 cells from the unit but 1
  // from the guard, so there is no escape and the goal 5 survives.
  EXPECT_FALSE(logic::escape_by_exit(orders_, *cornered, 0, 1, *guard));
  EXPECT_EQ(cornered->ai_log->goal, 5);
  EXPECT_EQ(position(*cornered), point_t(10, 8));
}

TEST_F(NpcStepsTest, CorridorStepsLeaveTheTrailAndReturnToItsOldestCells) {
  ASSERT_TRUE(build_floor(kTwoRooms));
  // At (7, 5) only north (7, 4) = cell 55 and south (7, 6) = cell 79 are open.
  struct case_t {
    const char* name;
    std::vector<int32_t> trail;  // newest first
    point_t end;
  };
  // An open cell missing from the trail is preferred; if both are on it, the one nearer the list's
  // end is taken. In {79, 30, 55} that is 55, so the unit goes north. The entries 30 and 40 are
  // not neighbours of the unit and only fill the list.
  const std::vector<case_t> cases = {
      {"the cell off the trail first", {55}, {7, 6}},
      {"the other one off the trail", {79, 40}, {7, 4}},
      {"both on it: the older entry", {79, 30, 55}, {7, 4}},
      {"both on it, the other way round", {55, 79}, {7, 6}},
  };
  for (const case_t& c : cases) {
    for (uint64_t seed : {1ull, 3ull, 31ull}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(seed);
      mode_->units.clear();
      const auto unit = enemy_at({7, 5}, seed);
      unit->ai_log->trail.assign(c.trail.begin(), c.trail.end());
      unit->ai_log->goal = 8;
      EXPECT_EQ(logic::trail_step(orders_, *unit, 0), 1);
      EXPECT_EQ(position(*unit), c.end);
      // A trail step gives up the goal the unit had.
      EXPECT_EQ(unit->ai_log->goal, -1);
    }
  }
}

// The results differ: 0 means there was no trail and nothing was touched, while -1 means the step
// was tried and failed, which still drops the goal.
TEST_F(NpcStepsTest, AnEmptyTrailOrAHemmedUnitMakesNoTrailStep) {
  ASSERT_TRUE(build_floor(kTwoRooms));
  const auto unit = enemy_at({7, 5});
  unit->ai_log->goal = 8;
  EXPECT_EQ(logic::trail_step(orders_, *unit, 0), 0);
  EXPECT_EQ(unit->ai_log->goal, 8);
  // Both ways blocked: the trial ends without a step.
  blocker_at({7, 4});
  blocker_at({7, 6});
  // The trail must hold something here, or the call would end early with 0 as above.
  unit->ai_log->trail.assign({55});
  EXPECT_EQ(logic::trail_step(orders_, *unit, 0), -1);
  EXPECT_EQ(unit->ai_log->goal, -1);
  EXPECT_EQ(position(*unit), point_t(7, 5));
  EXPECT_TRUE(orders_.empty());
}

}  // namespace
}  // namespace room_exits_test
