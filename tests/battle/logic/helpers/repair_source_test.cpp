// The recovery kind's amount source: the gauge maxima of stat index 25 by
// gauge code and target, and every other index handed to the stat table.
#include "battle/logic/helpers/repair_source.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/battle_fixture.h"

namespace repair_source_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;

// A participant with the two members the source reads and a stat table that
// names its arguments.
struct participant_t {
  std::shared_ptr<unit::unit_t> unit;
  double hp = 0.0;
  static double stat(const participant_t& a, const participant_t& b, int32_t index) {
    return a.hp * 1000 + b.hp + index * 0.5;
  }
};

class RepairSourceTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({});
    ASSERT_TRUE(build_floor({"#####", "#111#", "#####"}));
  }
};

TEST_F(RepairSourceTest, GaugeMaximaAndOtherStats) {
  const participant_t player{put_unit(unit_recipe_t{}.sides(0x01, 0).at({1, 1})), 80.0};
  const participant_t foe{put_unit(unit_recipe_t{}.at({2, 1})), 40.0};
  ASSERT_EQ(mode_->player(), player.unit);
  struct case_t {
    const char* what;
    const participant_t* target;
    int32_t index, code;
    double expected;
  };
  const case_t cases[] = {
      {"HP gauge of any target: its maximum HP", &foe, 25, 21, 40.0},
      {"TP gauge of the player: configuration 3, default 1", &player, 25, 23, 1.0},
      {"TP gauge of another unit: the fallback", &foe, 25, 23, -7.0},
      {"MP gauge of another unit: the fallback", &foe, 25, 22, -7.0},
      {"an unknown gauge: the fallback", &player, 25, 30, -7.0},
      {"another index: the stat of user and target", &foe, 9, 21, 80.0 * 1000 + 40.0 + 4.5},
  };
  for (const case_t& c : cases)
    EXPECT_DOUBLE_EQ(logic::repair_amount_source(player, *c.target, c.index, c.code, -7.0), c.expected)
        << c.what;
  const participant_t nobody{nullptr, 5.0};
  EXPECT_DOUBLE_EQ(logic::repair_amount_source(player, nobody, 25, 21, -7.0), -7.0);
}

}  // namespace
}  // namespace repair_source_test
