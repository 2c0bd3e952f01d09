// The walk past companions and its back-off, the dash that stops before the
// aim, the swap of a one-cell user with a two-cell target, and the
// repositioning of more valets than cells.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/logic/movement/movement_fixture.h"
#include "battle/logic/orders/actor_orders.h"
#include "data/dungeon.h"

namespace step_kinds_test {
namespace {

using namespace movement_fixture;
using StepKindsTest = MovementTest;

// The step count is an upper limit: a walk of 3 may be recorded with fewer steps when its end cell
// is taken, as the first test shows.
skill_row_t walk_row(int32_t steps) { return skill_row_t(kSkill).effect(51).param(0, steps); }
// P1 caps the distance and P2 decides whether the user's own dash is shown: with 1 the user gets a
// dash order, with 0 the order list holds only the step of a companion that was pushed back.
skill_row_t dash_row(int32_t steps, int32_t shown) {
  return skill_row_t(kSkill).effect(20).param(0, steps).param(1, shown);
}
skill_row_t swap_row(int32_t own_facing, int32_t shown) {
  return skill_row_t(kSkill).effect(49).param(0, own_facing).param(1, shown);
}

// Three steps from x 2 would end on x 5, where the fallen valet stands. The living aide on x 3
// does not stop the walk, so it is cut by one step and ends on the free x 4.
TEST_F(StepKindsTest, AWalkPassesACompanionAndBacksOffACellAUnitHolds) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto aide = valet(0, 1, {3, 3});
  auto fallen = valet(1, 2, {5, 3});
  // This is the only difference in layout from the next test, where the same valet is alive and
  // all three steps stand. It has to be set before begin and before, which work out the walk.
  data::status().entry(kValetRaces[1]).hp = 0.0;
  begin(walk_row(3), hero, {});
  EXPECT_TRUE(before());
  // An assertion, not an expectation, because the next line dereferences the record.
  ASSERT_NE(user_->walk_record, nullptr);
  const battle::auto_walk_t& walk = user_->walk_record->record;
  EXPECT_EQ(walk.steps_left, 2) << "the fallen valet's cell is backed off";
  EXPECT_EQ(walk.flag, 1);
  // The last cell noted is the one the walk starts from, not the x 4 it will reach.
  EXPECT_EQ(walk.last_x, 2);
  EXPECT_EQ(walk.last_z, 3);
  EXPECT_TRUE(walk.placements.empty());
  // Everyone is back: the floor's controller makes the walk.
  EXPECT_EQ(cell_of(*hero), (battle::cell_t{2, 3}));
  EXPECT_EQ(cell_of(*aide), (battle::cell_t{3, 3}));
  EXPECT_EQ(cell_of(*fallen), (battle::cell_t{5, 3}));
}

// Both valets are alive here, so the walk may end on x 5. Each valet passed is assigned the cell
// one column back toward the walker's start: x 3 becomes 2 and x 5 becomes 4.
TEST_F(StepKindsTest, AWalkThatGoesFartherThanItsProbeNotesTheCompanionsItPassed) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto first = valet(0, 1, {3, 3});
  auto second = valet(1, 2, {5, 3});
  begin(walk_row(3), hero, {});
  EXPECT_TRUE(before());
  ASSERT_NE(user_->walk_record, nullptr);
  const battle::auto_walk_t& walk = user_->walk_record->record;
  EXPECT_EQ(walk.steps_left, 3);
  ASSERT_EQ(walk.placements.size(), 2u);
  EXPECT_EQ(walk.placements.at(first), (battle::cell_t{2, 3}));
  EXPECT_EQ(walk.placements.at(second), (battle::cell_t{4, 3}));
  // The placements are only notes for whoever carries out the walk; the valets must still stand on
  // their old cells.
  EXPECT_EQ(cell_of(*first), (battle::cell_t{3, 3}));
  EXPECT_EQ(cell_of(*second), (battle::cell_t{5, 3}));
}

// With no step possible there must be no record at all, rather than one with zero steps, and the
// false result tells the same.
TEST_F(StepKindsTest, AWalkIntoAWallRecordsNothing) {
  ASSERT_TRUE(make_floor());
  auto hero = player({8, 3});
  begin(walk_row(3), hero, {});
  EXPECT_FALSE(before());
  EXPECT_EQ(user_->walk_record, nullptr);
}

// Six steps are allowed but four are used: from x 1 the dash ends on x 5, one short of the foe on
// x 6.
TEST_F(StepKindsTest, ADashStopsOnTheCellBeforeTheAim) {
  ASSERT_TRUE(make_floor());
  auto hero = player({1, 3});
  auto foe = enemy({6, 3});
  begin(dash_row(6, 1), hero, {foe});
  // The area is half-open, x 6 up to but not including 7, so it covers just the foe's cell.
  act_->origin_area = {6, 3, 7, 4};
  EXPECT_TRUE(before());
  EXPECT_EQ(cell_of(*hero), (battle::cell_t{5, 3}));
  // The action holds its own entry for the user's area, which must follow the move or it would
  // still describe the cell the dash started from.
  EXPECT_EQ(act_->user.area, hero->area());
  const auto dashes = orders<act::dash_actor_t>();
  ASSERT_EQ(dashes.size(), 1u);
  EXPECT_EQ(dashes[0]->unit, hero->id());
  EXPECT_EQ(dashes[0]->cell_x, 5);
  EXPECT_EQ(dashes[0]->camera, 1);
}

// The cell before the foe on x 5 is x 4, which the aide holds. The player takes it and the aide
// goes one cell back toward where the dash began, to x 3.
TEST_F(StepKindsTest, APlayerDashingOntoACompanionStepsItBack) {
  ASSERT_TRUE(make_floor());
  auto hero = player({1, 3});
  auto aide = valet(0, 1, {4, 3});
  auto foe = enemy({5, 3});
  begin(dash_row(6, 0), hero, {foe});
  EXPECT_TRUE(before());
  EXPECT_EQ(cell_of(*hero), (battle::cell_t{4, 3}));
  EXPECT_EQ(cell_of(*aide), (battle::cell_t{3, 3}));
  const auto dashes = orders<act::dash_actor_t>();
  ASSERT_EQ(dashes.size(), 1u) << "P2 0 shows only the companion's step";
  EXPECT_EQ(dashes[0]->unit, aide->id());
  EXPECT_EQ(dashes[0]->camera, 0);
}

// In each case the target's new square takes in the user's old cell and leaves the user's new one
// free. From the east, the user goes from (6, 3) to (4, 3) and the ogre's corner to (5, 2), so it
// covers x 5 to 6 and y 2 to 3.
TEST_F(StepKindsTest, ASwapWithATwoCellTargetPutsTheUserOnItsFarColumn) {
  struct case_t {
    const char* what;
    point_t user;
    battle::cell_t user_to;
    battle::cell_t target_to;
  };
  // The ogre covers x 4 to 5, y 2 to 3.
  const case_t cases[] = {
      {"from the west", {3, 2}, {5, 2}, {3, 2}},
      {"from the east", {6, 3}, {4, 3}, {5, 2}},
      {"from the north-west", {3, 1}, {5, 3}, {3, 1}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is rebuilt by hand for each case, so units and orders of the previous one cannot
    // disturb the positions or the order count below. The test framework does the last teardown.
    TearDown();
    SetUp();
    ASSERT_TRUE(make_floor());
    auto hero = player(c.user);
    auto ogre = put_unit(unit_recipe_t{}.size(2).at({4, 2}).sides(0, 1));
    begin(swap_row(0, 1), hero, {ogre});
    EXPECT_TRUE(apply(0));
    EXPECT_EQ(cell_of(*hero), c.user_to);
    EXPECT_EQ(cell_of(*ogre), c.target_to);
    // Directions run from 0 to 7, so adding 4 modulo 8 gives the opposite one: 6 becomes 2.
    EXPECT_EQ(ogre->dir, (hero->dir + 4) % 8);
    EXPECT_EQ(subject(*ogre)->area_after, ogre->area());
    // Both units change cells, yet a single dash order is expected.
    EXPECT_EQ(orders<act::dash_actor_t>().size(), 1u);
  }
}

TEST_F(StepKindsTest, ASwapThatCannotBeMadeChangesNothing) {
  ASSERT_TRUE(make_floor());
  auto hero = player({3, 2});
  auto ogre = put_unit(unit_recipe_t{}.size(2).at({4, 2}).sides(0, 1));
  auto far = enemy({7, 5});
  auto big = put_unit(unit_recipe_t{}.size(2).at({1, 4}).sides(0, 1));
  (void)ogre;
  // In these checks 2 means the swap is refused and 0 that it can be made.
  EXPECT_EQ(logic::swap_worth(*hero, *far, skill(swap_row(0, 0))), 2) << "not adjacent";
  EXPECT_EQ(logic::swap_worth(*big, *hero, skill(swap_row(0, 0))), 2) << "a user larger than one cell";
  EXPECT_EQ(logic::swap_worth(*hero, *hero, skill(swap_row(0, 0))), 2);
  // The counterpart to the refusals: the same row and user with an adjacent target is accepted, so
  // the row itself is not what refuses.
  EXPECT_EQ(logic::swap_worth(*hero, *ogre, skill(swap_row(0, 0))), 0);
  begin(swap_row(0, 0), hero, {far});
  EXPECT_FALSE(apply(0));
  EXPECT_EQ(cell_of(*hero), (battle::cell_t{3, 2}));
  EXPECT_TRUE(orders<act::dash_actor_t>().empty());
}

// Both valets are targets but the area offers one cell, so only the first gets a destination. The
// second still counts as handled: its apply returns true and it stays on (8, 5).
TEST_F(StepKindsTest, MoreValetsThanCellsLeaveTheLastWhereItStands) {
  ASSERT_TRUE(make_floor());
  ranges({reach_fixture::plain_range(0x22000301, 0, {{1, 0}})});
  auto hero = player({4, 3});
  auto first = valet(0, 1, {1, 1});
  auto second = valet(1, 2, {8, 5});
  // Emptied first, so that the final check can only succeed if this use saved an arrangement.
  data::dungeon().touch().saved_formation().clear();
  // The row's area is the one cell east of the player: one cell for two valets.
  begin(skill_row_t(kSkill).effect(55).param(0, 0x22000301), hero, {first, second});
  ASSERT_TRUE(before());
  // Casting to a reference throws if the row produced another kind, which fails the test at this
  // point.
  auto& kind = dynamic_cast<logic::repos_valet_t&>(*kind_);
  ASSERT_EQ(kind.destinations.size(), 1u);
  // The key is checked before the lookups below, since operator[] would insert an empty
  // destination for a missing one.
  ASSERT_TRUE(kind.destinations.count(first->id())) << "the first in turn order takes the cell";
  EXPECT_EQ(kind.destinations[first->id()].x, 5);
  EXPECT_EQ(kind.destinations[first->id()].y, 3);
  EXPECT_EQ(kind.destinations[first->id()].facing, 2);
  EXPECT_EQ(cell_of(*first), (battle::cell_t{1, 1})) << "nobody moves before the targets";
  EXPECT_TRUE(apply(0));
  EXPECT_TRUE(apply(1));
  EXPECT_EQ(cell_of(*first), (battle::cell_t{5, 3}));
  EXPECT_EQ(subject(*first)->hit, 2);
  EXPECT_EQ(cell_of(*second), (battle::cell_t{8, 5}));
  EXPECT_FALSE(data::dungeon().get().saved_formation().empty()) << "the first arrangement is saved";
}

}  // namespace
}  // namespace step_kinds_test
