// The search ring: the first neighbours per facing, the rings' cells, and the
// unset answers.
#include "battle/logic/ai/search_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "stratum/grid/directions.h"

namespace search_ring_test {

using plovik::battle::search_ring_offset;
using point_t = plovik::horizontal_t<int32_t>;

// Offset 0 is the unit's own cell whatever the facing, and offset 1 must agree with the grid's own
// direction table.
TEST(SearchRing, OffsetOneIsAheadAndOffsetZeroTheOrigin) {
  for (int32_t f = 0; f <= 7; ++f) {
    EXPECT_EQ(search_ring_offset(0, f), (point_t{0, 0})) << f;
    const plovik::stratum::grid_point_t ahead = plovik::stratum::dir_offset(f);
    EXPECT_EQ(search_ring_offset(1, f), (point_t{ahead.x, ahead.y})) << f;
  }
}

// An orthogonal facing tries ahead, right, left, behind; a diagonal one tries ahead, right,
// behind, left. The last four follow one pattern for both. The diagonal order is therefore not a
// plain turn of north's.
TEST(SearchRing, TheNeighboursOfAnOrthogonalAndADiagonalFacing) {
  // North, east, west, south, north-east, south-west, north-west, south-east.
  const std::vector<point_t> north = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 1}};
  // North-east, south-east, south-west, north-west, east, west, north, south.
  const std::vector<point_t> north_east = {{1, -1}, {1, 1},  {-1, 1}, {-1, -1},
                                           {1, 0},  {-1, 0}, {0, -1}, {0, 1}};
  for (int32_t n = 1; n <= 8; ++n) {
    EXPECT_EQ(search_ring_offset(n, 0), north[static_cast<size_t>(n - 1)]) << n;
    EXPECT_EQ(search_ring_offset(n, 1), north_east[static_cast<size_t>(n - 1)]) << n;
    // East turns north's list a quarter clockwise: (x, y) -> (-y, x).
    const point_t turned{-north[static_cast<size_t>(n - 1)].y, north[static_cast<size_t>(n - 1)].x};
    // For n = 1, north's (0, -1) turns into (1, 0), the cell to the east.
    EXPECT_EQ(search_ring_offset(n, 2), turned) << n;
  }
}

// Offsets 1 to 8 fill the first ring, so 9 opens the second, straight ahead.
TEST(SearchRing, OffsetNineIsTwoCellsAhead) {
  const struct {
    int32_t facing;
    point_t offset;
  } cases[] = {{0, {0, -2}}, {2, {2, 0}}, {4, {0, 2}},  {6, {-2, 0}},
               {1, {2, -2}}, {3, {2, 2}}, {5, {-2, 2}}, {7, {-2, -2}}};
  for (const auto& c : cases) EXPECT_EQ(search_ring_offset(9, c.facing), c.offset) << c.facing;
}

TEST(SearchRing, EachRingHoldsItsCellsOnce) {
  for (int32_t f = 0; f <= 7; ++f) {
    for (int32_t e = 1; e <= 7; ++e) {
      std::set<std::pair<int32_t, int32_t>> cells;
      // Ring e starts at (2e − 1)² and ends before (2e + 1)²: ring 2 covers offsets 9 to 24.
      const int32_t first = (2 * e - 1) * (2 * e - 1);
      const int32_t end = (2 * e + 1) * (2 * e + 1);
      for (int32_t n = first; n < end; ++n) {
        const point_t o = search_ring_offset(n, f);
        EXPECT_EQ(std::max(std::abs(o.x), std::abs(o.y)), e) << "facing " << f << " offset " << n;
        cells.insert({o.x, o.y});
      }
      // The range holds 8e offsets, so 8e distinct cells mean that none repeats and none is
      // missing.
      EXPECT_EQ(cells.size(), static_cast<size_t>(8 * e)) << "facing " << f << " ring " << e;
    }
  }
}

TEST(SearchRing, FacingEightIsNorthAndOtherFacingsAreUnset) {
  for (int32_t n = 0; n < 200; ++n) EXPECT_EQ(search_ring_offset(n, 8), search_ring_offset(n, 0)) << n;
  // An unknown facing gives the default point even for offset 1, and a negative offset does the
  // same.
  for (int32_t f : {9, -1, 100})
    for (int32_t n : {0, 1, 9, 30}) EXPECT_EQ(search_ring_offset(n, f), point_t{}) << f << " " << n;
  EXPECT_EQ(search_ring_offset(-1, 0), point_t{});
}

}  // namespace search_ring_test
