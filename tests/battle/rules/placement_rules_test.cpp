// The game's placement entries of the rules table as the game installs them:
// only into empty entries, the room option on passages and in rooms, the
// nearest free neighbour on the current floor's battle. The spiral, the
// placement by kind and the grid distance are tested with the placement.
#include "battle/rules/placement_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/populate/populate_fixture.h"

namespace placement_rules_test {

using namespace populate_fixture;
namespace battle = plovik::battle;

// Checks the placement entries through the shared rules table, calling them as the battle would.
// Each test starts from a table that was emptied and then filled by the installer, and builds its
// own floor on the fixture's mode. The placement check is handed the mode directly, while the
// neighbour search works on the battle in the holder, so a test of that search calls make_current
// after building the floor.
class PlacementRulesTest : public PopulateTest {
 protected:
  void SetUp() override {
    PopulateTest::SetUp();
    // The installer fills only empty entries, so the table is emptied first; an entry left by
    // another test would otherwise stay in place.
    battle::rules_table() = {};
    battle::install_placement_rules();
  }
  // The game's entry answers on the current floor's battle.
  void make_current() { battle::battle_holder = std::make_shared<battle::battle_process_t>(mode_); }
};

TEST_F(PlacementRulesTest, OnlyEmptyEntriesAreFilled) {
  auto& rules = battle::rules_table();
  EXPECT_TRUE(rules.can_place && rules.spiral_offset && rules.nearest_free_neighbour);
  rules = {};
  rules.spiral_offset = [](int32_t, int32_t) { return battle::cell_t{42, 42}; };
  battle::install_placement_rules();
  EXPECT_EQ(rules.spiral_offset(0, 0), (battle::cell_t{42, 42})) << "the rules' own entry stays";
  EXPECT_TRUE(rules.can_place);
}

TEST_F(PlacementRulesTest, TheRoomOptionKeepsClearOfDoorsAndRoomEdges) {
  ASSERT_TRUE(build_three_rooms());
  battle::placement_t shy = placement_of(kEnemy);
  shy.room_option = true;
  const auto& can_place = battle::rules_table().can_place;
  const stratum::grid_no door = floor().room_doors[0].front();
  const stratum::grid_point_t d = stratum::cell_point(door);
  // These counters prove that the loop met each kind of cell; without them a floor lacking such
  // cells would pass unchecked.
  int32_t near_door = 0, away = 0, passage_by_room = 0;
  for (int32_t n = 0; n < static_cast<int32_t>(floor().cell_count); ++n) {
    const cell_t c = stratum::cell_point(stratum::grid_no{n});
    if (!grid().cell(stratum::grid_no{n}).open) continue;
    const bool plain = can_place(placement_of(kEnemy), *mode_, c);
    ASSERT_TRUE(plain) << "every open cell takes a unit without the option";
    const int32_t room = grid().room_of(stratum::grid_no{n});
    const int32_t manhattan = std::abs(c.x - d.x) + std::abs(c.y - d.y);
    // Distance 0 is the door cell and 1 its four orthogonal neighbours; a diagonal neighbour is at
    // 2 and is not refused on account of this door.
    if (room == 0 && manhattan < 2) {
      EXPECT_FALSE(can_place(shy, *mode_, c)) << n;
      ++near_door;
    }
    if (room >= 0) {
      // Only the doors of the cell's own room count, and one door closer than 2 is enough to
      // refuse it.
      bool clear = true;
      for (stratum::grid_no other : floor().room_doors[static_cast<size_t>(room)]) {
        const stratum::grid_point_t o = stratum::cell_point(other);
        clear = clear && std::abs(c.x - o.x) + std::abs(c.y - o.y) >= 2;
      }
      EXPECT_EQ(can_place(shy, *mode_, c), clear) << n;
      away += clear;
    } else {
      // A negative room number marks a passage cell. It is refused when any of its eight
      // neighbours, diagonals included, belongs to a room.
      bool by_room = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          by_room = by_room || ((dx || dy) && grid().room_of(stratum::cell_index({c.x + dx, c.y + dy})) >= 0);
      EXPECT_EQ(can_place(shy, *mode_, c), !by_room) << n;
      passage_by_room += by_room;
    }
  }
  EXPECT_GT(near_door, 0);
  EXPECT_GT(away, 0);
  EXPECT_GT(passage_by_room, 0);
}

TEST_F(PlacementRulesTest, TheNearestFreeNeighbour) {
  ASSERT_TRUE(build_rectangle());
  make_current();
  const auto& nearest = battle::rules_table().nearest_free_neighbour;
  const battle::placement_t enemy = placement_of(kEnemy);
  using found_t = std::pair<cell_t, bool>;
  EXPECT_EQ(nearest({5, 5}, 0, enemy, false, nullptr), (found_t{{5, 5}, true})) << "the start itself";
  EXPECT_EQ(nearest({5, 5}, 0, enemy, true, nullptr), (found_t{{5, 4}, true})) << "index 1, north";
  // Direction 2 turns the north offset (0, -1) into (1, 0), so the same index gives {6, 5} instead
  // of {5, 4}.
  EXPECT_EQ(nearest({5, 5}, 2, enemy, true, nullptr), (found_t{{6, 5}, true})) << "index 1 turned east";
  const cell_t target{8, 8};
  // The start is free and not skipped, yet {6, 6} wins: it is 2 + 2 cells from the target, the
  // start 3 + 3.
  EXPECT_EQ(nearest({5, 5}, 0, enemy, false, &target), (found_t{{6, 6}, true})) << "nearest to the target";
  // The inner ring taken: the walk goes on to the next ring.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) put_unit(kEnemy, {5 + dx, 5 + dy});
  // {7, 7} would be closer to the target, but the answer is two cells north: beyond the inner ring
  // the target no longer decides.
  EXPECT_EQ(nearest({5, 5}, 0, enemy, false, &target), (found_t{{5, 3}, true}));
  // Direction 0 has just found a free cell among the same units, so the failure comes from the
  // direction alone.
  EXPECT_EQ(nearest({5, 5}, 9, enemy, false, nullptr), (found_t{{5, 5}, false})) << "no walk in direction 9";
}

TEST_F(PlacementRulesTest, WithoutABattleNoNeighbourIsFree) {
  ASSERT_TRUE(build_rectangle());
  const auto none =
      battle::rules_table().nearest_free_neighbour({5, 5}, 0, placement_of(kEnemy), false, nullptr);
  // A failed search still returns the start cell, so a caller must read the flag before using the
  // cell.
  EXPECT_EQ(none, (std::pair<cell_t, bool>{{5, 5}, false}));
}

}  // namespace placement_rules_test
