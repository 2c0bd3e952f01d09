// The valet's small operations: when it counts as beside its target, which
// units stand ahead of it, and the step farthest from hostile units.
#include <gtest/gtest.h>

#include <vector>

#include "battle/logic/valet_ai/valet_context.h"
#include "battle/logic/valet_ai/valet_fixture.h"

namespace valet_moves_test {
namespace {

using namespace valet_fixture;

// Areas are half-open, so {5, 5, 6, 6} is the single cell (5, 5). A diagonal neighbour counts in a
// room but not in a corridor, unless one side is larger than a cell. Sharing a cell counts as
// adjacent, and an unset area never does in these cases.
TEST(FollowAdjacent, DiagonalsDoNotCountBetweenSingleCellsInACorridor) {
  struct case_t {
    const char* name;
    area_t target;
    area_t valet;
    bool corridor;
    bool expected;
  };
  const std::vector<case_t> cases = {
      {"side by side", {5, 5, 6, 6}, {6, 5, 7, 6}, true, true},
      {"diagonal in a room", {5, 5, 6, 6}, {6, 6, 7, 7}, false, true},
      {"diagonal in a corridor", {5, 5, 6, 6}, {6, 6, 7, 7}, true, false},
      {"same cell in a corridor", {5, 5, 6, 6}, {5, 5, 6, 6}, true, true},
      {"two cells apart", {5, 5, 6, 6}, {7, 5, 8, 6}, false, false},
      {"diagonal to a large target in a corridor", {5, 5, 7, 7}, {7, 7, 8, 8}, true, true},
      {"unset target", {}, {5, 5, 6, 6}, false, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(logic::follow_adjacent(c.target, c.valet, c.corridor), c.expected);
  }
}

TEST_F(ValetDecisionTest, UnitsAheadAreTheEarlierValetsAndThePlayerOnTheValetsCell) {
  player({3, 2});
  const auto first = valet(0, 1, {3, 2});
  valet(1, 2, {5, 2});
  // Of the two earlier valets only the first shares the cell (3, 2), since the second stands at
  // (5, 2). The player on that cell is added last, after the valets.
  const auto third = valet(2, 3, {3, 2});
  const auto ahead = logic::valets_ahead(*mode_, *third, *player_);
  ASSERT_EQ(ahead.size(), 2u);
  EXPECT_EQ(ahead[0].get(), first.get());
  EXPECT_EQ(ahead[1].get(), player_.get());
  // The third valet stands on the same cell but comes later in the order, so the first one has
  // only the player ahead.
  EXPECT_TRUE(logic::valets_ahead(*mode_, *first, *player_).size() == 1u);
}

TEST_F(ValetDecisionTest, SafestStepTakesTheCandidateFarthestFromHostileUnits) {
  struct case_t {
    const char* name;
    // Direction -1 stays in place, 6 is west, 2 is east and 4 is south. From the enemy at (1, 2),
    // west is 2 cells away, staying 3 and east 4. With east occupied, south to (4, 3) is still
    // slightly farther than staying.
    std::vector<int32_t> dirs;
    bool east_blocked;
    bool dead_enemy_east;
    bool stepped;
    point_t expected;
  };
  // The enemy stands three cells west of the valet at (4, 2).
  const std::vector<case_t> cases = {
      {"away from the enemy", {-1, 6, 2}, false, false, true, {5, 2}},
      {"staying is safest", {6, -1}, false, false, false, {4, 2}},
      {"the best step is blocked", {2, -1, 4}, true, false, true, {4, 3}},
      {"dead units are no danger", {-1, 6, 2}, false, true, true, {5, 2}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, units from the case before would still block cells and count as hostile.
    reset_units();
    player({2, 4});
    enemy({1, 2});
    if (c.east_blocked) put_unit(unit_recipe_t{}.at({5, 2}).sides(0, 0));
    if (c.dead_enemy_east) put_unit(unit_recipe_t{}.at({6, 2}).sides(0, 1).hp(0.0));
    const auto follower = valet(0, 1, {4, 2});
    std::vector<logic::safe_candidate_t> candidates;
    for (const int32_t d : c.dirs) candidates.push_back({d, 0.0f});
    logic::valet_context_t ctx = context(*follower);
    // The call moves the valet itself, so the position is checked along with the result; false
    // means that it stayed where it was.
    EXPECT_EQ(logic::safest_step(ctx, candidates), c.stepped);
    EXPECT_EQ(at(*follower), c.expected);
  }
}

}  // namespace
}  // namespace valet_moves_test
