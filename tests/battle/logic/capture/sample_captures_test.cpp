// The sample game's capture as the content compiler makes it: the cave's
// コボルト is taken at the first attempt and becomes a valet of its own kind,
// and the cave's charm and warp scroll carry the capture and warp rules.
#include <gtest/gtest.h>

#include "battle/logic/capture/capture_kinds.h"
#include "data/game_state.h"
#include "data/tables.h"
#include "data/valet.h"
#include "support/data_fixture.h"

namespace sample_captures_test {

namespace data = plovik::data;
namespace logic = plovik::battle::logic;

constexpr int32_t kKobold = 0x201;
constexpr int32_t kCharm = 0x02000006;
constexpr int32_t kWarpScroll = 0x02000007;
enum : int32_t { kWarpCode = 7, kCaptureCode = 11 };

class SampleCapturesTest : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    data::reset_variables();
    files_from(OSTRAWEN_GAME_FOLDER "/data");
    mount();
    data::reset_all_tables();
  }
  void TearDown() override {
    data::reset_variables();
    DataTest::TearDown();
  }
};

TEST_F(SampleCapturesTest, TheCavesKoboldIsCapturedAtOnceAsAValetOfItsKind) {
  const data::capture_record_t record = logic::find_capture_record(data::find_unit_record(kKobold));
  ASSERT_TRUE(record);
  EXPECT_EQ(count_lines("btCapture"), 0u) << "the compiled table reads without a fault";
  EXPECT_EQ(record.valet(), kKobold);
  EXPECT_EQ(record.sure_at(), 1) << "the first attempt in a pinch succeeds";
  const data::valet_added_t added = data::capture_valet(record.valet());
  ASSERT_NE(added.valet, nullptr) << "the valet has a unit record";
  EXPECT_TRUE(added.added);
  EXPECT_EQ(added.valet->level, data::find_unit_record(kKobold).valet_min_level());
  EXPECT_GE(added.valet->level, 1);
}

TEST_F(SampleCapturesTest, TheCharmAndTheScrollCarryTheirRules) {
  struct case_t {
    int32_t item;
    int32_t code;
  };
  for (const case_t c : {case_t{kCharm, kCaptureCode}, case_t{kWarpScroll, kWarpCode}}) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(data::find_unit_record(c.item)) << "an item of btUnit";
    const auto rows = data::skill_rows(c.item);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type(), c.code);
  }
}

}  // namespace sample_captures_test
