// The kind of each effect code and the rows the resolution builds itself.
#include "battle/logic/kinds/kind_factory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "battle/logic/conditions/condition_kinds.h"
#include "support/battle_fixture.h"

namespace kind_factory_test {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;

class KindFactoryTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({});
    ASSERT_TRUE(build_floor({"#####", "#111#", "#####"}));
    user_ = std::make_unique<logic::participant_t>(put_unit(unit_recipe_t().at({1, 1}).sides(1, 0)));
  }
  logic::kind_ptr make(int32_t code) {
    return logic::make_logic_action(nullptr, user_.get(), &use_, skill(skill_row_t(0x11000050).effect(code)),
                                    {});
  }
  std::unique_ptr<logic::participant_t> user_;
  logic::use_t use_;
};

TEST_F(KindFactoryTest, CodesWithoutKindYieldNothingBesideTheTakingPartKinds) {
  for (int32_t code : {0, 1, 10, 12, 33, 39, 40, 43, 46, 48, 50, 57, 60, 64, 70, -5})
    EXPECT_EQ(make(code), nullptr) << "code " << code;
  const logic::kind_ptr mutant = make(24);
  const logic::kind_ptr usage = make(65);
  ASSERT_NE(mutant, nullptr);
  ASSERT_NE(usage, nullptr);
  EXPECT_NE(dynamic_cast<logic::mutant_t*>(mutant.get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::usage_rate_t*>(usage.get()), nullptr);
  // They take part without a hit test or a global step, and change nothing.
  EXPECT_EQ(dynamic_cast<logic::has_is_hit_t*>(mutant.get()), nullptr);
  EXPECT_EQ(dynamic_cast<logic::has_global_before_compute_t*>(usage.get()), nullptr);
  EXPECT_EQ(mutant->system, mode_.get());
  EXPECT_EQ(mutant->user, user_.get());
  EXPECT_EQ(mutant->use, &use_);
}

TEST_F(KindFactoryTest, ConditionCodesAndTheResolutionsOwnConditionRows) {
  const auto is = [](const logic::kind_ptr& kind, auto* type) {
    return kind && dynamic_cast<std::remove_pointer_t<decltype(type)>*>(kind.get()) != nullptr;
  };
  EXPECT_TRUE(is(make(4), static_cast<logic::condition_t*>(nullptr)));
  EXPECT_TRUE(is(make(5), static_cast<logic::refresh_t*>(nullptr)));
  EXPECT_TRUE(is(make(6), static_cast<logic::balloon_t*>(nullptr)));
  EXPECT_TRUE(is(make(28), static_cast<logic::inflict_t*>(nullptr)));
  EXPECT_TRUE(is(make(47), static_cast<logic::greed_t*>(nullptr)));
  EXPECT_TRUE(is(make(61), static_cast<logic::copy_conditions_t*>(nullptr)));
  EXPECT_NE(dynamic_cast<logic::has_is_hit_t*>(make(4).get()), nullptr);
  // The resolution's rows: inflict before the targets, the follow-ups after them.
  const auto added = [&](plovik::data::skill_record_t row) {
    return logic::make_added_condition_kind(nullptr, user_.get(), &use_, row, {});
  };
  EXPECT_TRUE(is(added(logic::inflict_row()), static_cast<logic::inflict_t*>(nullptr)));
  EXPECT_TRUE(is(added(logic::bad_condition_row()), static_cast<logic::bad_condition_t*>(nullptr)));
  EXPECT_TRUE(is(added(logic::hug_row()), static_cast<logic::hug_condition_t*>(nullptr)));
  EXPECT_EQ(added(skill(skill_row_t(0x11000051).effect(4))), nullptr);
  EXPECT_NE(dynamic_cast<logic::has_global_before_compute_t*>(added(logic::inflict_row()).get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::has_global_after_compute_t*>(added(logic::hug_row()).get()), nullptr);
}

TEST(ResolverRows, OneRowPerKindBuiltOnceWithUnsetParameters) {
  const struct {
    data::skill_record_t (*row)();
    int32_t type;
  } cases[] = {{&logic::inflict_row, 28}, {&logic::bad_condition_row, 60}, {&logic::hug_row, 64}};
  for (const auto& c : cases) {
    const data::skill_record_t row = c.row();
    EXPECT_EQ(row, c.row()) << "the same row every time";
    EXPECT_EQ(row.type(), c.type);
    EXPECT_EQ(row.id(), 0);
    EXPECT_EQ(row.flags(80 - 76), 0x20);
    EXPECT_EQ(row.int_param(0), 0);
    for (int n = 1; n < 5; ++n) EXPECT_EQ(row.int_param(n), INT32_MIN) << c.type << " int " << n;
    for (int n = 0; n < 4; ++n)
      EXPECT_EQ(std::bit_cast<uint32_t>(row.real_param(n)), 0x7FC00000u) << c.type << " real " << n;
    EXPECT_EQ(row.flags(81 - 76), 0);
  }
}

}  // namespace kind_factory_test
