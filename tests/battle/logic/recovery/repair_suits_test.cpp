// The decisions' test of a recovery row: the fill of the row's gauge, the
// cap of 90 %, passive 45, and the chance drawn from the extra stream.
#include "battle/logic/recovery/repair_suits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "support/battle_fixture.h"

namespace repair_suits_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;

constexpr int32_t kHeal = 0x11000070;
constexpr int32_t kTwist = 0x24000101;  // passive 45
enum : int32_t { kFit = 0, kUnfit = 2 };

class RepairSuitsTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({passive_row(kTwist, 45, 0, -1.0f)}, {},
               {skill_row_t(kHeal).effect(3).param(0, 21).flag(81, 0x10)});
    ASSERT_TRUE(build_floor({"#####", "#111#", "#####"}));
    healer_ = put_unit(unit_recipe_t{}.at({1, 1}));
    healer_->ai_log = logic::ai_t::create(healer_->seeds, 0);
    // Tests that register the rules fill the program's table: start empty.
    saved_ = logic::evaluation_table();
    logic::evaluation_table() = {};
  }
  void TearDown() override {
    logic::evaluation_table() = saved_;
    BattleTest::TearDown();
  }
  logic::evaluation_table_t saved_;
  // The extra stream set to a state; its next real draw is returned.
  double stream_from(uint64_t state) {
    healer_->ai_log->extra_stream = std::make_unique<plovik::Xorshift::xorshift_t<64>>();
    healer_->ai_log->extra_stream->set_state(state);
    plovik::Xorshift::xorshift_t<64> copy = *healer_->ai_log->extra_stream;
    return copy.next_real();
  }
  uint64_t stream_state() const { return healer_->ai_log->extra_stream->state(); }
  int32_t judge(double hp, const std::vector<int32_t>& passives = {}) {
    unit_recipe_t recipe = unit_recipe_t{}.at({2, 1}).hp(hp);
    for (int32_t id : passives) recipe.passive(id);
    auto candidate = put_unit(recipe);
    const int32_t verdict =
        logic::repair_suits(*healer_, *candidate, data::find_skill_record(kHeal), /*previous=*/3);
    mode_->units.erase(candidate->id());
    return verdict;
  }

  std::shared_ptr<test_unit_t> healer_;
};

TEST_F(RepairSuitsTest, NinetyPercentIsAChanceZeroPercentIsSure) {
  // At 90 % the chance is (1 - 0.9)^1.5 with the default bounds 0 and 1.
  const double chance = std::pow(0.1, 1.5);
  const struct {
    uint64_t state;
    int32_t verdict;
  } draws[] = {{4, kFit}, {1, kUnfit}};
  for (const auto& d : draws) {
    const double drawn = stream_from(d.state);
    ASSERT_EQ(drawn < chance, d.verdict == kFit) << "the fixture's premise for state " << d.state;
    EXPECT_EQ(judge(90.0), d.verdict) << "state " << d.state;
    EXPECT_NE(stream_state(), d.state) << "one draw taken";
  }
  stream_from(4);
  EXPECT_EQ(judge(0.0), kFit);
  EXPECT_EQ(stream_state(), 4u) << "a sure chance draws nothing";
  EXPECT_EQ(judge(91.0), kUnfit) << "above 90 %";
  EXPECT_EQ(stream_state(), 4u);
}

TEST_F(RepairSuitsTest, HurtingHealIsNeverChosenAndTheStreamIsMadeOnce) {
  stream_from(4);
  EXPECT_EQ(judge(0.0, {kTwist}), kUnfit) << "passive 45 turns the heal into harm";
  healer_->ai_log->extra_stream.reset();
  judge(50.0);
  ASSERT_TRUE(healer_->ai_log->extra_stream) << "made from the seeds on first use";
  plovik::Xorshift::xorshift_t<64> expected = healer_->seeds;
  expected.discard(4);  // three steps ahead of the seeds, then the draw
  EXPECT_EQ(stream_state(), expected.state());
}

TEST_F(RepairSuitsTest, RegisteredForCodeThree) {
  const data::skill_record_t row = data::find_skill_record(kHeal);
  EXPECT_EQ(logic::row_evaluator(row), nullptr);
  logic::register_repair_suits();
  const logic::evaluator_t* evaluator = logic::row_evaluator(row);
  ASSERT_NE(evaluator, nullptr);
  auto candidate = put_unit(unit_recipe_t{}.at({2, 1}).hp(0.0));
  EXPECT_EQ((*evaluator)(*healer_, *candidate, row, 3), kFit);
}

}  // namespace
}  // namespace repair_suits_test
