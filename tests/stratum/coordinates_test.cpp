// Grid and world coordinates and the eight directions, on floors of odd and
// even size.
#include "stratum/grid/coordinates.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "stratum/grid/directions.h"
#include "stratum/grid/grid_size.h"

namespace coordinates_test {

using namespace plovik::stratum;

constexpr float kPi = std::numbers::pi_v<float>;
// Stands for an unset float coordinate, as INT_MIN does for a whole one. NaN never equals itself,
// so results are checked with isnan.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class CoordinatesTest : public ::testing::Test {
 protected:
  // The grid size is shared state, so it is set again for each test; one that changes it does not
  // affect the next.
  void SetUp() override { set_grid_size(7, 5); }
};

TEST_F(CoordinatesTest, CellNumbersAndPointsOutsideTheFloorAreNone) {
  struct case_t {
    grid_point_t point;
    grid_no n;
  };
  // The number is y * width + x, so (2, 1) gives 1 * 7 + 2 = 9. Each axis is checked by itself:
  // (7, 0) would otherwise pass as number 7, which is cell (0, 1).
  const case_t cases[] = {
      {{0, 0}, grid_no{0}},    {{2, 1}, grid_no{9}}, {{6, 4}, grid_no{34}}, {{-1, 0}, no_cell},
      {{7, 0}, no_cell},       {{0, 5}, no_cell},    {{0, -1}, no_cell},    {{INT_MIN, INT_MIN}, no_cell},
      {{INT_MIN, 0}, no_cell},
  };
  for (const case_t& c : cases) EXPECT_EQ(cell_index(c.point), c.n) << c.point.x << "," << c.point.y;
  EXPECT_EQ(cell_point(grid_no{9}), (grid_point_t{2, 1}));
  EXPECT_EQ(cell_point(grid_no{34}), (grid_point_t{6, 4}));
  // 35 is the first number past the 7 x 5 floor. Numbers outside it give the unset point, not a
  // clamped cell.
  for (grid_no n : {no_cell, grid_no{35}, grid_no{INT_MIN}})
    EXPECT_EQ(cell_point(n), (grid_point_t{INT_MIN, INT_MIN})) << n;
}

TEST_F(CoordinatesTest, FloatPointsRoundTiesToEvenAndKeepUnsetCoordinates) {
  struct case_t {
    float_point_t in;
    grid_point_t out;
  };
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -1.5 to -2. The axes are converted
  // separately, so a NaN in one leaves the other usable.
  const case_t cases[] = {
      {{2.5f, -0.5f}, {2, 0}},      {{3.5f, 1.5f}, {4, 2}},         {{2.49f, 0.51f}, {2, 1}},
      {{kNaN, 1.0f}, {INT_MIN, 1}}, {{-1.5f, kNaN}, {-2, INT_MIN}},
  };
  for (const case_t& c : cases) EXPECT_EQ(to_grid_point(c.in), c.out) << c.in.x << "," << c.in.y;
  const float_point_t f = to_float_point({INT_MIN, 3});
  EXPECT_TRUE(std::isnan(f.x));
  EXPECT_EQ(f.y, 3.0f);
  EXPECT_EQ(cell_index_of({2.4f, 0.6f}), grid_no{9});
  // -0.6 rounds to -1 and falls off the floor, while -0.5 would round to 0 and still count as
  // column 0.
  EXPECT_EQ(cell_index_of({-0.6f, 0.0f}), no_cell);
  EXPECT_EQ(cell_index_of({kNaN, 0.0f}), no_cell);
}

TEST_F(CoordinatesTest, EveryCellComesBackFromItsWorldPosition) {
  // Odd and even sizes differ in whether the world origin falls on half a cell, since width / 2 is
  // 3.5 for 7 and 4 for 8.
  for (const auto& [w, h] : {std::pair(7u, 5u), std::pair(8u, 6u), std::pair(1u, 1u)}) {
    set_grid_size(w, h);
    for (uint32_t n = 0; n < w * h; ++n) {
      const grid_no cell = static_cast<grid_no>(n);
      const D3DXVECTOR3 world = world_of_point(cell_point(cell), 1.5f);
      EXPECT_EQ(world.y, 1.5f);
      EXPECT_EQ(cell_index_of(world_to_grid(world)), cell) << w << "x" << h;
      const D3DXVECTOR3 flat = world_of_cell(cell);
      EXPECT_EQ(flat.x, world.x);
      EXPECT_EQ(flat.y, 0.0f);
      EXPECT_EQ(flat.z, world.z);
    }
  }
}

TEST_F(CoordinatesTest, WorldPositionsPutNorthAtPlusZ) {
  // Cell (x, y) is centred at x = (x - width/2) * 5, z = (height/2 - 1 - y) * 5.
  const D3DXVECTOR3 corner = world_of_point({0, 0});
  // x = (0 - 3.5) * 5 = -17.5 and z = (2.5 - 1 - 0) * 5 = 7.5.
  EXPECT_FLOAT_EQ(corner.x, -17.5f);
  EXPECT_FLOAT_EQ(corner.z, 7.5f);
  const D3DXVECTOR3 far = world_of_point({6, 4}, kNaN);
  EXPECT_FLOAT_EQ(far.x, 12.5f);
  // An unset height becomes 0, whereas an unset x or z stays NaN, as the checks on no_cell show.
  EXPECT_EQ(far.y, 0.0f);
  EXPECT_FLOAT_EQ(far.z, -12.5f);
  // The last argument turns the axis round, as z needs: (4 / 2 - 1 - 0) * 5 = 5.
  EXPECT_FLOAT_EQ(grid_to_world_axis(0.0f, 4, true), 5.0f);
  EXPECT_TRUE(std::isnan(grid_to_world_axis(kNaN, 4, true)));
  const D3DXVECTOR3 none = world_of_cell(no_cell);
  EXPECT_TRUE(std::isnan(none.x));
  EXPECT_TRUE(std::isnan(none.z));
  EXPECT_TRUE(std::isnan(world_to_grid({kNaN, 0.0f, 0.0f}).x));
}

TEST_F(CoordinatesTest, RectangleCentres) {
  struct case_t {
    grid_rect_t rect;
    float x, y;
  };
  // The centre is (first + end - 1) / 2 on each axis, for example (2 + 5 - 1) / 2 = 3. An even
  // number of columns gives a half, as in 0.5.
  const case_t cases[] = {
      {{2, 3, 5, 4}, 3.0f, 3.0f},  // exclusive ends: columns 2..4, row 3
      {{4, 1, 5, 2}, 4.0f, 1.0f},  // one cell gives exactly its cell
      {{0, 0, 2, 2}, 0.5f, 0.5f},
  };
  for (const case_t& c : cases) {
    const float_point_t centre = center_of(c.rect);
    EXPECT_EQ(centre.x, c.x);
    EXPECT_EQ(centre.y, c.y);
  }
  const float_point_t unset = center_of(grid_rect_t{});
  EXPECT_TRUE(std::isnan(unset.x) && std::isnan(unset.y));

  const grid_rect_t a{0, 0, 1, 1}, b{4, 2, 5, 3};
  EXPECT_EQ(center_between(b, b), center_of(b));
  // The midpoint of the two centres (0, 0) and (4, 2), the same in either order.
  EXPECT_EQ(center_between(a, b), (float_point_t{2.0f, 1.0f}));
  EXPECT_EQ(center_between(b, a), (float_point_t{2.0f, 1.0f}));
  const D3DXVECTOR3 one = world_of_rect({2, 3, 3, 4}, 2.0f), cell = world_of_point({2, 3}, 2.0f);
  EXPECT_EQ(one.x, cell.x);
  EXPECT_EQ(one.y, 2.0f);
  EXPECT_EQ(one.z, cell.z);
  const D3DXVECTOR3 mid = world_between(a, kNaN, b), expected = world_of_point({2, 1});
  EXPECT_EQ(mid.x, expected.x);
  EXPECT_EQ(mid.y, 0.0f);
  EXPECT_EQ(mid.z, expected.z);
}

TEST(DirectionsTest, EachDirectionComesBackFromItsAngle) {
  // Directions run clockwise from north in eighths of a turn, with grid y growing southwards. Even
  // numbers are straight and odd ones diagonal.
  const grid_point_t steps[] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (int32_t d = 0; d < 8; ++d) {
    EXPECT_EQ(dir_offset(d), steps[d]);
    const float angle = dir_angle(steps[d]);
    EXPECT_EQ(angle_dir(angle), d);
    // World +z is grid north; the angles agree up to a whole turn (west is
    // -pi/2 from the world vector (-1, -0)).
    const float world = world_dir_angle(static_cast<float>(steps[d].x), static_cast<float>(-steps[d].y));
    // The remainder brings the difference into -pi to pi, so -pi/2 and 3pi/2 count as the same
    // angle.
    EXPECT_NEAR(std::remainder(world - angle, 2 * kPi), 0.0f, 1e-6f) << d;
    EXPECT_EQ(angle_dir(world), d);
    const float_point_t v = dir_vector(d);
    // The vector has length 1 on diagonals too, unlike the whole-cell step of dir_offset, which is
    // longer there.
    EXPECT_NEAR(std::hypot(v.x, v.y), 1.0f, 1e-6f);
    EXPECT_EQ(v.x > 0, steps[d].x > 0);
    EXPECT_EQ(v.y < 0, steps[d].y < 0);
  }
  EXPECT_FLOAT_EQ(dir_angle({0, -1}), 0.0f);
  EXPECT_FLOAT_EQ(dir_angle({1, 0}), kPi / 2);
  EXPECT_FLOAT_EQ(dir_angle({0, 1}), kPi);
  EXPECT_FLOAT_EQ(dir_angle({-1, 0}), 3 * kPi / 2);
  // Angles outside one turn wrap: -pi/4 is an eighth before north, which is 7.
  EXPECT_EQ(angle_dir(-kPi / 4), 7);
  EXPECT_EQ(angle_dir(2 * kPi), 0);
  EXPECT_EQ(angle_dir(kNaN), kNoDir);
  EXPECT_TRUE(std::isnan(dir_angle({0, 0})));
  EXPECT_TRUE(std::isnan(world_dir_angle(0.0f, 0.0f)));
  // Numbers outside 0 to 7 give a zero step, so adding it to a position leaves the position
  // unchanged.
  for (int32_t d : {-1, 8, INT_MIN}) {
    EXPECT_EQ(dir_offset(d), (grid_point_t{0, 0}));
    EXPECT_EQ(dir_vector(d), (float_point_t{0.0f, 0.0f}));
  }
}

TEST(DirectionsTest, TurnsWrapAndNoneStaysNone) {
  struct case_t {
    int32_t dir, steps, out;
  };
  // Turns count modulo 8: 2 - 10 = -8 gives 0. INT_MAX leaves 7, so 5 + 7 = 12 gives 4, though 5 +
  // INT_MAX itself would overflow an int32_t. A start direction outside 0 to 7 gives -1 whatever
  // the steps.
  const case_t cases[] = {{0, -1, 7}, {7, 1, 0},  {-1, 3, -1},    {2, -10, 0},
                          {3, 16, 3}, {8, 0, -1}, {5, INT_MAX, 4}};
  for (const case_t& c : cases) EXPECT_EQ(turn_dir(c.dir, c.steps), c.out) << c.dir << " " << c.steps;
}

}  // namespace coordinates_test
