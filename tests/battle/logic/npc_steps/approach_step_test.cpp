// The step toward a unit: danger weighed before distance by valets and after
// it by enemies, the mover's area put back after the count, orthogonal steps
// in corridors, the corridor catch-up's out flag, the route and the stretch.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/logic/npc_steps/npc_steps.h"
#include "npc_steps_fixture.h"

namespace approach_step_test {
namespace {

using namespace npc_steps_fixture;

TEST_F(NpcStepsTest, ValetsAvoidDangerBeforeDistanceEnemiesAfterIt) {
  // The attacker at (4, 2) reaches (4, 1) and (3, 2), the mover's two steps
  // that are as near the target by the grid distance as staying, and nearer
  // by the Manhattan distance.
  attack_reaching({0, -1, -1, 0});
  ASSERT_TRUE(build_floor(kClosedRoom));
  const area_t target = cell_area({5, 3});
  struct case_t {
    const char* name;
    uint8_t mover_side;
    uint8_t attacker_side;
    int32_t result;
    std::vector<point_t> ends;
  };
  const std::vector<case_t> cases = {
      {"an enemy takes the nearer dangerous step", 0, kValetSide, 1, {{4, 1}, {3, 2}}},
      {"a valet stays out of reach", kValetSide, 0, -1, {{3, 1}}},
  };
  for (const case_t& c : cases) {
    for (uint64_t seed : {1ull, 5ull, 77ull}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(seed);
      mode_->units.clear();
      put_unit(
          unit_recipe_t().at({4, 2}).sides(c.attacker_side, c.attacker_side ? 0 : 1).passive(kAttackPassive));
      const auto unit = mover(unit_recipe_t().at({3, 1}).sides(c.mover_side, c.mover_side ? 0 : 1), seed);
      EXPECT_EQ(logic::approach_step(orders_, *unit, 0, false, false, true, 0, target), c.result);
      EXPECT_TRUE(stands_on_one_of(*unit, c.ends));
      // The count moved the area about; it is whole and back in place.
      EXPECT_EQ(unit->area().x1 - unit->area().x0, 1);
      EXPECT_EQ(unit->area().y1 - unit->area().y0, 1);
    }
  }
}

TEST_F(NpcStepsTest, InACorridorOnlyTheOrthogonalStepsAreCandidates) {
  ASSERT_TRUE(build_floor(kTwoRooms));
  for (uint64_t seed : {1ull, 2ull, 3ull, 4ull}) {
    SCOPED_TRACE(seed);
    mode_->units.clear();
    const auto unit = enemy_at({6, 3}, seed);
    unit->ai_log->goal = 30;
    EXPECT_EQ(logic::approach_step(orders_, *unit, 0, false, false, true, -1, cell_area({7, 4})), 1);
    EXPECT_TRUE(stands_on_one_of(*unit, {{7, 3}, {6, 4}}));
    EXPECT_EQ(unit->ai_log->goal, -1);
  }
}

TEST_F(NpcStepsTest, TheCorridorCatchUpReportsAStrikableUnitInTheWay) {
  attack_reaching({0, -1, 1, 0, 0, 1, -1, 0});
  ASSERT_TRUE(build_floor(kTwoRooms));
  const area_t target = cell_area({7, 7});
  put_unit(unit_recipe_t().at({7, 6}));  // an enemy between the valet and its target
  const auto valet = mover(unit_recipe_t().at({7, 5}).sides(kValetSide, 0).passive(kAttackPassive));
  bool blocked = false;
  // With the blocker flag the step back north is no nearer: dropped, and no
  // plain move follows.
  EXPECT_EQ(logic::approach_step(orders_, *valet, 0, true, true, true, -1, target, &blocked), 0);
  EXPECT_TRUE(blocked);
  EXPECT_EQ(position(*valet), point_t(7, 5));
  // Without it the unit just holds its place; the flag is cleared first.
  EXPECT_EQ(logic::approach_step(orders_, *valet, 0, false, false, true, -1, target, &blocked), -1);
  EXPECT_FALSE(blocked);
  EXPECT_EQ(position(*valet), point_t(7, 5));
}

TEST_F(NpcStepsTest, AnUnknownTargetIsApproachedByRouteAndStretch) {
  ASSERT_TRUE(build_floor(kTwoRooms));
  struct case_t {
    const char* name;
    point_t from;
    int32_t room;
    point_t target;
    point_t end;
  };
  const std::vector<case_t> cases = {
      {"from a room toward the route's first corridor cell", {2, 2}, 0, {9, 7}, {3, 2}},
      {"along the stretch toward its far end", {7, 5}, -1, {8, 7}, {7, 6}},
      {"along the stretch run the other way", {7, 7}, -1, {7, 4}, {7, 6}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    mode_->units.clear();
    const auto unit = enemy_at(c.from);
    EXPECT_EQ(logic::approach_step(orders_, *unit, 0, false, false, false, c.room, cell_area(c.target)), 1);
    EXPECT_EQ(position(*unit), c.end);
  }
  // A blocker-flag catch-up with neither a route nor a stretch of two cells
  // does not fall back to the plain move.
  mode_->units.clear();
  const auto unit = enemy_at({7, 5});
  EXPECT_EQ(logic::approach_step(orders_, *unit, 0, false, true, false, -1, cell_area({7, 7})), 0);
  EXPECT_EQ(position(*unit), point_t(7, 5));
  EXPECT_EQ(logic::approach_step(orders_, *unit, 0, false, false, false, -1, cell_area({7, 7})), 1);
  EXPECT_EQ(position(*unit), point_t(7, 6));
}

}  // namespace
}  // namespace approach_step_test
