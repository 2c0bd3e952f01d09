// The game folder's sample dungeon as the content compiler wrote it: its key
// enters a generated floor whose room row and field row exist, and the next
// floor is the boss hall, a rectangle, entered at once as the boss floor.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/data_fixture.h"
#include "battle/floor/floor_table.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "stratum/source/field_table.h"

namespace sample_floors_test {
namespace {

namespace floor = plovik::battle::floor;
namespace data = plovik::data;

constexpr int32_t kCave = 0x25000001;

class SampleFloorsTest : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    data::reset_variables();
    for (const char* name : {"btFloor", "btField", "btRoom"}) {
      std::ifstream in(std::string(OSTRAWEN_GAME_FOLDER "/data/") + name + ".dat", std::ios::binary);
      ASSERT_TRUE(in) << "no " << name << ".dat in the game folder";
      file(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    mount();
  }
  void TearDown() override {
    data::reset_variables();
    DataTest::TearDown();
  }
};

TEST_F(SampleFloorsTest, TheCaveIsAGeneratedFloorThenABossHall) {
  ASSERT_EQ(floor::init_floor(kCave, 0, 0, false), kCave);
  const data::floor_record_t first = floor::exact_floor_record(data::get_ivalue(data::kFloorSerial));
  ASSERT_TRUE(first);
  EXPECT_EQ(first.floor_type(), floor::kNormal);
  EXPECT_TRUE(data::find_record<data::room_record_t>(data::table_id::room, first.first_size()))
      << "room " << first.first_size();
  const uint8_t* row = floor::floor_field_row(first);
  ASSERT_NE(row, nullptr) << floor::floor_field_path(first);
  EXPECT_NE(data::field_record_t(row).id(), plovik::stratum::kUnmatchedFieldId);
  EXPECT_EQ(data::field_record_t(row).name(), "CAVE\\CAVE");

  ASSERT_TRUE(floor::next_floor(false, false, false));
  const data::floor_record_t hall = floor::exact_floor_record(data::get_ivalue(data::kFloorSerial));
  ASSERT_TRUE(hall);
  EXPECT_EQ(hall.second_key(), kCave);
  EXPECT_EQ(data::get_ivalue(data::kFloorWord) >> 16 & 0xFF, floor::kBoss);
  EXPECT_EQ(hall.first_size(), 9);
  EXPECT_EQ(hall.second_size(), 9);
  EXPECT_EQ(hall.folder(), first.folder());
  EXPECT_EQ(floor::find_boss_floor_serial(kCave), hall.serial());
  EXPECT_EQ(floor::find_entry_floor_serial(hall.serial()), first.serial());
  // The default row is there for folders without one.
  EXPECT_EQ(data::field_record_t(plovik::stratum::default_field_record().data()).name(), "");
  EXPECT_NE(data::field_record_t(plovik::stratum::default_field_record().data()).id(), 0);
}

}  // namespace
}  // namespace sample_floors_test
