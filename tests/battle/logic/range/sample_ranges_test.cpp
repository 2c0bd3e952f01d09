// The sample game's "btRange" as the content compiler makes it: every reach
// and area range the sample skills name is in the table, and the entries
// show each shape of the document.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "data/tables.h"
#include "range_document_fixture.h"

namespace range_test {

using namespace plovik::battle::logic;

class SampleRangesTest : public RangeTableTest {
 protected:
  void SetUp() override {
    RangeTableTest::SetUp();
    files_from(OSTRAWEN_GAME_FOLDER "/data");
    mount();
    free_range_table();
  }
};

TEST_F(SampleRangesTest, EverySampleSkillRangeIsInTheTable) {
  ASSERT_FALSE(load_range_table().empty());
  EXPECT_EQ(count_lines("btRange"), 0u);
  const int32_t skills[] = {0x10000001, 0x10000002, 0x10000003, 0x10000004, 0x10000005,
                            0x10000006, 0x10000009, 0x1000000A, 0x1000000B, 0x12000001};
  for (int32_t id : skills) {
    const plovik::data::skill_record_t row = plovik::data::find_skill_record(id);
    ASSERT_TRUE(row) << std::hex << id;
    const int32_t reach = row.value12(), area = row.range_id();
    EXPECT_NE(reach, 0) << std::hex << id << " has a reach range";
    EXPECT_TRUE(find(reach, 1)) << std::hex << id << " reach " << reach;
    if (area != 0 && area != kRangeWholeFloor) {
      EXPECT_TRUE(find(area, 1)) << std::hex << id << " area " << area;
    }
  }
}

TEST_F(SampleRangesTest, SampleEntriesKeepTheirShapes) {
  // 斬りつけ: one cell ahead in every facing.
  const rangeinf_t* cut = find(0x22000001, 1);
  ASSERT_TRUE(cut);
  EXPECT_EQ(range_cells(*cut, 0, 0), points({0, -1}));
  EXPECT_EQ(range_cells(*cut, 0, 6), points({-1, 0}));
  EXPECT_EQ(range_cells(*find(0x22000001, 2), 0, 4), points({0, 2, 1, 2}));
  // たいあたり: a projectile.
  EXPECT_EQ(find(0x22000003, 1)->flags, kRangeFirstUnit | kRangeWalkable);
  // 石つぶて: a projectile four cells out along the facing, cut at the first gap.
  const rangeinf_t* stone = find(0x22000032, 1);
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->flags, kRangeFirstUnit | kRangeWalkable | kRangeContinuous);
  EXPECT_EQ(range_cells(*stone, 0, 2), points({1, 0, 2, 0, 3, 0, 4, 0}));
  // The mirrored sweep and the neighbours without the user's cell.
  EXPECT_EQ(range_cells(*find(0x22000006, 1), 0, 7), points({-1, -1, 0, -1, -1, 0}));
  EXPECT_EQ(range_cells(*find(0x22000007, 1), 0, 0).size(), 8u);
  EXPECT_EQ(find(0x22000009, 1)->offsets, find(0x22000008, 1)->offsets);
  // The valets' call and the passives' ladder.
  plovik::data::active_valets().for_write() = {};
  EXPECT_EQ(find(0x22000010, 1)->id, 0x22000012);
  std::array<uint8_t, plovik::data::passive_layout::size> row{};
  const int32_t one = 1;
  std::memcpy(row.data() + 16, &one, sizeof one);
  const plovik::data::passive_record_t passive(row.data());
  EXPECT_EQ(find_range({0x22000020, {{passive, 1}}, 0}, 1)->id, 0x22000021);
  EXPECT_EQ(find_range({0x22000020, {{passive, 5}}, 0}, 1)->id, 0x22000022);
}

}  // namespace range_test
