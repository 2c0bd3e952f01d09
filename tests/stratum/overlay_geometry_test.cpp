// The world geometry of the grid overlays on hand-made floors: cell borders,
// squares and quads, the cells a sight line passes, and the starts of facing
// and diagonal marks.
#include "stratum/overlay/overlay_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/floor_art.h"

namespace overlay_geometry_test {

using namespace plovik::stratum;
using namespace plovik::stratum::overlay;

struct segment_t {
  float x0, z0, x1, z1;
};

void expect_points(const std::vector<D3DXVECTOR3>& actual, const std::vector<D3DXVECTOR3>& expected,
                   float y) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << "point " << i;
    EXPECT_FLOAT_EQ(actual[i].y, y) << "point " << i;
    EXPECT_FLOAT_EQ(actual[i].z, expected[i].z) << "point " << i;
  }
}

bool all_unset(const std::vector<D3DXVECTOR3>& points) {
  for (const D3DXVECTOR3& p : points)
    if (!std::isnan(p.x) || !std::isnan(p.y) || !std::isnan(p.z)) return false;
  return true;
}

class OverlayGeometryTest : public ::testing::Test {
 protected:
  cell_grid_t build(std::vector<std::string_view> rows) {
    EXPECT_TRUE(floor_.build(std::move(rows)));
    return floor_.stratum.implementation()->grid();
  }
  floor_art::floor_t floor_;
};

// 4 x 3: cells (1, 1) and (2, 1) open, centred at world (-5, -2.5) and (0, -2.5).
TEST_F(OverlayGeometryTest, GridLinesDrawWestAndNorthOnlyAgainstClosedNeighbours) {
  const cell_grid_t grid = build({"####", "#11#", "####"});
  const std::vector<segment_t> segments = {
      {-2.5f, 0, -2.5f, -5}, {-7.5f, -5, -2.5f, -5}, {-7.5f, 0, -7.5f, -5},  // (1, 1): east, south, west
      {-7.5f, 0, -2.5f, 0},                                                  // (1, 1): north
      {2.5f, 0, 2.5f, -5},   {-2.5f, -5, 2.5f, -5},                          // (2, 1): east, south
      {-2.5f, 0, 2.5f, 0},                                                   // (2, 1): north; west is open
  };
  std::vector<D3DXVECTOR3> expected;
  for (const segment_t& s : segments) {
    expected.emplace_back(s.x0, 0.0f, s.z0);
    expected.emplace_back(s.x1, 0.0f, s.z1);
  }
  expect_points(grid_line_segments(grid), expected, 0.2f);
}

TEST_F(OverlayGeometryTest, GridLinesLeaveOutCellsBeforeTheSecondRowsSecondCell) {
  // Cell 4 (= width) is open but lies before width + 1: no borders at all.
  const cell_grid_t grid = build({"####", "1###", "####"});
  const std::vector<D3DXVECTOR3> lines = grid_line_segments(grid);
  EXPECT_EQ(lines.size(), kSegmentPoints);
  EXPECT_TRUE(all_unset(lines));
}

TEST_F(OverlayGeometryTest, SquaresAndQuadsGoRoundTheCellCentre) {
  build({"####", "#11#", "####"});
  const std::vector<grid_point_t> cells = {{2, 1}};
  // Centre (0, -2.5); half-size 2; the square closes on its first point.
  expect_points(cell_squares(cells),
                {{-2, 0, -4.5f}, {2, 0, -4.5f}, {2, 0, -0.5f}, {-2, 0, -0.5f}, {-2, 0, -4.5f}}, 0.2f);
  expect_points(cell_quads(cells), {{-2, 0, -4.5f}, {2, 0, -4.5f}, {2, 0, -0.5f}, {-2, 0, -0.5f}}, 0.175f);
}

TEST_F(OverlayGeometryTest, NothingToShowIsOneUnsetStrip) {
  EXPECT_EQ(cell_squares({}).size(), kSquarePoints);
  EXPECT_TRUE(all_unset(cell_squares({})));
  EXPECT_EQ(cell_quads({}).size(), kQuadPoints);
  EXPECT_TRUE(all_unset(cell_quads({})));
}

// Room 1 is 3 x 2 at x 1..3, y 1..2, a passage runs east from (4, 1).
const std::vector<std::string_view> kRoomAndPassage = {
    "#########",
    "#111...##",
    "#111#####",
    "#########",
};

TEST_F(OverlayGeometryTest, SightLinesRunOverOpenCellsUpToTheFirstClosedOne) {
  const cell_grid_t grid = build(kRoomAndPassage);
  struct case_t {
    grid_point_t start;
    int32_t dir;
    std::vector<grid_point_t> cells;
  };
  const case_t cases[] = {
      {{1, 1}, 2, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},          // east down the passage; start left out
      {{1, 1}, 0, {}},                                                // a wall to the north
      {{1, 2}, 4, {}},                                                // a wall to the south
      {{3, 2}, 2, {}},                                                // (4, 2) is a wall
      {{1, 2}, 1, {{2, 1}}},                                          // north-east, then the wall row
      {{6, 1}, 6, {{5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}}},          // west until the room's wall
      {{0, 1}, 2, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},  // from a wall into the floor
      {{1, 1}, 8, {}},                                                // no direction
      {{1, 1}, -1, {}},
      {{INT_MIN, INT_MIN}, 2, {}},  // an unset start
      {{INT_MAX, 1}, 2, {}},        // far outside, never wrapping
  };
  for (const case_t& c : cases)
    EXPECT_EQ(sight_cells(grid, c.start, c.dir), c.cells)
        << "from (" << c.start.x << ", " << c.start.y << ") dir " << c.dir;
}

TEST(OverlayStarts, FacingMarksStartOnTheAreasEdgeFacingTheDirection) {
  // A 2 x 3 area: x 2..3, y 3..5.
  const grid_rect_t area{2, 3, 4, 6};
  const std::vector<std::vector<grid_point_t>> starts = {
      {{2, 3}, {3, 3}},          // north: the top row
      {{3, 3}},                  // north-east: the top right corner
      {{3, 3}, {3, 4}, {3, 5}},  // east: the right column
      {{3, 5}},                  // south-east
      {{2, 5}, {3, 5}},          // south: the bottom row
      {{2, 5}},                  // south-west
      {{2, 3}, {2, 4}, {2, 5}},  // west: the left column
      {{2, 3}},                  // north-west
  };
  for (int32_t d = 0; d < 8; ++d) EXPECT_EQ(facing_starts(area, d), starts[static_cast<size_t>(d)]) << d;
  EXPECT_TRUE(facing_starts(area, 8).empty());
  EXPECT_TRUE(facing_starts(area, -1).empty());
  EXPECT_EQ(facing_starts(grid_rect_t{5, 5, 6, 6}, 2), (std::vector<grid_point_t>{{5, 5}}));
  // An area as wide as the integers is refused, not walked.
  EXPECT_TRUE(facing_starts(grid_rect_t{INT_MIN, 0, INT_MAX, 1}, 0).empty());
}

TEST(OverlayStarts, DiagonalMarksGoClockwiseFromTheNorthEastCorner) {
  const std::vector<diagonal_start_t> starts = diagonal_starts(grid_rect_t{2, 3, 4, 6});
  ASSERT_EQ(starts.size(), 4u);
  const grid_point_t corners[] = {{3, 3}, {3, 5}, {2, 5}, {2, 3}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(starts[i].start, corners[i]) << i;
    EXPECT_EQ(starts[i].dir, static_cast<int32_t>(1 + 2 * i)) << i;
  }
}

}  // namespace overlay_geometry_test
