// The game folder's room table, as the content compiler wrote it: every row
// makes a floor that keeps the layout rules, and its rectangle fits.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../data/data_fixture.h"
#include "data/tables.h"
#include "rogue_checks.h"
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
  ASSERT_GE(rows.size(), 2u);
  for (const plovik::data::room_record_t row : rows) {
    const std::string what = "room " + std::to_string(row.id());
    for (uint32_t s = 1; s <= 5; ++s) {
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
    EXPECT_EQ(rectangle.cells.size(), static_cast<size_t>((w + 4) * (h + 5))) << what;
  }
}

}  // namespace
}  // namespace stratum_test
