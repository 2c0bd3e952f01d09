// The floor object without a graphics device: building (again, and failing),
// cells and rooms, and the exploration marks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/d3d_texture.h"
#include "stratum/grid/grid_size.h"
#include "support/floor_art.h"
#include "support/log_lines.h"

namespace floor_object_test {

using namespace plovik::stratum;
using floor_art::floor_t;

const std::vector<std::string_view>& kFloor = floor_art::kTwoRooms;
using floor_art::seen_words;

TEST(StratumTest, BuildSetsTheSizeRoomsAndDoors) {
  floor_t floor;
  test_support::log_lines_t log;
  ASSERT_TRUE(floor.build(kFloor));
  EXPECT_EQ(grid_size().width, 9u);
  EXPECT_EQ(grid_size().height, 4u);
  EXPECT_EQ(grid_size().cells, 36u);
  const implement_t& impl = *floor.stratum.implementation();
  EXPECT_EQ(impl.room_count, 2u);
  EXPECT_EQ(impl.current_room, -1);
  EXPECT_TRUE(impl.exploration_changed);
  EXPECT_EQ(impl.draw_nodes, &floor.draw);
  EXPECT_EQ(impl.advancers, &floor.advancers);
  EXPECT_EQ(floor.stratum.room_rect(0), (grid_rect_t{1, 1, 3, 3}));
  EXPECT_EQ(floor.stratum.room_rect(1), (grid_rect_t{7, 1, 8, 3}));
  EXPECT_EQ(floor.stratum.room_rect(2), (grid_rect_t{0, 0, 0, 0}));
  EXPECT_EQ(floor.stratum.room_rect(-1), (grid_rect_t{0, 0, 0, 0}));
  EXPECT_EQ(floor.stratum.room_doors(0), std::vector<grid_no>{grid_no{12}});
  EXPECT_EQ(floor.stratum.room_doors(1), std::vector<grid_no>{grid_no{15}});
  EXPECT_TRUE(floor.stratum.room_doors(2).empty());
  // No device: the floor is built without its radar, and says so.
  EXPECT_EQ(floor.map().radar_texture, nullptr);
  EXPECT_EQ(floor.map().cell_size, kRadarCellPixels);
  EXPECT_EQ(log.count("stratum: the radar textures were not made"), 1u);
}

TEST(StratumTest, CellsAndRoomIndexes) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kFloor));
  const stratum_t& s = floor.stratum;
  for (grid_no n : {no_cell, grid_no{36}, grid_no{INT32_MIN}}) {
    const cell_t& out = s.cell(n);
    EXPECT_EQ(&out, &outside_cell());
    EXPECT_EQ(out.kind, kWallCell);
    EXPECT_EQ(out.room, -1);
    EXPECT_EQ(out.open, 0);
    EXPECT_EQ(s.room_of(n), -1);
  }
  EXPECT_EQ(s.cell(grid_no{0}).room, 0);  // a wall made by growing the vector
  EXPECT_EQ(s.room_of(grid_no{0}), -1);
  EXPECT_EQ(s.room_of(grid_no{13}), -1);  // a passage
  EXPECT_EQ(s.room_of(grid_no{20}), 0);
  EXPECT_EQ(s.room_of(grid_no{25}), 1);
  EXPECT_EQ(s.cell(grid_no{14}).open, 0);
  EXPECT_TRUE(is_passage(s.cell(grid_no{14})));
}

// Both read the cell's room number: free is a passage on the floor, the
// occupant the room index within the room count.
TEST(StratumTest, FreeCellsAndOccupants) {
  floor_t floor;
  EXPECT_FALSE(floor.stratum.is_free(3, 1)) << "no floor yet";
  EXPECT_EQ(floor.stratum.occupant_at(1, 1), -1);
  ASSERT_TRUE(floor.build(kFloor));
  // Room numbers outside the room count stand for no room.
  floor.map().cells[static_cast<size_t>(2 + 2 * 9)].room = 3;
  floor.map().cells[static_cast<size_t>(1 + 2 * 9)].room = -7;
  struct case_t {
    int32_t x, z;
    bool free;
    int32_t occupant;
  };
  const case_t cases[] = {
      {3, 1, true, -1},    // a passage
      {5, 1, true, -1},    // a closed passage: no wall, no room
      {1, 1, false, 0},    // room 1
      {7, 2, false, 1},    // room 2
      {2, 2, false, -1},   // a room number above the count
      {1, 2, true, -1},    // a negative room number
      {0, 0, false, -1},   // a wall
      {-1, 1, false, -1},  // outside: x below 0
      {9, 1, false, -1},   // x past the width
      {3, -1, false, -1},  // z below 0
      {3, 4, false, -1},   // z past the height
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(floor.stratum.is_free(c.x, c.z), c.free) << c.x << ", " << c.z;
    EXPECT_EQ(floor.stratum.occupant_at(c.x, c.z), c.occupant) << c.x << ", " << c.z;
  }
}

TEST(StratumTest, ANextFloorIsBuiltOnTheSameStratum) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kFloor));
  floor.stratum.enter_room(0);
  ASSERT_TRUE(floor.build({"######", "#1..2#", "######"}));
  EXPECT_EQ(grid_size().width, 6u);
  EXPECT_EQ(grid_size().height, 3u);
  const implement_t& impl = *floor.stratum.implementation();
  EXPECT_EQ(impl.width, 6u);
  EXPECT_EQ(impl.current_room, -1);
  EXPECT_EQ(impl.map->cells.size(), 18u);
  ASSERT_EQ(impl.routes.passages().size(), 1u);
  EXPECT_EQ(impl.routes.passages()[0].cells, (std::vector<grid_no>{grid_no{8}, grid_no{9}}));
  EXPECT_EQ(floor.stratum.route(grid_no{7}, grid_no{10}, {}),
            (std::vector<grid_no>{grid_no{7}, grid_no{8}, grid_no{9}, grid_no{10}}));
  for (int32_t seen : seen_words(floor.map())) EXPECT_EQ(seen, 0);
}

TEST(StratumTest, AFailedBuildLeavesNoFloor) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kFloor));
  test_support::log_lines_t log;
  EXPECT_FALSE(floor.stratum.build(floor.draw, floor.advancers,
                                   [](ROGUE::CRogueMap&) { throw std::runtime_error("rouge map error."); }));
  EXPECT_FALSE(floor.stratum.built());
  EXPECT_EQ(log.count("stratum: the floor was not built: rouge map error."), 1u);
  EXPECT_EQ(&floor.stratum.cell(grid_no{0}), &outside_cell());
  EXPECT_TRUE(floor.stratum.route(grid_no{10}, grid_no{16}, {}).empty());
  EXPECT_TRUE(floor.stratum.room_doors(0).empty());
  floor.stratum.enter_room(0);  // nothing to mark, nothing fails
  floor.stratum.mark_visited({1, 1}, 1);
  // A map whose cells do not match its size is refused too.
  EXPECT_FALSE(floor.stratum.build(floor.draw, floor.advancers, [](ROGUE::CRogueMap& map) {
    map.width = 3;
    map.height = 3;
    map.cells.resize(4);
  }));
  EXPECT_EQ(log.count("the floor map's cells do not match its size"), 1u);
  EXPECT_FALSE(floor.stratum.built());
  // Anything thrown counts.
  EXPECT_FALSE(floor.stratum.build(floor.draw, floor.advancers, [](ROGUE::CRogueMap&) { throw 7; }));
  EXPECT_EQ(log.count("stratum: the floor was not built"), 3u);
  ASSERT_TRUE(floor.build(kFloor));
  EXPECT_TRUE(D3DTextureList().empty());
}

TEST(StratumTest, AFloorWhosePassagesLoopWithoutEndIsRefusedNotWalkedForever) {
  // A wide open passage area between two rooms: more ways through it than the
  // walk may follow.
  std::vector<std::string> rows(12, "#" + std::string(10, '.') + "#");
  rows.front() = rows.back() = std::string(12, '#');
  rows[1][0] = '1';
  rows[10][11] = '2';
  rows.insert(rows.begin(), std::string(12, '#'));
  for (std::string& row : rows) row = "#" + row + "#";
  const std::vector<std::string_view> view(rows.begin(), rows.end());
  floor_t floor;
  test_support::log_lines_t log;
  EXPECT_FALSE(floor.build(view));
  EXPECT_FALSE(floor.stratum.built());
  EXPECT_EQ(log.count("stratum: the floor was not built: passage walk: gave up after 16777216 steps"), 1u);
}

class ExplorationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(floor_.build(kFloor));
    impl_ = floor_.stratum.implementation();
    impl_->exploration_changed = false;
  }
  int32_t seen(int x, int y) { return floor_.map().cells[static_cast<size_t>(x + y * 9)].seen; }

  floor_t floor_;
  implement_t* impl_ = nullptr;
};

TEST_F(ExplorationTest, MarkVisitedMarksTheCellAndTheSquareAroundIt) {
  floor_.stratum.mark_visited({1, 1}, 1);
  EXPECT_TRUE(impl_->exploration_changed);
  EXPECT_EQ(seen(1, 1), kSeenStood | kSeenInSight);
  for (const auto& [x, y] : {std::pair(0, 0), std::pair(2, 0), std::pair(0, 2), std::pair(2, 2)})
    EXPECT_EQ(seen(x, y), kSeenInSight) << x << "," << y;
  EXPECT_EQ(seen(3, 1), 0);
  EXPECT_EQ(seen(1, 3), 0);
  // The same again changes nothing.
  impl_->exploration_changed = false;
  floor_.stratum.mark_visited({1, 1}, 1);
  EXPECT_FALSE(impl_->exploration_changed);
  // A cell only in sight before is new when stood on.
  floor_.stratum.mark_visited({2, 2}, 0);
  EXPECT_TRUE(impl_->exploration_changed);
  // Outside the floor: nothing.
  const std::vector<int32_t> before = seen_words(floor_.map());
  impl_->exploration_changed = false;
  for (grid_point_t p : {grid_point_t{-1, 0}, grid_point_t{9, 0}, grid_point_t{0, 4}, grid_point_t{}})
    floor_.stratum.mark_visited(p, 3);
  EXPECT_EQ(seen_words(floor_.map()), before);
  EXPECT_FALSE(impl_->exploration_changed);
}

TEST_F(ExplorationTest, MarkVisitedCellsPassesOverNoCell) {
  const std::vector<int32_t> before = seen_words(floor_.map());
  const std::vector<grid_no> none{no_cell, no_cell};
  floor_.stratum.mark_visited_cells(none);
  EXPECT_EQ(seen_words(floor_.map()), before);
  EXPECT_FALSE(impl_->exploration_changed);
  const std::vector<grid_no> some{grid_no{12}, no_cell, grid_no{99}, grid_no{15}};
  floor_.stratum.mark_visited_cells(some);
  EXPECT_TRUE(impl_->exploration_changed);
  std::vector<int32_t> expected = before;
  expected[12] = expected[15] = kSeenStood | kSeenInSight;
  EXPECT_EQ(seen_words(floor_.map()), expected);
  // One cell is marked with the radius 0.
  const std::vector<grid_no> one{grid_no{20}};
  floor_.stratum.mark_visited_cells(one);
  EXPECT_EQ(seen(2, 2), kSeenStood | kSeenInSight);
  EXPECT_EQ(seen(2, 1), 0);
}

TEST_F(ExplorationTest, EnteringARoomMarksItOnce) {
  floor_.stratum.enter_room(0);
  EXPECT_EQ(impl_->current_room, 0);
  EXPECT_TRUE(impl_->exploration_changed);
  for (const auto& [x, y] : {std::pair(1, 1), std::pair(2, 1), std::pair(1, 2), std::pair(2, 2)})
    EXPECT_EQ(seen(x, y), kSeenInSight);
  EXPECT_EQ(seen(3, 1), 0);  // the room's bounding box only
  // The same room again: nothing is marked (the bits cleared here stay clear).
  for (cell_t& cell : floor_.map().cells) cell.seen = 0;
  impl_->exploration_changed = false;
  floor_.stratum.enter_room(0);
  EXPECT_EQ(seen(1, 1), 0);
  EXPECT_FALSE(impl_->exploration_changed);
  // Leaving the rooms marks nothing either.
  floor_.stratum.enter_room(-1);
  EXPECT_EQ(impl_->current_room, -1);
  for (int32_t word : seen_words(floor_.map())) EXPECT_EQ(word, 0);
  // Back in: marked again; a room already in sight is nothing new.
  floor_.stratum.enter_room(0);
  EXPECT_EQ(seen(2, 2), kSeenInSight);
  EXPECT_TRUE(impl_->exploration_changed);
  floor_.stratum.enter_room(-1);
  impl_->exploration_changed = false;
  floor_.stratum.enter_room(0);
  EXPECT_FALSE(impl_->exploration_changed);
  // A room the map does not have: it becomes the current one, nothing is marked.
  const std::vector<int32_t> before = seen_words(floor_.map());
  floor_.stratum.enter_room(5);
  EXPECT_EQ(impl_->current_room, 5);
  EXPECT_EQ(seen_words(floor_.map()), before);
}

}  // namespace floor_object_test
