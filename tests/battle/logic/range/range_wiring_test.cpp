// What the rules install for the range table and the geometry: the rules
// table's grid distance counts corner cells, and the game data's reset drops
// the cached range table so the next lookup reads the file again.
#include <gtest/gtest.h>

#include "battle/rules_link.h"
#include "range_document_fixture.h"

void register_battle_logic();

namespace range_test {

using namespace plovik::battle::logic;

class RangeWiringTest : public RangeTableTest {
 protected:
  void SetUp() override {
    RangeTableTest::SetUp();
    saved_rules_ = plovik::battle::rules_table();
    saved_hooks_ = plovik::data::game_state_hooks();
    register_battle_logic();
  }
  void TearDown() override {
    plovik::battle::rules_table() = saved_rules_;
    plovik::data::game_state_hooks() = saved_hooks_;
    RangeTableTest::TearDown();
  }
  plovik::battle::rules_table_t saved_rules_;
  plovik::data::game_state_hooks_t saved_hooks_;
};

TEST_F(RangeWiringTest, GridDistanceAndTheResetHook) {
  const auto& distance = plovik::battle::rules_table().grid_distance;
  ASSERT_TRUE(distance);
  EXPECT_EQ(distance({5, 12, 6, 13}, {0, 0, 10, 10}), 4) << "to the nearest corner cell, not the edge";

  serve(range_document_t().pattern(1, 1, 0, {{0, -1}}));
  ASSERT_TRUE(find(1, 1));
  file("btRange", range_document_t().pattern(2, 1, 0, {{0, 1}}).bytes());
  mount();
  ASSERT_TRUE(plovik::data::game_state_hooks().free_cached_tables);
  plovik::data::game_state_hooks().free_cached_tables();
  EXPECT_FALSE(find(1, 1));
  EXPECT_TRUE(find(2, 1));
}

}  // namespace range_test
