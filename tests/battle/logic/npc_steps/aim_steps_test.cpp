// Steps toward an area: staying ahead of equal steps, the zone rule in rooms,
// orthogonal steps in corridors, and the flight that scores all eight.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "battle/logic/npc_steps/npc_steps.h"
#include "npc_steps_fixture.h"
#include "stratum/grid/coordinates.h"

namespace aim_steps_test {
namespace {

using namespace npc_steps_fixture;

TEST_F(NpcStepsTest, StepOptionsGiveNoCellOffTheFloor) {
  ASSERT_TRUE(build_floor(kClosedRoom));
  struct case_t {
    point_t from;
    int32_t dir;
    point_t to;
    int32_t cell;
  };
  const std::vector<case_t> cases = {
      {{3, 2}, -1, {3, 2}, 3 + 2 * 9},  // the stay keeps the point
      {{3, 2}, 3, {4, 3}, 4 + 3 * 9},   // south-east
      {{3, 2}, 9, {3, 2}, 3 + 2 * 9},   // no direction: no move
      {{0, 0}, 7, {-1, -1}, -1},        // off the top-left corner
      {{8, 3}, 2, {9, 3}, -1},          // past the east edge
      {{3, 6}, 4, {3, 7}, -1},          // past the south edge
  };
  for (const case_t& c : cases) {
    const logic::step_option_t option = logic::make_step_option(c.from, c.dir);
    EXPECT_EQ(option.dir, c.dir);
    EXPECT_EQ(point_t(option.x, option.y), c.to) << c.dir;
    EXPECT_EQ(option.cell, c.cell) << c.dir;
  }
  // Options off the floor are passed over, and so is the stay only at its place.
  const auto unit = enemy_at({1, 1});
  const std::vector<logic::step_option_t> options = {logic::make_step_option({1, 1}, 7),
                                                     logic::make_step_option({1, 1}, 2)};
  EXPECT_EQ(logic::try_steps(orders_, *unit, 0, options, 0), 1);
  EXPECT_EQ(position(*unit), point_t(2, 1));
}

TEST_F(NpcStepsTest, StayWinsEveryTieAndACoveredTargetKeepsTheUnitInPlace) {
  ASSERT_TRUE(build_floor(kClosedRoom));
  // The 2x2 target covers the unit: staying and the steps east, south-east
  // and south are equal by every key.
  const area_t target{3, 2, 5, 4};
  for (uint64_t seed : {1ull, 7ull, 12345ull, 88172645463325252ull}) {
    SCOPED_TRACE(seed);
    mode_->units.clear();
    const auto unit = enemy_at({3, 2}, seed);
    unit->ai_log->goal = 40;
    EXPECT_EQ(logic::move_toward_area(orders_, *unit, 0, false, 0, target), -1);
    EXPECT_EQ(position(*unit), point_t(3, 2));
    EXPECT_EQ(unit->ai_log->goal, -1);
    // Without the stay one of the equal steps is taken, inside the target.
    EXPECT_EQ(logic::move_toward_area(orders_, *unit, 0, true, 0, target), 1);
    EXPECT_TRUE(stands_on_one_of(*unit, {{4, 2}, {4, 3}, {3, 3}}));
  }
  EXPECT_FALSE(orders_.empty());
}

TEST_F(NpcStepsTest, AStepIntoAZoneComesAfterEveryZoneFreeStepAndStaying) {
  attack_reaching({0, -1});  // the tables also hold the zone objects' race
  ASSERT_TRUE(build_floor(kClosedRoom));
  for (const point_t zone : {point_t{4, 2}, point_t{4, 3}, point_t{4, 4}}) lay_zone(zone);
  const area_t target = cell_area({5, 3});
  struct case_t {
    const char* name;
    bool no_stay;
    int32_t zone_rule;
    bool hemmed;  // units on every zone-free neighbour
    int32_t result;
    std::vector<point_t> ends;
  };
  const std::vector<case_t> cases = {
      {"without the rule the best step is taken", false, 0, false, 1, {{4, 3}}},
      {"with it staying beats the zone", false, 1, false, -1, {{3, 3}}},
      {"without the stay a worse zone-free step", true, 1, false, 1, {{3, 2}, {3, 4}}},
      {"hemmed in, the zone step at last", true, 1, true, 1, {{4, 3}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    mode_->units.clear();
    const auto unit = enemy_at({3, 3});
    if (c.hemmed)
      for (const point_t p : {point_t{2, 2}, point_t{3, 2}, point_t{2, 3}, point_t{2, 4}, point_t{3, 4}})
        blocker_at(p);
    EXPECT_EQ(logic::move_toward_area(orders_, *unit, 0, c.no_stay, c.zone_rule, target), c.result);
    EXPECT_TRUE(stands_on_one_of(*unit, c.ends));
  }
}

TEST_F(NpcStepsTest, CorridorMovesAreOrthogonalWhileFlightScoresAllEight) {
  ASSERT_TRUE(build_floor(kTwoRooms));
  // From the block's north-west cell toward its south-east cell: the diagonal
  // would reach it, but a corridor only offers east and south.
  for (uint64_t seed : {1ull, 2ull, 3ull, 99ull}) {
    SCOPED_TRACE(seed);
    mode_->units.clear();
    const auto unit = enemy_at({6, 3}, seed);
    EXPECT_EQ(logic::move_toward_area(orders_, *unit, 0, true, 0, cell_area({7, 4})), 1);
    EXPECT_TRUE(stands_on_one_of(*unit, {{7, 3}, {6, 4}}));
  }
  // Away from a threat north-west of the same cell the diagonal scores best
  // and is taken.
  mode_->units.clear();
  const auto fleeing = enemy_at({6, 3});
  fleeing->ai_log->goal = 50;
  EXPECT_TRUE(logic::flee_from_points(orders_, *fleeing, 0, {{5.0f, 2.0f}}));
  EXPECT_EQ(position(*fleeing), point_t(7, 4));
  EXPECT_EQ(fleeing->ai_log->goal, -1);
  // No threat: nothing changes.
  fleeing->ai_log->goal = 50;
  EXPECT_FALSE(logic::flee_from_points(orders_, *fleeing, 0, {}));
  EXPECT_EQ(fleeing->ai_log->goal, 50);
}

TEST_F(NpcStepsTest, FlightInARoomTakesTheFarthestStepByTheNearestReach) {
  ASSERT_TRUE(build_floor(kClosedRoom));
  // A threat west of the unit: by Chebyshev distance the steps east,
  // north-east and south-east score 3, every other step less.
  const auto unit = enemy_at({3, 3});
  const auto threat = blocker_at({1, 3});
  EXPECT_TRUE(logic::flee_step(orders_, *unit, 0, *threat));
  EXPECT_EQ(position(*unit).x, 4) << "every step away from the west threat leads east";
  // A threat point that is unset never counts.
  const auto other = enemy_at({5, 1});
  const float nan = stratum::to_float_point({INT32_MIN, INT32_MIN}).x;
  EXPECT_TRUE(logic::flee_from_points(orders_, *other, 0, {{nan, nan}, {7.0f, 1.0f}}));
  EXPECT_EQ(position(*other).x, 4);
}

}  // namespace
}  // namespace aim_steps_test
