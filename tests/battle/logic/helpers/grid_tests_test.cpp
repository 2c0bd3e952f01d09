// The point and area tests of the decisions: the first cell with a clear
// flag byte (off the floor included), the nearest point past NaN, corner
// distance, the near and adjacent tests, the margin overlap and the
// direction filters.
#include "battle/logic/helpers/grid_tests.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/battle_fixture.h"

namespace grid_tests_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
using plovik::battle::first_open_cell;
using plovik::battle::grid_area_t;
using points_t = std::vector<point_t>;

class GridTestsTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({});
    // Row 1: room cells; row 3: a passage with a closed cell at x = 3.
    ASSERT_TRUE(build_floor({"#######", "#1111##", "####.##", "#..x..#", "#######"}));
  }
};

TEST_F(GridTestsTest, FirstCellWithAClearFlagByte) {
  const points_t open_only = {{1, 1}, {4, 2}, {1, 3}};
  EXPECT_EQ(first_open_cell(floor(), open_only), open_only.end());

  const points_t with_closed = {{1, 1}, {3, 3}, {0, 0}};
  EXPECT_EQ(first_open_cell(floor(), with_closed), with_closed.begin() + 1);

  // Off the floor the default cell is read, whose flag byte is 0.
  const points_t outside = {{2, 1}, {-1, 1}, {3, 3}};
  EXPECT_EQ(first_open_cell(floor(), outside), outside.begin() + 1);
  const points_t unset = {{2, 1}, {INT_MIN, INT_MIN}};
  EXPECT_EQ(first_open_cell(floor(), unset), unset.begin() + 1);
}

TEST(NearestPoint, NaNNeverWins) {
  const points_t points = {{INT_MIN, 0}, {5, 5}, {2, 3}, {3, 2}, {INT_MIN, INT_MIN}};
  // (2, 3) and (3, 2) are both 1 away from (2, 2): the first of equals.
  EXPECT_EQ(logic::nearest_point(points, {2, 2}), points.begin() + 2);
  const points_t only_unset = {{INT_MIN, 1}, {1, INT_MIN}};
  EXPECT_EQ(logic::nearest_point(only_unset, {0, 0}), only_unset.end());
  // An unset point to measure from makes every distance NaN.
  EXPECT_EQ(logic::nearest_point(points, {INT_MIN, INT_MIN}), points.end());
}

TEST(CornerDistance, NearestCornerCell) {
  const grid_area_t area{2, 2, 5, 4};  // corner cells (2,2) (4,2) (2,3) (4,3)
  struct case_t {
    point_t point;
    int32_t expected;
  };
  const case_t cases[] = {
      {{2, 2}, 0}, {{0, 0}, 4}, {{3, 2}, 1}, {{6, 6}, 5}, {{3, 3}, 1}, {{4, 0}, 2},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(logic::corner_distance(c.point, area), c.expected) << c.point.x << "," << c.point.y;
}

TEST(NearAndAdjacent, Bounds) {
  const grid_area_t area{2, 2, 4, 4};
  struct case_t {
    point_t point;
    bool near;
  };
  const case_t cases[] = {
      {{1, 1}, true}, {{4, 4}, true}, {{5, 4}, false}, {{4, 5}, false}, {{0, 2}, false}, {{3, 3}, true},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(logic::near_area(c.point, area), c.near) << c.point.x << "," << c.point.y;

  EXPECT_TRUE(logic::points_adjacent({3, 3}, {4, 2}));
  EXPECT_TRUE(logic::points_adjacent({3, 3}, {3, 3}));
  EXPECT_FALSE(logic::points_adjacent({3, 3}, {5, 3}));
  EXPECT_FALSE(logic::points_adjacent({INT_MIN, 0}, {INT_MAX, 0})) << "no wrap-around";
}

TEST(OverlapWithMargin, GrowsTheSecondArea) {
  const grid_area_t a{0, 0, 2, 2};
  const grid_area_t b{4, 0, 6, 2};
  EXPECT_FALSE(logic::overlaps_with_margin(a, b, 1));
  EXPECT_TRUE(logic::overlaps_with_margin(a, b, 3));
  EXPECT_FALSE(logic::overlaps_with_margin(a, b, 2)) << "a gap of two cells needs a margin of three";
  EXPECT_TRUE(logic::overlaps_with_margin(a, a, 0));
  EXPECT_FALSE(logic::overlaps_with_margin(a, b, -1));
}

TEST(DirectionFilter, KeepsThePointsInOneFacing) {
  const points_t points = {{5, 2}, {5, 5}, {8, 5}, {2, 5}, {5, 8}, {INT_MIN, 5}, {5, 4}};
  EXPECT_EQ(logic::points_in_direction(points, {5, 5}, 0), (points_t{{5, 2}, {5, 4}}));
  EXPECT_EQ(logic::points_in_direction(points, {5, 5}, 2), (points_t{{8, 5}}));
  EXPECT_EQ(logic::points_in_direction(points, {5, 5}, 4), (points_t{{5, 8}}));
  EXPECT_EQ(logic::points_in_direction(points, {5, 5}, 6), (points_t{{2, 5}}));
  EXPECT_EQ(logic::direction_between({0.0f, 0.0f}, {NAN, 1.0f}), -1);
}

TEST_F(GridTestsTest, UnitsByDistanceAndDirection) {
  const auto far = put_unit(unit_recipe_t{}.at({4, 1}));
  const auto unset = put_unit(unit_recipe_t{}.at({INT_MIN, INT_MIN}));
  const auto near = put_unit(unit_recipe_t{}.at({2, 1}));
  const auto big = put_unit(unit_recipe_t{}.size(2).at({3, 1}));  // centre (3.5, 1.5)
  logic::unit_list_t units = {far, unset, near, big};
  logic::order_by_distance(units, {1, 1}, 4);
  EXPECT_EQ(units, (logic::unit_list_t{near, big, far, unset}));

  EXPECT_EQ(logic::units_in_direction({far, unset, near}, {1, 1}, 2), (logic::unit_list_t{far, near}));
}

TEST(DirectionGroups, PartitionAndPlayerDrop) {
  const points_t points = {{5, 2}, {8, 5}, {5, 5}, {5, 4}, {INT_MIN, 0}};
  const auto groups = logic::points_by_direction(points, {5, 5});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups.at(0), (points_t{{5, 2}, {5, 4}}));
  EXPECT_EQ(groups.at(2), (points_t{{8, 5}}));
  EXPECT_EQ(groups.at(-1), (points_t{{5, 5}, {INT_MIN, 0}}));
}

TEST_F(GridTestsTest, PlayerDropAndBestTarget) {
  const auto player = put_unit(unit_recipe_t{}.sides(0x01, 0).at({1, 1}));
  const auto east_far = put_unit(unit_recipe_t{}.at({4, 1}));
  const auto east_near = put_unit(unit_recipe_t{}.at({3, 1}));
  const auto south = put_unit(unit_recipe_t{}.at({1, 3}));
  const auto valet = put_unit(unit_recipe_t{}.sides(0x02, 0).at({2, 3}));
  EXPECT_EQ(logic::without_player({east_far, player, valet}), (logic::unit_list_t{east_far, valet}));

  const logic::unit_list_t all = {east_far, south, east_near};
  // No test passes: facing east first, then the nearer corner.
  EXPECT_EQ(logic::best_target(all, {1, 1}, 2, {}), east_near);
  // Facing south: the one unit there, though farther than east_near.
  EXPECT_EQ(logic::best_target(all, {1, 1}, 4, {}), south);
  // The decision's test outranks the facing.
  EXPECT_EQ(logic::best_target(all, {1, 1}, 2, [&](unit::unit_t& u) { return &u == south.get(); }), south);
  EXPECT_EQ(logic::best_target({}, {1, 1}, 2, {}), nullptr);
}

}  // namespace
}  // namespace grid_tests_test
