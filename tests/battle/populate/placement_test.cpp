// Placement of units and floor objects: the candidate cells (regions, door
// exclusions, the player's margin, the shuffle), picking a cell (the facing
// draw, the spread to the emptiest room, the walk from the back), find_place,
// and the two cell caches; plus the floors and rules double the populate
// tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "populate_fixture.h"

namespace placement_test {

using namespace populate_fixture;

// ---- The shared floors and rules double ----

TEST_F(PopulateTest, GeneratedFloorsHaveTheirRoomsAndDoors) {
  for (int32_t rooms : {2, 3, 4}) {
    ASSERT_TRUE(build_generated(rooms)) << rooms;
    EXPECT_EQ(floor().room_count, static_cast<uint32_t>(rooms));
    for (int32_t r = 0; r < rooms; ++r) {
      EXPECT_FALSE(grid().room_doors(r).empty()) << "room " << r << " of " << rooms;
      for (stratum::grid_no n : room_cells(r)) EXPECT_EQ(grid().room_of(n), r);
    }
  }
  ASSERT_TRUE(build_rectangle());
  EXPECT_EQ(floor().room_count, 1u);
  EXPECT_EQ(grid().room_rect(0), (stratum::grid_rect_t{2, 2, 11, 11}));
  EXPECT_TRUE(grid().room_doors(0).empty());
}

TEST_F(PopulateTest, TheDoubleSpiralsClockwiseFromItsDirection) {
  using P = cell_t;
  EXPECT_EQ(spiral_offset(0, 3), (P{0, 0}));
  const std::vector<P> north = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (int32_t i = 1; i <= 8; ++i) {
    EXPECT_EQ(spiral_offset(i, 0), north[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(spiral_offset(i, 8), north[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(spiral_offset(i, 2), north[static_cast<size_t>((i + 1) % 8)]) << i;
  }
  EXPECT_EQ(spiral_offset(9, 0), (P{0, -2}));
  EXPECT_EQ(spiral_offset(11, 0), (P{2, -2}));
  EXPECT_EQ(spiral_offset(9, 4), (P{0, 2}));
  EXPECT_EQ(spiral_offset(1, 9), P{});
  // Every index up to 224 reaches a different cell within Chebyshev distance 7.
  std::set<std::pair<int, int>> seen;
  for (int32_t i = 0; i < 225; ++i) {
    const P o = spiral_offset(i, 5);
    EXPECT_LE(std::max(std::abs(o.x), std::abs(o.y)), 7);
    seen.insert({o.x, o.y});
  }
  EXPECT_EQ(seen.size(), 225u);
}

TEST_F(PopulateTest, TheDoubleTestsPlacementAsTheRulesDo) {
  ASSERT_TRUE(build_rectangle());
  auto& mode = *mode_;
  const auto place = [&](int32_t race, cell_t c) { return can_place(placement_of(race), mode, c); };
  EXPECT_TRUE(place(kEnemy, {2, 2}));
  EXPECT_FALSE(place(kEnemy, {1, 2}));   // wall
  EXPECT_FALSE(place(kBigEnemy, {10, 5}));  // reaches the wall
  EXPECT_TRUE(place(kBigEnemy, {9, 5}));
  put_unit(kEnemy, {5, 5});
  EXPECT_FALSE(place(kEnemy, {5, 5}));
  EXPECT_FALSE(place(kBigEnemy, {4, 4}));
  EXPECT_FALSE(place(kTrap, {5, 5}));       // objects keep off units
  EXPECT_TRUE(place(kOddKind, {5, 5}));     // other kinds: open floor only
  put_object(kTrap, {7, 7});
  EXPECT_FALSE(place(item_race(6), {7, 7}));
  EXPECT_TRUE(place(kEnemy, {7, 7}));       // units ignore floor objects
  plovik::battle::placement_t filtered = placement_of(item_race(6));
  filtered.extra_filter = [](const unit::object_t& o) { return o.race_id() == kZone4; };
  EXPECT_TRUE(can_place(filtered, mode, {7, 7}));

  EXPECT_EQ(grid_distance({1, 1, 2, 2}, {4, 3, 5, 4}), 3);
  EXPECT_EQ(grid_distance({1, 1, 3, 3}, {4, 1, 5, 2}), 2);
  EXPECT_EQ(grid_distance({1, 1, 3, 3}, {2, 2, 5, 5}), 0);

  // The nearest free neighbour walks the spiral, or scores by the target.
  const auto& rules = plovik::battle::rules_table();
  const auto near = rules.nearest_free_neighbour({5, 5}, 0, placement_of(kEnemy), false, nullptr);
  EXPECT_EQ(near, (std::pair<cell_t, bool>{{5, 4}, true}));
  const cell_t target{8, 8};
  const auto toward = rules.nearest_free_neighbour({5, 5}, 0, placement_of(kEnemy), true, &target);
  EXPECT_EQ(toward, (std::pair<cell_t, bool>{{6, 6}, true}));
  const auto none = rules.nearest_free_neighbour({5, 5}, 9, placement_of(kEnemy), false, nullptr);
  EXPECT_EQ(none, (std::pair<cell_t, bool>{{5, 5}, false}));
}

TEST_F(PopulateTest, TheDoublesRoomOptionKeepsClearOfDoors) {
  ASSERT_TRUE(build_three_rooms());
  auto& mode = *mode_;
  const plovik::battle::placement_t shy = placement_of(kDoorShy);
  ASSERT_TRUE(shy.room_option);
  for (int32_t r = 0; r < 3; ++r)
    for (stratum::grid_no door : grid().room_doors(r)) {
      const stratum::grid_point_t d = stratum::cell_point(door);
      EXPECT_FALSE(can_place(shy, mode, d)) << "a door touches its room";
      for (stratum::grid_no n : room_cells(r)) {
        const stratum::grid_point_t p = stratum::cell_point(n);
        if (std::abs(p.x - d.x) + std::abs(p.y - d.y) < 2) {
          EXPECT_FALSE(can_place(shy, mode, p));
        }
      }
    }
  // Some room cell away from the doors takes it.
  bool any = false;
  for (stratum::grid_no n : room_cells(0)) any = any || can_place(shy, mode, stratum::cell_point(n));
  EXPECT_TRUE(any);
}

}  // namespace placement_test
