// The battle's grid geometry: corner-cell distances, adjacency and overlap,
// area cells and centres, wrapping, the point and distance orders and the
// range draw on the program-wide engine.
#include "battle/geometry/area_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "plib/xorshift.h"

namespace area_geometry_test {

using namespace plovik::battle;

// Areas are half-open, so a single cell reaches one past its own coordinates.
grid_area_t cell(int32_t x, int32_t y) { return {x, y, x + 1, y + 1}; }

// Both distances are the smallest found between a corner cell of one area and a corner cell of the
// other. The room's corner cells are 0 and 9 on each axis. From (5, 5) the nearest is (9, 9),
// giving 4 by the larger axis and 8 by the sum, even though the cell lies inside the room.
TEST(AreaGeometryTest, DistancesCountCornerCellsOnly) {
  const grid_area_t room{0, 0, 10, 10};
  struct case_t {
    grid_area_t a, b;
    int32_t chebyshev, manhattan;
  } cases[] = {
      {cell(1, 1), cell(4, 3), 3, 5},
      {cell(3, 3), cell(3, 3), 0, 0},
      // Below the middle of the bottom edge: two cells from the edge, four
      // from the nearest corner (9, 9).
      {cell(5, 12), room, 4, 7},
      {room, cell(5, 12), 4, 7},
      {cell(12, 5), room, 4, 7},
      // Inside the area, its corners are still what counts.
      {cell(5, 5), room, 4, 8},
      {cell(0, 0), room, 0, 0},
      {cell(10, 10), room, 1, 2},
      {cell(-1, -1), room, 1, 2},
      // Two larger areas: corner against corner.
      {{0, 0, 2, 2}, {3, 0, 5, 2}, 2, 2},
      {{0, 0, 3, 3}, {1, 1, 4, 4}, 1, 2},
      {{0, 0, 5, 5}, {1, 1, 4, 4}, 1, 2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x0 << "," << c.a.y0 << "," << c.a.x1 << "," << c.a.y1 << " to "
                                    << c.b.x0 << "," << c.b.y0 << "," << c.b.x1 << "," << c.b.y1);
    EXPECT_EQ(grid_distance(c.a, c.b), c.chebyshev);
    EXPECT_EQ(manhattan_distance(c.a, c.b), c.manhattan);
  }
}

// Adjacent means touching by an edge or a corner, or overlapping; one free cell between the areas
// ends it. Unlike the distances, this looks at the whole extent: the cell (4, 4) is adjacent to
// the 10 by 10 area around it although its nearest corner cell is 4 away.
TEST(AreaGeometryTest, AdjacencyAndOverlap) {
  struct case_t {
    grid_area_t a, b;
    bool adjacent, overlap;
  } cases[] = {
      {cell(0, 0), cell(0, 0), true, true},       {cell(0, 0), cell(1, 1), true, false},
      {cell(0, 0), cell(-1, 1), true, false},     {cell(0, 0), cell(2, 0), false, false},
      {cell(0, 0), cell(1, 2), false, false},     {{0, 0, 2, 2}, cell(2, 2), true, false},
      {{0, 0, 2, 2}, {1, 1, 3, 3}, true, true},   {{0, 0, 2, 2}, {2, 0, 3, 1}, true, false},
      {{0, 0, 2, 2}, {3, 0, 4, 1}, false, false}, {{0, 0, 10, 10}, cell(4, 4), true, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b.x0 << "," << c.b.y0);
    EXPECT_EQ(areas_adjacent(c.a, c.b), c.adjacent);
    // Both relations are checked in both directions, as neither may depend on the order of its
    // arguments.
    EXPECT_EQ(areas_adjacent(c.b, c.a), c.adjacent);
    EXPECT_EQ(areas_overlap(c.a, c.b), c.overlap);
    EXPECT_EQ(areas_overlap(c.b, c.a), c.overlap);
  }
  EXPECT_TRUE(area_contains({2, 3, 4, 5}, {2, 3}));
  EXPECT_TRUE(area_contains({2, 3, 4, 5}, {3, 4}));
  EXPECT_FALSE(area_contains({2, 3, 4, 5}, {4, 4})) << "upper bounds are exclusive";
  EXPECT_FALSE(area_contains({2, 3, 4, 5}, {3, 5}));
}

// Cells come row by row with x running fastest, and an area without width gives none. A centre is
// the mean of the first and last cell, not of the bounds: for 0 to 2 the cells are 0 and 1, so the
// centre is 0.5, and a single cell is its own centre.
TEST(AreaGeometryTest, CellsAndCentres) {
  const std::vector<grid_point_t> cells = area_cells({1, 2, 3, 4});
  EXPECT_EQ(cells, (std::vector<grid_point_t>{{1, 2}, {2, 2}, {1, 3}, {2, 3}}));
  EXPECT_TRUE(area_cells({3, 3, 3, 5}).empty());

  const area_centre_t single = area_centre({2, 4, 3, 5});
  EXPECT_EQ(single.x, 2.0f);
  EXPECT_EQ(single.y, 4.0f);
  const area_centre_t square = area_centre({0, 6, 2, 8});
  EXPECT_EQ(square.x, 0.5f);
  EXPECT_EQ(square.y, 6.5f);
  // INT_MIN marks an unset coordinate. It turns into NaN on its own axis and leaves the other axis
  // usable.
  const area_centre_t unset = area_centre({INT_MIN, 3, INT_MIN + 1, 4});
  EXPECT_TRUE(std::isnan(unset.x));
  EXPECT_EQ(unset.y, 3.0f);
  EXPECT_TRUE(std::isnan(area_centre(grid_area_t{}).y));
}

// The result lies in [lo, hi), also for negative input, where the plain remainder would be
// negative. -11 into [-3, 2) goes up twice by the width 5 and gives -1. The extreme rows need a
// width that does not fit in an int32_t, and equal bounds return the bound instead of dividing by
// zero.
TEST(AreaGeometryTest, WrapIntoTakesNegativesUp) {
  struct case_t {
    int32_t v, lo, hi, wrapped;
  } cases[] = {
      {3, 0, 5, 3},       {5, 0, 5, 0},
      {-1, 0, 5, 4},      {-6, 0, 5, 4},
      {-5, 0, 5, 0},      {7, 2, 5, 4},
      {-11, -3, 2, -1},   {INT_MIN, 0, 7, 5},
      {INT_MAX, 0, 7, 1}, {INT_MAX, INT_MIN, INT_MAX, INT_MIN},
      {4, 4, 4, 4},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(wrap_into(c.v, c.lo, c.hi), c.wrapped) << c.v << " into [" << c.lo << ", " << c.hi << ")";
}

// Points go by y first and by x within a row. Plain < on doubles is no valid sort order once NaN
// is present, so distance_less puts NaN after every number and treats two NaNs as equal.
TEST(AreaGeometryTest, OrdersPointsByRowAndDistancesWithNanLast) {
  std::vector<grid_point_t> points{{2, 1}, {0, 2}, {1, 1}, {5, 0}};
  std::sort(points.begin(), points.end(), point_less);
  EXPECT_EQ(points, (std::vector<grid_point_t>{{5, 0}, {1, 1}, {2, 1}, {0, 2}}));

  std::vector<double> distances{NAN, 2.0, 1.0, NAN, 0.0, 1.0};
  std::stable_sort(distances.begin(), distances.end(), distance_less);
  EXPECT_EQ(distances[0], 0.0);
  EXPECT_EQ(distances[1], 1.0);
  EXPECT_EQ(distances[2], 1.0);
  EXPECT_EQ(distances[3], 2.0);
  EXPECT_TRUE(std::isnan(distances[4]) && std::isnan(distances[5]));
  EXPECT_FALSE(distance_less(NAN, NAN));
  EXPECT_FALSE(distance_less(NAN, 1.0));
  EXPECT_TRUE(distance_less(1.0, NAN));
}

// The engine is shared by the whole program. Each test starts from its default state, so draws can
// be predicted, and the saved state is put back so that other tests see their sequence
// undisturbed.
class RandomBetweenTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = plovik::Xorshift::global();
    plovik::Xorshift::global() = {};
  }
  void TearDown() override { plovik::Xorshift::global() = saved_; }
  plovik::Xorshift::xorshift_t<128> saved_;
};

TEST_F(RandomBetweenTest, DrawsInUnsignedOrderFromTheProgramWideEngine) {
  using engine_t = plovik::Xorshift::xorshift_t<128>;
  // Comparing all four state words shows how many draws were taken, which the returned value alone
  // could not.
  auto state_of = [](const engine_t& e) { return std::vector<uint32_t>{e.x, e.y, e.z, e.w}; };
  auto& global = plovik::Xorshift::global();

  EXPECT_EQ(random_between(7, 7), 7);
  EXPECT_EQ(state_of(global), state_of(engine_t{})) << "equal bounds take no draw";

  // Reversed bounds: one word w, accepted since 2^32 - 1 mod 4 == 3; 2 + w mod 4.
  engine_t copy = global;
  const uint32_t word = copy.next();
  // The copy is stepped in parallel with the shared engine, so it supplies the very word that the
  // call is about to use.
  EXPECT_EQ(random_between(5, 2), static_cast<int32_t>(2 + word % 4));
  EXPECT_EQ(state_of(global), state_of(copy));

  // The full span, 0 to 0xFFFFFFFF as unsigned words: one raw word.
  const uint32_t raw = copy.next();
  EXPECT_EQ(random_between(-1, 0), static_cast<int32_t>(raw));
  EXPECT_EQ(state_of(global), state_of(copy));

  // As unsigned words INT_MAX and INT_MIN are neighbours: a span of two.
  const uint32_t pair_word = copy.next();
  // The sum is made in unsigned arithmetic, where going one past INT_MAX is defined: an even word
  // gives INT_MAX, an odd one 0x80000000, which is INT_MIN.
  EXPECT_EQ(random_between(INT_MIN, INT_MAX), static_cast<int32_t>(0x7FFFFFFFu + pair_word % 2));
  EXPECT_EQ(state_of(global), state_of(copy));

  // -1 is the largest unsigned bound: [1, 0xFFFFFFFF] never gives 0.
  for (int i = 0; i < 200; ++i) EXPECT_NE(random_between(-1, 1), 0);
  for (int i = 0; i < 200; ++i) {
    const int32_t v = random_between(3, -2);
    // As unsigned words the bounds are 3 and 0xFFFFFFFE, so the values that must not appear are 0,
    // 1, 2 and -1.
    EXPECT_TRUE(v >= 3 || v <= -2) << v;
  }
}

}  // namespace area_geometry_test
