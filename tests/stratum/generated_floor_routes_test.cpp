// Passages and routes on generated floors: every passage is a chain of
// passage cells from a door, every two rooms are joined by a route, and a
// rectangular floor has one room and no passages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "core/containers.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/map_fill.h"

namespace generated_floor_routes_test {

using namespace plovik::stratum;

// One generated floor of the first test: the parameters and the seed that go to rogue_fill
// together, so a failing case can be built again from its row.
struct floor_case_t {
  ROGUE::RogueParam param;
  std::array<uint32_t, 4> seed;
};

const floor_case_t kFloors[] = {
    {{5, 5, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6}, {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978}},
    {{8, 7, 1, 1, 3, 2, 8, 14, 9, 9, 14, 12, 5, 4}, {0xDEADBEEF, 0xCAFEF00D, 0x8BADF00D, 0x0D15EA5E}},
    {{6, 6, 2, 2, 3, 3, 2, 4, 7, 7, 12, 12, 5, 5}, {7, 11, 13, 17}},
};

// Sums the column and row distances, so only a step along one axis by one cell passes: a diagonal
// step gives 2 and a repeated cell gives 0.
bool neighbours(grid_no a, grid_no b) {
  const grid_point_t p = cell_point(a), q = cell_point(b);
  return std::abs(p.x - q.x) + std::abs(p.y - q.y) == 1;
}

TEST(GeneratedFloorRoutesTest, PassagesAreChainsAndEveryTwoRoomsAreJoined) {
  for (const floor_case_t& c : kFloors) {
    // Both containers are declared before the floor, so they are destroyed after it.
    plovik::draw::container_t draw;
    plovik::advancer::container_t advancers;
    stratum_t stratum;
    ASSERT_TRUE(stratum.build(draw, advancers, rogue_fill(c.param, c.seed)));
    const implement_t& impl = *stratum.implementation();
    // With fewer than two rooms the pair loop below would check nothing and still pass.
    ASSERT_GT(impl.room_count, 1u);
    for (const passage_t& p : impl.routes.passages()) {
      // Stops the test here because front() and back() on an empty vector are undefined.
      ASSERT_FALSE(p.cells.empty());
      EXPECT_EQ(p.cells.front(), p.from_cell);
      EXPECT_EQ(p.cells.back(), p.to_cell);
      for (size_t i = 0; i < p.cells.size(); ++i) {
        EXPECT_TRUE(is_passage(stratum.cell(p.cells[i]))) << p.cells[i];
        if (i > 0) {
          EXPECT_TRUE(neighbours(p.cells[i - 1], p.cells[i])) << p.cells[i - 1] << " " << p.cells[i];
        }
      }
      // The first cell is a door of the first room.
      const std::vector<grid_no>& doors = stratum.room_doors(p.from_room);
      // The binary search relies on room_doors being in ascending order; in an unsorted list it
      // could miss a door that is there.
      EXPECT_TRUE(std::binary_search(doors.begin(), doors.end(), p.from_cell)) << p.from_cell;
    }
    // From the middle of each room to the middle of every other.
    for (uint32_t a = 0; a < impl.room_count; ++a)
      for (uint32_t b = 0; b < impl.room_count; ++b) {
        // Both orders of a pair are tried, so three rooms give six routes.
        if (a == b) continue;
        const grid_no from = cell_index_of(center_of(stratum.room_rect(static_cast<int32_t>(a))));
        const grid_no to = cell_index_of(center_of(stratum.room_rect(static_cast<int32_t>(b))));
        // The middle of the rectangle must lie in the room itself, or the route would not start
        // where the test says.
        ASSERT_EQ(stratum.room_of(from), static_cast<int32_t>(a));
        const std::vector<grid_no> route = stratum.route(from, to, {});
        // Start, end and at least one cell between them; this also guards front() and back()
        // below.
        ASSERT_GE(route.size(), 3u) << "room " << a << " to room " << b;
        EXPECT_EQ(route.front(), from);
        EXPECT_EQ(route.back(), to);
      }
  }
}

TEST(GeneratedFloorRoutesTest, ARectangularFloorIsOneRoomWithoutPassages) {
  plovik::draw::container_t draw;
  plovik::advancer::container_t advancers;
  stratum_t stratum;
  ASSERT_TRUE(stratum.build(draw, advancers, rectangle_fill(6, 4)));
  EXPECT_EQ(grid_size().width, 10u);
  EXPECT_EQ(grid_size().height, 9u);
  // The far edges are exclusive: 8 - 2 = 6 columns and 6 - 2 = 4 rows, as asked for.
  EXPECT_EQ(stratum.room_rect(0), (grid_rect_t{2, 2, 8, 6}));
  EXPECT_TRUE(stratum.implementation()->routes.passages().empty());
  // Counted row by row at width 10, 22 is (2, 2) and 57 is (7, 5), opposite corners of the room.
  // The route holds just these two, so it lists turning points and not every cell crossed.
  EXPECT_EQ(stratum.route(grid_no{22}, grid_no{57}, {}), (std::vector<grid_no>{grid_no{22}, grid_no{57}}));
}

}  // namespace generated_floor_routes_test
