// The valet decision on a small floor: keeping still behind a player that has
// not moved, following its footsteps, stepping off a shared cell, catching up,
// and the warp round that uses a position record only once.
#include "battle/logic/valet_ai/valet_think.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "battle/logic/valet_ai/valet_context.h"
#include "battle/logic/valet_ai/valet_fixture.h"
#include "battle/logic/warp/position_records.h"
#include "data/dungeon.h"

namespace valet_think_test {
namespace {

using namespace valet_fixture;

TEST_F(ValetDecisionTest, StandsStillBehindAPlayerThatHasNotMoved) {
  for (const int32_t step_kind : {2, 4}) {
    SCOPED_TRACE(step_kind);
    reset_units();
    player({4, 2});
    const auto follower = valet(0, 1, {3, 2});
    EXPECT_EQ(decide(*follower, step_kind), 0);
    EXPECT_EQ(at(*follower), (point_t{3, 2}));
    EXPECT_TRUE(orders_.empty());
  }
}

TEST_F(ValetDecisionTest, StepsIntoTheCellThePlayerJustLeft) {
  struct case_t {
    const char* name;
    point_t player_at;
    point_t left;
    std::optional<point_t> blocker;
    point_t expected;
  };
  const std::vector<case_t> cases = {
      {"straight behind", {5, 2}, {4, 2}, std::nullopt, {4, 2}},
      {"the cell lies diagonally", {5, 3}, {4, 3}, std::nullopt, {4, 3}},
      // The left cell is taken: one eighth aside, towards the player first.
      {"around a unit in the cell", {5, 1}, {4, 2}, point_t{4, 2}, {4, 1}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    reset_units();
    player(c.player_at);
    walked(*player_, c.left);
    if (c.blocker) put_unit(unit_recipe_t{}.at(*c.blocker).sides(0, 0));
    const auto follower = valet(0, 1, {3, 2});
    EXPECT_EQ(decide(*follower, 2), -1);
    EXPECT_EQ(at(*follower), c.expected);
    EXPECT_FALSE(orders_.empty());
  }
}

TEST_F(ValetDecisionTest, StepKindOneNeverMovesButMayUseASkillBesideItsTarget) {
  struct case_t {
    const char* name;
    point_t player_at;
    point_t valet_at;
    bool player_walked;
    bool lost;
    bool uses;
  };
  const std::vector<case_t> cases = {
      {"the player walked on", {5, 2}, {4, 2}, true, false, true},
      {"sharing the player's cell", {4, 2}, {4, 2}, false, false, true},
      {"lost far behind", {2, 2}, {6, 4}, false, true, false},
      {"far behind a walking player", {2, 2}, {6, 2}, true, false, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    reset_units();
    use_record() = {};
    player(c.player_at);
    if (c.player_walked) walked(*player_, {c.player_at.x - 1, c.player_at.y});
    const auto follower = valet(0, 1, c.valet_at);
    if (c.lost) ai(*follower).ai_flag = -1;
    EXPECT_EQ(decide(*follower, 1), 0);
    EXPECT_EQ(at(*follower), c.valet_at);
    EXPECT_TRUE(orders_.empty());
    EXPECT_EQ(use_record().calls > 0, c.uses);
  }
}

TEST_F(ValetDecisionTest, ValetThatSharesThePlayersCellStepsToTheBestPlaceBesideIt) {
  // The follower behind it stands east; the steps that keep it beside the
  // player, the player and the follower score highest (north-east, east,
  // south-east); diagonals come first unless the player faces an even
  // direction, which turns the group round.
  struct case_t {
    int32_t facing;
    bool straight;
  };
  for (const case_t c : {case_t{2, true}, case_t{4, true}, case_t{1, false}, case_t{7, false}}) {
    SCOPED_TRACE(c.facing);
    reset_units();
    player({4, 2}, c.facing);
    const auto first = valet(0, 1, {4, 2});
    valet(1, 2, {6, 2});
    EXPECT_EQ(decide(*first, 2), -1);
    EXPECT_EQ(at(*first).x, 5);
    if (c.straight)
      EXPECT_EQ(at(*first).y, 2);
    else
      EXPECT_NE(at(*first).y, 2);
  }
}

TEST_F(ValetDecisionTest, StepsBesideItsTargetToWhereItCanStrikeAnEnemy) {
  one_cell_attacks();
  player({4, 2});
  walked(*player_, {5, 1});
  enemy({5, 4});
  const auto follower = valet(0, 1, {3, 2});
  // Nothing is in reach from (3, 2); of the cells beside the player only
  // (4, 3) is one step away and touches the enemy.
  EXPECT_EQ(decide(*follower, 2), -1);
  EXPECT_EQ(at(*follower), (point_t{4, 3}));
}

TEST_F(ValetDecisionTest, LostValetCatchesUpWithItsTarget) {
  player({2, 2});
  const auto follower = valet(0, 1, {6, 2});
  ai(*follower).ai_flag = -1;  // lost, though without passive 28 it may still act
  EXPECT_EQ(decide(*follower, 2), -1);
  // In a room every cell one column nearer is as near as another.
  EXPECT_EQ(at(*follower).x, 5);

  // Not lost, it does not approach: with no trail to follow it steps the way it faces.
  reset_units();
  player({2, 2});
  const auto wanderer = valet(0, 1, {6, 2}, 2);
  EXPECT_EQ(decide(*wanderer, 2), -1);
  EXPECT_EQ(at(*wanderer), (point_t{7, 2}));
}

TEST_F(ValetDecisionTest, InACorridorADiagonalNeighbourIsNotBesideItsTarget) {
  // The player has not moved; in the room the diagonal neighbour keeps its
  // place, in the corridor it steps the way it faces to stand beside it.
  player({4, 3});
  const auto in_room = valet(0, 1, {3, 2});
  EXPECT_EQ(decide(*in_room, 2), 0);
  EXPECT_EQ(at(*in_room), (point_t{3, 2}));

  reset_units();
  player({10, 3});
  const auto in_corridor = valet(0, 1, {9, 2}, 2);
  EXPECT_EQ(decide(*in_corridor, 2), -1);
  EXPECT_EQ(at(*in_corridor), (point_t{10, 2}));
}

TEST_F(ValetDecisionTest, FallenBehindItFollowsThePlayersTrail) {
  player({10, 4});
  walked(*player_, {10, 3});
  player_->pc_log->trail = {cell({10, 4}), cell({10, 3}), cell({10, 2}), cell({9, 2})};
  const auto follower = valet(0, 1, {8, 2});
  EXPECT_EQ(decide(*follower, 2), -1);
  EXPECT_EQ(at(*follower), (point_t{9, 2}));
}

// The warp round and a use below step kind 2 each use a waiting position
// record once: the run marks taken after the use stop the next.
TEST_F(ValetDecisionTest, PlayersPositionRecordWarpsOnlyOnce) {
  plovik::data::dung2_t& run = plovik::data::dung2();
  player({4, 2});
  const auto follower = valet(0, 1, {3, 2});
  logic::open_position_records(run);
  logic::store_player_position(run, cell({5, 3}), 6);
  ai(*follower).run_mark_a = run.fourth_value - 1;
  use_record().answer = 7;

  EXPECT_EQ(decide(*follower, 1), 7);
  EXPECT_TRUE(use_record().active);
  EXPECT_EQ(use_record().to, (logic::placement_point_t{5, 3, 6}));
  EXPECT_EQ(ai(*follower).run_mark_a, run.fourth_value);
  EXPECT_EQ(ai(*follower).run_mark_b, run.fifth_value);

  EXPECT_EQ(decide(*follower, 1), 7);
  EXPECT_FALSE(use_record().active) << "the record was used";
  EXPECT_TRUE(use_record().any_row);
}

TEST_F(ValetDecisionTest, WarpRoundUsesThePredecessorsRecordOnce) {
  plovik::data::dung2_t& run = plovik::data::dung2();
  player({4, 2});
  const auto first = valet(0, 1, {3, 2});
  const auto second = valet(1, 2, {2, 2});
  logic::open_position_records(run);
  ai(*second).run_mark_b = run.fifth_value - 1;
  use_record().answer = 3;

  EXPECT_EQ(decide(*second, 3), 0) << "no entry for the predecessor yet";
  EXPECT_EQ(use_record().calls, 0);

  logic::store_valet_position(run, first->race_id(), cell({3, 1}), 4);
  EXPECT_EQ(decide(*second, 3, 0, false), 0) << "the warp round needs the use";
  EXPECT_EQ(use_record().calls, 0);

  EXPECT_EQ(decide(*second, 3), 3);
  EXPECT_EQ(use_record().calls, 1);
  EXPECT_TRUE(use_record().active);
  EXPECT_EQ(use_record().to, (logic::placement_point_t{3, 1, 4}));
  EXPECT_EQ(ai(*second).run_mark_b, run.fifth_value);
  EXPECT_EQ(at(*second), (point_t{2, 2})) << "the warp round does not walk";

  EXPECT_EQ(decide(*second, 3), 0);
  EXPECT_EQ(use_record().calls, 1);
}

}  // namespace
}  // namespace valet_think_test
