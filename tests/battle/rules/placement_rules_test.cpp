// The battle's own placement entries of the rules table: they fill only
// what is empty, and on the populate tests' floors they answer as the
// placement double that those tests check against the rules' description.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/populate/placement_rules.h"
#include "battle/populate/populate_fixture.h"
#include "battle/rules/placement_rules.h"

namespace placement_rules_test {

using namespace populate_fixture;
namespace battle = plovik::battle;

class PlacementRulesTest : public PopulateTest {
 protected:
  void SetUp() override {
    PopulateTest::SetUp();
    battle::rules_table() = {};
    battle::install_placement_rules();
  }
  // The game's entry answers on the current floor's battle.
  void make_current() { battle::battle_holder = std::make_shared<battle::battle_process_t>(mode_); }
};

TEST_F(PlacementRulesTest, OnlyEmptyEntriesAreFilled) {
  auto& rules = battle::rules_table();
  EXPECT_TRUE(rules.can_place && rules.spiral_offset && rules.nearest_free_neighbour && rules.grid_distance);
  rules = {};
  rules.grid_distance = [](battle::area_t, battle::area_t) { return 42; };
  battle::install_placement_rules();
  EXPECT_EQ(rules.grid_distance({0, 0, 1, 1}, {5, 5, 6, 6}), 42) << "the rules' own entry stays";
  EXPECT_TRUE(rules.can_place);
}

TEST_F(PlacementRulesTest, TheEntriesAnswerAsTheDoubleOnEveryCell) {
  ASSERT_TRUE(build_three_rooms());
  put_player({0, 0});  // off the floor's open cells: only the checks of units matter
  const std::vector<int32_t> races = {kEnemy, kBigEnemy, kDoorShy, kTrap, item_race(6), kOddKind};
  const auto& rules = battle::rules_table();
  // Units and objects put about, so that the overlap checks have something to refuse.
  int32_t put = 0;
  for (int32_t n = 0; n < static_cast<int32_t>(floor().cell_count) && put < 12; n += 37) {
    const stratum::grid_no cell{n};
    if (!grid().cell(cell).open) continue;
    if (put++ % 2) put_unit(kEnemy, stratum::cell_point(cell));
    else put_object(kTrap, stratum::cell_point(cell));
  }
  make_current();
  for (int32_t race : races) {
    const battle::placement_t placement = placement_of(race);
    int32_t accepted = 0;
    for (int32_t n = 0; n < static_cast<int32_t>(floor().cell_count); ++n) {
      const cell_t cell = stratum::cell_point(stratum::grid_no{n});
      const bool ours = rules.can_place(placement, *mode_, cell);
      ASSERT_EQ(ours, populate_fixture::can_place(placement, *mode_, cell)) << race << " at " << n;
      accepted += ours;
    }
    EXPECT_GT(accepted, 0) << race;
    for (int32_t n = 0; n < static_cast<int32_t>(floor().cell_count); n += 11) {
      const cell_t start = stratum::cell_point(stratum::grid_no{n});
      const cell_t target{start.x + 3, start.y - 2};
      for (int32_t direction : {0, 5, 9})
        for (bool skip : {false, true}) {
          EXPECT_EQ(rules.nearest_free_neighbour(start, direction, placement, skip, &target),
                    populate_fixture::nearest_free_neighbour(*mode_, start, direction, placement, skip, &target));
          EXPECT_EQ(rules.nearest_free_neighbour(start, direction, placement, skip, nullptr),
                    populate_fixture::nearest_free_neighbour(*mode_, start, direction, placement, skip, nullptr));
        }
    }
  }
  for (int32_t direction = -1; direction <= 9; ++direction)
    for (int32_t index = -1; index < 230; ++index)
      ASSERT_EQ(rules.spiral_offset(index, direction), populate_fixture::spiral_offset(index, direction))
          << index << ", " << direction;
  const std::vector<std::pair<battle::area_t, battle::area_t>> areas = {
      {{1, 1, 2, 2}, {4, 3, 5, 4}}, {{1, 1, 3, 3}, {4, 1, 5, 2}}, {{1, 1, 3, 3}, {2, 2, 5, 5}},
      {{1, 1, 1, 2}, {4, 3, 5, 4}}, {{9, 9, 11, 11}, {1, 1, 3, 3}}};
  for (const auto& [a, b] : areas) EXPECT_EQ(rules.grid_distance(a, b), populate_fixture::grid_distance(a, b));
}

TEST_F(PlacementRulesTest, WithoutABattleNoNeighbourIsFree) {
  ASSERT_TRUE(build_rectangle());
  const auto none = battle::rules_table().nearest_free_neighbour({5, 5}, 0, placement_of(kEnemy), false, nullptr);
  EXPECT_EQ(none, (std::pair<cell_t, bool>{{5, 5}, false}));
  make_current();
  const auto found = battle::rules_table().nearest_free_neighbour({5, 5}, 0, placement_of(kEnemy), false, nullptr);
  EXPECT_EQ(found, (std::pair<cell_t, bool>{{5, 5}, true}));
}

}  // namespace placement_rules_test
