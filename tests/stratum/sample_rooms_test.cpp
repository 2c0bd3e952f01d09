// The game folder's room table, as the content compiler wrote it: every row
// makes a floor that keeps the layout rules, and its rectangle fits.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/data_fixture.h"
#include "data/tables.h"
#include "rogue_checks.h"
#include "stratum/grid/grid_size.h"
#include "stratum/source/make_map.h"
#include "stratum/source/map_fill.h"
#include "stratum/source/room_table.h"

namespace stratum_test {
namespace {

class SampleRoomsTest : public data_test::DataTest {};

TEST_F(SampleRoomsTest, EveryRowOfTheSampleTableMakesASaneFloor) {
  std::ifstream in(OSTRAWEN_GAME_FOLDER "/data/btRoom.dat", std::ios::binary);
  ASSERT_TRUE(in) << "no btRoom.dat in the game folder";
  file("btRoom", std::string(std::istreambuf_iterator<char>(in), {}));
  mount();
  const auto rows = plovik::data::records<plovik::data::room_record_t>(plovik::data::table_id::room);
  // With no rows the loop below would pass without checking a single floor, so the count is
  // asserted first.
  ASSERT_GE(rows.size(), 2u);
  for (const plovik::data::room_record_t row : rows) {
    const std::string what = "room " + std::to_string(row.id());
    for (uint32_t s = 1; s <= 5; ++s) {
      // Each of the five seeds changes the first and third words, and the product wraps modulo
      // 2^32 from s = 3 on. The fixed second and fourth words keep the state from ever being all
      // zero, which a xorshift engine could not leave.
      plovik::stratum::engine128_t engine{s, 0x9E3779B9u, 0x7F4A7C15u * s, 0x94D049BBu};
      ROGUE::CRogueMap map;
      plovik::stratum::rogue_fill(row.id(), engine)(map);
      expect_sane_map(map, what + " seed " + std::to_string(s));
    }
    plovik::stratum::engine128_t engine{1, 2, 3, 4};
    const auto [w, h] = plovik::stratum::rectangle_size(1, row.id(), engine);
    EXPECT_EQ(w, row.rect_width()) << what;
    ROGUE::CRogueMap rectangle;
    plovik::stratum::rectangle_fill(w, h)(rectangle);
    // The grid is four columns wider and five rows taller than the rectangle inside it: 13 by 9
    // gives 17 by 14, or 238 cells.
    EXPECT_EQ(rectangle.cells.size(), static_cast<size_t>((w + 4) * (h + 5))) << what;
  }
}

// The floor loading's two builders on one stratum: the same engine state and
// room id give the same floor, and a rectangle then replaces it.
TEST_F(SampleRoomsTest, FloorsAreBuiltFromTheTableOnOneStratum) {
  std::ifstream in(OSTRAWEN_GAME_FOLDER "/data/btRoom.dat", std::ios::binary);
  ASSERT_TRUE(in) << "no btRoom.dat in the game folder";
  file("btRoom", std::string(std::istreambuf_iterator<char>(in), {}));
  mount();
  plovik::draw::container_t draw;
  plovik::advancer::container_t advancers;
  plovik::stratum::stratum_t floor;
  const auto build_generated = [&](std::vector<plovik::stratum::cell_t>& cells) {
    // The engine is made anew on each call, so both builds start from the same state and must give
    // equal cells.
    plovik::stratum::engine128_t engine{7, 11, 13, 17};
    // The -1 values show that the call really writes the size, since a generated floor reports 0
    // by 0.
    std::pair<int32_t, int32_t> size{-1, -1};
    ASSERT_TRUE(plovik::stratum::make_rogue_map(floor, engine, draw, advancers, 0, 2, &size));
    EXPECT_EQ(size, (std::pair<int32_t, int32_t>{0, 0}));
    // The cells are copied out because the next build on the same stratum replaces its map.
    cells = floor.implementation()->map->cells;
    expect_sane_map(*floor.implementation()->map, "room 2");
  };
  std::vector<plovik::stratum::cell_t> first, second;
  build_generated(first);
  build_generated(second);
  EXPECT_EQ(first, second);
  EXPECT_GT(floor.implementation()->room_count, 1u);

  // A boss floor: the row's own rectangle.
  plovik::stratum::engine128_t engine{1, 2, 3, 4};
  // The pair starts as 0 by 0, so the 13 by 9 expected below can only come from the call.
  std::pair<int32_t, int32_t> size;
  ASSERT_TRUE(plovik::stratum::make_rogue_map(floor, engine, draw, advancers, 1, 1001, &size));
  EXPECT_EQ(size, (std::pair<int32_t, int32_t>{13, 9}));
  EXPECT_EQ(plovik::stratum::grid_size().width, 17u);
  EXPECT_EQ(plovik::stratum::grid_size().height, 14u);
  EXPECT_EQ(floor.implementation()->room_count, 1u);

  ASSERT_TRUE(plovik::stratum::make_rectangle_map(floor, draw, advancers, 1, 1));
  // One by one inside the margins is 5 by 6, hence 30 cells.
  EXPECT_EQ(plovik::stratum::grid_size().cells, 30u);
  // Cells are numbered row by row, so in a grid 5 wide 2 + 2 * 5 = 12 is column 2 of row 2.
  EXPECT_EQ(floor.cell(plovik::stratum::grid_no{2 + 2 * 5}).kind, 3);
  // A width of zero is refused, and the refusal also drops the floor built just before: the
  // stratum then counts as not built.
  EXPECT_FALSE(plovik::stratum::make_rectangle_map(floor, draw, advancers, 0, 5));
  EXPECT_FALSE(floor.built());
}

}  // namespace
}  // namespace stratum_test
