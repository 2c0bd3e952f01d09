// The floor's overlay operations without a device: reuse while held, a new
// overlay after release, the expiry sweeps, the sets of sight lines, the
// drawers' priorities and alphas and the box pulse.
#include "stratum/overlay/overlay_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "support/floor_art.h"
#include "stratum/overlay/area_frame.h"
#include "stratum/overlay/base_box.h"
#include "stratum/overlay/overlay_geometry.h"
#include "stratum/overlay/sight_sets.h"

namespace overlay_cache_test {

using namespace plovik::stratum;

constexpr D3DCOLOR kReach = 0xFFFF8000u, kTarget = 0xFFFFFF00u, kHover = 0xFFFFD680u;

// Room 1 is 3 x 3 at x 1..3, y 1..3; a passage runs east from (4, 2).
const std::vector<std::string_view> kFloor = {
    "#########", "#111#####", "#111....#", "#111#####", "#########",
};

size_t live_nodes(plovik::draw::container_t& draws) {
  size_t n = 0;
  draws.walk([&n](plovik::draw::node_t&) { ++n; });
  return n;
}

class OverlayCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(floor_.build(kFloor)); }
  implement_t& floor() { return *floor_.stratum.implementation(); }
  overlay_cache_t& cache() { return *floor().overlays; }

  floor_art::floor_t floor_;
};

TEST_F(OverlayCacheTest, AnEqualRequestGetsTheHeldOverlayAndAReleasedOneIsMadeAgain) {
  const std::vector<grid_point_t> cells = {{1, 1}, {2, 2}};
  auto first = floor().cell_marks(cells, kReach);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(floor().cell_marks(std::vector<grid_point_t>(cells), kReach), first);
  EXPECT_NE(floor().cell_marks(cells, kTarget), first);                                     // another colour
  EXPECT_NE(floor().cell_marks(std::vector<grid_point_t>{{2, 2}, {1, 1}}, kReach), first);  // another order
  EXPECT_NE(floor().cell_marks(std::vector<grid_point_t>{{1, 1}}, kReach), first);          // a prefix

  std::weak_ptr<implement_t::raw_grid_pts_t> old = first;
  first.reset();
  EXPECT_TRUE(old.expired());  // the floor never holds one
  EXPECT_EQ(live_nodes(floor_.draw), 0u);
  auto again = floor().cell_marks(cells, kReach);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->points->size(), 2 * overlay::kSquarePoints);
  EXPECT_EQ(live_nodes(floor_.draw), 2u);  // the new overlay's two drawers
}

TEST_F(OverlayCacheTest, EveryOperationReusesWhileHeld) {
  const std::vector<grid_point_t> cells = {{1, 1}};
  const grid_rect_t area{1, 1, 3, 3};
  EXPECT_EQ(floor().grid_lines(), floor().grid_lines());
  auto boxes = floor().cell_boxes(cells);
  EXPECT_EQ(floor().cell_boxes(cells), boxes);
  auto sight = floor().sight_line({1, 2}, 2, kHover);
  EXPECT_EQ(floor().sight_line({1, 2}, 2, kHover), sight);
  EXPECT_NE(floor().sight_line({1, 2}, 2, kReach), sight);
  EXPECT_NE(floor().sight_line({1, 2}, 4, kHover), sight);
  EXPECT_NE(floor().sight_line({1, 1}, 2, kHover), sight);
  auto facing = floor().facing_marks(area, 2);
  EXPECT_EQ(floor().facing_marks(area, 2), facing);
  EXPECT_NE(floor().facing_marks(area, 6), facing);
  auto diagonal = floor().diagonal_marks(area);
  EXPECT_EQ(floor().diagonal_marks(area), diagonal);
  EXPECT_NE(floor().diagonal_marks(grid_rect_t{1, 1, 2, 2}), diagonal);
  auto frame = floor().area_frame(area);
  EXPECT_EQ(floor().area_frame(area), frame);
  EXPECT_NE(floor().area_frame(grid_rect_t{1, 1, 2, 2}), frame);
}

TEST_F(OverlayCacheTest, ALookupDropsTheExpiredEntriesItPasses) {
  auto a = floor().cell_marks(std::vector<grid_point_t>{{1, 1}}, kReach);
  auto b = floor().cell_marks(std::vector<grid_point_t>{{2, 2}}, kReach);
  auto c = floor().cell_marks(std::vector<grid_point_t>{{3, 3}}, kReach);
  EXPECT_EQ(cache().cell_marks.size(), 3u);
  a.reset();
  c.reset();
  // Finding b passes the dead a only.
  EXPECT_EQ(floor().cell_marks(std::vector<grid_point_t>{{2, 2}}, kReach), b);
  EXPECT_EQ(cache().cell_marks.size(), 2u);
  // A miss walks the whole list, then adds.
  auto d = floor().cell_marks(std::vector<grid_point_t>{{1, 3}}, kReach);
  EXPECT_EQ(cache().cell_marks.size(), 2u);
}

TEST_F(OverlayCacheTest, ANewAreaFrameSweepsTheExpiredFrames) {
  auto a = floor().area_frame(grid_rect_t{1, 1, 2, 2});
  auto b = floor().area_frame(grid_rect_t{2, 2, 3, 3});
  a.reset();
  b.reset();
  EXPECT_EQ(cache().area_frames.size(), 2u);
  auto c = floor().area_frame(grid_rect_t{1, 1, 4, 4});
  EXPECT_EQ(cache().area_frames.size(), 1u);
  // A released frame asked for again is made again in its own place.
  auto a2 = floor().area_frame(grid_rect_t{1, 1, 2, 2});
  ASSERT_NE(a2, nullptr);
  EXPECT_EQ(cache().area_frames.size(), 2u);
}

TEST_F(OverlayCacheTest, TheGridGeometryIsBuiltOnceAndShared) {
  auto lines = floor().grid_lines();
  const auto geometry = lines->points;
  lines.reset();
  auto again = floor().grid_lines();
  EXPECT_EQ(again->points, geometry);
  EXPECT_EQ(again->color, 0xFFFFFFFFu);
  EXPECT_EQ(again->per_strip, 2u);
}

TEST_F(OverlayCacheTest, FacingMarksHaveOneSightLineAStart) {
  struct case_t {
    grid_rect_t area;
    int32_t dir;
    size_t lines;
  };
  const case_t cases[] = {
      {{1, 2, 2, 3}, 2, 1},  // 1 x 1, east
      {{1, 1, 3, 4}, 2, 3},  // 2 x 3, east: the right column
      {{1, 1, 3, 4}, 0, 2},  // 2 x 3, north: the top row
      {{1, 1, 3, 4}, 3, 1},  // a diagonal: one corner
      {{1, 1, 3, 4}, 8, 0}, {{1, 1, 3, 4}, -1, 0},
  };
  for (const case_t& c : cases) {
    auto marks = floor().facing_marks(c.area, c.dir);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->lines.size(), c.lines) << "dir " << c.dir;
    for (const auto& line : marks->lines) EXPECT_EQ(line->color, overlay::kFacingColor);
  }
  // The east line from the 1 x 1 area runs down the passage; the floor hands
  // the same sight line to a direct request.
  auto east = floor().facing_marks(grid_rect_t{3, 2, 4, 3}, 2);
  ASSERT_EQ(east->lines.size(), 1u);
  EXPECT_EQ(east->lines[0]->cells, (std::vector<grid_point_t>{{4, 2}, {5, 2}, {6, 2}, {7, 2}}));
  EXPECT_EQ(floor().sight_line({3, 2}, 2, overlay::kFacingColor), east->lines[0]);
}

TEST_F(OverlayCacheTest, DiagonalMarksAreMadeNorthEastSouthEastSouthWestNorthWest) {
  // From the room's middle cell the diagonals reach one cell each.
  auto marks = floor().diagonal_marks(grid_rect_t{2, 2, 3, 3});
  ASSERT_EQ(marks->lines.size(), 4u);
  const grid_point_t reached[] = {{3, 1}, {3, 3}, {1, 3}, {1, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(marks->lines[i]->cells, std::vector<grid_point_t>{reached[i]}) << i;
    EXPECT_EQ(marks->lines[i]->color, overlay::kDiagonalColor);
  }
}

TEST_F(OverlayCacheTest, DrawersTakeTheirPrioritiesAndScaledAlphas) {
  struct look_t {
    int32_t first, second;
    D3DCOLOR first_color, second_color;
  };
  const auto line_look = [](const implement_t::base_line_t<0>& o) {
    return look_t{o.first.priority, o.second.priority, o.first.color, o.second.color};
  };
  const std::vector<grid_point_t> cells = {{1, 1}};
  auto grid = floor().grid_lines();
  auto marks = floor().cell_marks(cells, 0x80FF8000u);
  auto sight = floor().sight_line({1, 2}, 2, kTarget);
  auto boxes = floor().cell_boxes(cells);
  const struct {
    const char* name;
    look_t look;
    look_t expected;
  } cases[] = {
      // 255 * 191 / 255 = 191, 255 * 64 / 255 = 64; 128 * 191 / 255 = 95, 128 * 64 / 255 = 32.
      {"grid lines", line_look(*grid), {INT_MIN + 3, 4, 0xBFFFFFFFu, 0x40FFFFFFu}},
      {"cell marks", line_look(*marks), {INT_MIN + 3, 4, 0x5FFF8000u, 0x20FF8000u}},
      {"sight line", line_look(*sight), {INT_MIN + 4, 5, 0xBFFFFF00u, 0x40FFFF00u}},
      {"cell boxes",
       {boxes->first.priority, boxes->second.priority, boxes->first.color, boxes->second.color},
       {INT_MIN + 3, 4, 0x5FFF4000u, 0x20FF4000u}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.look.first, c.expected.first) << c.name;
    EXPECT_EQ(c.look.second, c.expected.second) << c.name;
    EXPECT_EQ(c.look.first_color, c.expected.first_color) << c.name;
    EXPECT_EQ(c.look.second_color, c.expected.second_color) << c.name;
  }
  EXPECT_TRUE(grid->first.depth_test);
  EXPECT_FALSE(grid->second.depth_test);
  auto frame = floor().area_frame(grid_rect_t{1, 1, 2, 2});
  EXPECT_EQ(frame->lo.priority, INT_MIN + 13);
  EXPECT_EQ(frame->hi.priority, 14);
  // 2 + 2 + 2 + 2 drawers and the frame's two parts, each listed once.
  EXPECT_EQ(live_nodes(floor_.draw), 10u);
}

TEST_F(OverlayCacheTest, TheBoxPulseFollowsTheCosineOfTwiceTheTimeWhileAdvancing) {
  auto boxes = floor().cell_boxes(std::vector<grid_point_t>{{1, 1}});
  implement_t::base_box_n::drawer_t& drawer = boxes->first;  // alpha 95
  EXPECT_EQ(drawer.pulsed_color() >> 24, 95u);
  plovik::inputter::state_t step;
  step.elapsed = std::numbers::pi / 8;
  step.advancing = false;  // a held or suspended step moves nothing
  drawer.advance(step);
  EXPECT_EQ(drawer.pulsed_color() >> 24, 95u);
  step.advancing = true;
  drawer.advance(step);  // phase pi/4: 95 * 0.7071 = 67.2
  EXPECT_EQ(drawer.pulsed_color() >> 24, 67u);
  drawer.advance(step);  // phase pi/2
  EXPECT_EQ(drawer.pulsed_color() >> 24, 0u);
  EXPECT_EQ(drawer.pulsed_color() & 0x00FFFFFFu, 0x00FF4000u);
  drawer.advance(step);  // phase 3pi/4: |cos| rises again
  EXPECT_EQ(drawer.pulsed_color() >> 24, 67u);
  // Both drawers pulse: the box drawers are advancers of the floor.
  size_t advancers = 0;
  floor_.advancers.walk([&advancers](plovik::advancer::node_t&) { ++advancers; });
  EXPECT_EQ(advancers, 2u);
}

TEST_F(OverlayCacheTest, TheAreaFrameSpansTheWidenedRectangle) {
  // The floor is 9 x 5; grid x g is world (g - 4.5) * 5, grid y g is world (5 - 1 - g - 2.5) * 5.
  auto frame = floor().area_frame(grid_rect_t{1, 1, 4, 4});
  const struct {
    float inset, height;
    D3DCOLOR color;
  } quads[] = {{0.575f, 0.2f, 0x80000000u}, {0.7f, 2.0f, 0xC0FFFFFFu}, {0.7f, 2.0f, 0x40FFFFFFu}};
  for (int q = 0; q < 3; ++q) {
    const auto* v = frame->vertices + q * 4;
    const float x0 = (1 - quads[q].inset - 4.5f) * 5, x1 = (3 + quads[q].inset - 4.5f) * 5;
    const float z0 = (1.5f - (1 - quads[q].inset)) * 5, z1 = (1.5f - (3 + quads[q].inset)) * 5;
    const float xs[] = {x0, x1, x1, x0}, zs[] = {z0, z0, z1, z1}, us[] = {0, 1, 1, 0}, vs[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(v[i].x, xs[i], 1e-4f) << q << "," << i;
      EXPECT_NEAR(v[i].z, zs[i], 1e-4f) << q << "," << i;
      EXPECT_FLOAT_EQ(v[i].y, quads[q].height);
      EXPECT_EQ(v[i].color, quads[q].color);
      EXPECT_EQ(v[i].u, us[i]);
      EXPECT_EQ(v[i].v, vs[i]);
    }
  }
}

}  // namespace overlay_cache_test
