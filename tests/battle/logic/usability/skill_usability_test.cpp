// Skill usability: the seal bits against the row bits, the incapacity codes,
// the fitness tests, the row's own conditions and the MP and DP costs.
#include "battle/logic/usability/skill_usability.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/unit/hug.h"
#include "battle/unit/player_points.h"
#include "data/game_state.h"
#include "support/battle_fixture.h"

namespace skill_usability_test {

using namespace battle_fixture;
namespace unit = plovik::battle::unit;

// Passive ids: one kind-25 row per seal word, and the kinds 40 and 54.
constexpr int32_t kSealBase = 0x26000100;
constexpr int32_t kKind40 = 0x26000200;
constexpr int32_t kKind54 = 0x26000201;
// The two conditions differ in the 0x01 given to the harmful one's row in SetUp. That difference
// decides whether an effect 4 row falls under seal 0x80.
constexpr int32_t kHarmfulCondition = 0x24000100;
constexpr int32_t kHarmlessCondition = 0x24000101;
// Seal words of the table, by index.
constexpr uint32_t kSeals[] = {0x2, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100};
// Index 0 gives 0x26000100 and index 6 gives 0x26000106, in the order of the seal words, so the
// table must stay in step with the rows SetUp makes.
constexpr int32_t seal_id(int32_t index) { return kSealBase + index; }

// Gives each seal word its own passive row, so a test can compose any seal state by handing a unit
// several passives.
class SkillUsabilityTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    std::vector<record_t> passives;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kSeals)); ++i)
      passives.push_back(passive_row(seal_id(i), 25, static_cast<int32_t>(kSeals[i])));
    passives.push_back(passive_row(kKind40, 40));
    passives.push_back(passive_row(kKind54, 54));
    // Flag 0x02 on the object race is what makes its units report incapacity code 1.
    set_tables(passives, {condition_row(kHarmfulCondition, 0, 0x01), condition_row(kHarmlessCondition)}, {},
               {race_row(kObjectRace, 1).set(plovik::data::unit_layout::flags, 0x02, 2)});
    ASSERT_TRUE(build_floor({"#####", "#111#", "#111#", "#####"}));
  }
  // Every unit made here goes to the same cell (1, 1), so a test that needs a second unit on a
  // cell of its own places it directly.
  std::shared_ptr<test_unit_t> unit_with(std::vector<int32_t> passives) {
    unit_recipe_t recipe = unit_recipe_t().at({1, 1});
    for (int32_t id : passives) recipe.passive(id);
    return put_unit(recipe);
  }
  // A seal word made of the table's seals.
  std::shared_ptr<test_unit_t> sealed_by(uint32_t word) {
    std::vector<int32_t> ids;
    // Turns each set bit into the passive that carries it: 0x8 | 0x10 picks indexes 1 and 2, hence
    // ids 0x26000101 and 0x26000102. A bit that is not in the table would be dropped silently.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kSeals)); ++i)
      if (word & kSeals[i]) ids.push_back(seal_id(i));
    return unit_with(ids);
  }
  static constexpr int32_t kObjectRace = 0x01000700;
};

// The row each seal closes, and a plain row none of them closes.
TEST_F(SkillUsabilityTest, EachSealBitClosesItsRowBitOnly) {
  struct row_case_t {
    const char* name;
    skill_row_t row;
    uint32_t sealed_by;  // the one seal word that closes the row
  };
  const row_case_t rows[] = {
      {"byte 80 bit 7", skill_row_t(1).effect(3).flag(80, 0x80), 0x8},
      {"byte 81 bit 0", skill_row_t(2).effect(3).flag(81, 0x01), 0x10},
      {"byte 81 bit 3", skill_row_t(3).effect(3).flag(81, 0x08), 0x20},
      {"byte 81 bit 2", skill_row_t(4).effect(3).flag(81, 0x04), 0x40},
      {"harmful effect 2", skill_row_t(5).effect(2), 0x80},
      {"harmful effect 34", skill_row_t(6).effect(34), 0x80},
      {"effect 4, harmful condition", skill_row_t(7).effect(4).param(0, kHarmfulCondition), 0x80},
      {"effect 4, harmless condition", skill_row_t(8).effect(4).param(0, kHarmlessCondition), 0},
      {"effect 8, a negative parameter", skill_row_t(9).effect(8).param(1, -1), 0x80},
      {"effect 8, no negative parameter", skill_row_t(10).effect(8), 0},
      {"effect 1", skill_row_t(11).effect(1), 0x100},
      {"plain", skill_row_t(12).effect(3), 0},
  };
  // A row is expected to be open unless its own word equals the current seal. Rows marked 0 match
  // no seal and must stay open throughout, and 0x2 matches no row, so under it all twelve stay
  // open.
  for (uint32_t seal : kSeals) {
    const auto sealed = sealed_by(seal);
    for (const row_case_t& c : rows)
      EXPECT_EQ(unit::skill_not_sealed(*sealed, skill(c.row)), c.sealed_by != seal)
          << c.name << " under seal 0x" << std::hex << seal;
  }
  // The baseline: without a seal every row is open, which shows that the refusals above come from
  // the seals and not from the rows.
  const auto free = unit_with({});
  for (const row_case_t& c : rows) EXPECT_TRUE(unit::skill_not_sealed(*free, skill(c.row))) << c.name;
}

TEST_F(SkillUsabilityTest, TwoSealPassivesCloseBothTheirClasses) {
  // The two bits come from two separate passives, so the unit's seal state has to be the union of
  // its rows. The third check uses the class of 0x20, which neither passive closes.
  const auto sealed = sealed_by(0x8 | 0x10);
  EXPECT_FALSE(unit::skill_not_sealed(*sealed, skill(skill_row_t(1).effect(3).flag(81, 0x01))));
  EXPECT_FALSE(unit::skill_not_sealed(*sealed, skill(skill_row_t(2).effect(3).flag(80, 0x80))));
  EXPECT_TRUE(unit::skill_not_sealed(*sealed, skill(skill_row_t(3).effect(3).flag(81, 0x08))));
}

TEST_F(SkillUsabilityTest, SealingEveryClassAndTheItemsClosesEverySkill) {
  // This word leaves out 0x2 and 0x80. The plain effect 3 row, which no single seal closes, is
  // refused here because every skill class is shut together with the items.
  const auto all = sealed_by(0x8 | 0x10 | 0x20 | 0x40 | 0x100);
  EXPECT_FALSE(unit::can_use_any_skill(*all));
  EXPECT_FALSE(unit::can_use_items(*all));
  EXPECT_FALSE(unit::skill_not_sealed(*all, skill(skill_row_t(1).effect(3))));
  EXPECT_EQ(unit::all_sealed_code(*all), 0) << "acting is still free";
  EXPECT_TRUE(unit::can_act(*all));

  // Adding 0x2 is the only change from the word above, and it moves the code from 0 to 6 and stops
  // the unit from acting.
  const auto everything = sealed_by(0x2 | 0x8 | 0x10 | 0x20 | 0x40 | 0x100);
  EXPECT_EQ(unit::all_sealed_code(*everything), 6);
  EXPECT_FALSE(unit::can_act(*everything));

  // Without 0x100 the four class seals are not enough: some skill can still be used, and items
  // too. The last line shows that 0x100 alone closes the items.
  const auto one_short = sealed_by(0x8 | 0x10 | 0x20 | 0x40);
  EXPECT_TRUE(unit::can_use_any_skill(*one_short));
  EXPECT_TRUE(unit::can_use_items(*one_short));
  EXPECT_FALSE(unit::can_use_items(*sealed_by(0x100)));
}

TEST_F(SkillUsabilityTest, IncapacityCodes) {
  const auto fit = unit_with({});
  EXPECT_EQ(unit::incapacity(*fit), 0);
  EXPECT_TRUE(unit::can_act(*fit));
  EXPECT_TRUE(unit::can_use_any_skill(*fit));

  // The object stands on its own cell and holds no passive, so code 1 comes from its race flags
  // alone.
  const auto object = put_unit(unit_recipe_t().race(kObjectRace).at({2, 1}));
  EXPECT_EQ(unit::incapacity(*object), 1);
  EXPECT_EQ(unit::all_sealed_code(*object), 1);
  EXPECT_FALSE(unit::can_act(*object));

  const struct {
    bool first, second;
    int32_t code;
  } cases[] = {{false, false, 2}, {true, false, 3}, {false, true, 4}, {true, true, 5}};
  // With the kind-54 passive the code is 2, plus 1 for condition 0x24000004 and plus 2 for
  // 0x24000002, so both together give 5. Every one of these codes blocks acting and all skills,
  // even the plain row.
  for (const auto& c : cases) {
    // A new unit for each case, so that conditions added in an earlier case do not carry over.
    const auto held = unit_with({kKind54});
    if (c.first) plovik::data::add_condition(held->own, 0x24000004, 0, 1.0);
    if (c.second) plovik::data::add_condition(held->own, 0x24000002, 0, 1.0);
    EXPECT_EQ(unit::incapacity(*held), c.code) << c.first << c.second;
    EXPECT_EQ(unit::all_sealed_code(*held), c.code);
    EXPECT_FALSE(unit::can_act(*held));
    EXPECT_FALSE(unit::can_use_any_skill(*held));
    EXPECT_FALSE(unit::skill_not_sealed(*held, skill(skill_row_t(1).effect(3))));
  }
  // The entries alone, without a kind-54 passive, leave the unit fit.
  const auto entries_only = unit_with({});
  plovik::data::add_condition(entries_only->own, 0x24000004, 0, 1.0);
  EXPECT_EQ(unit::incapacity(*entries_only), 0);
}

TEST_F(SkillUsabilityTest, AGrappleKeepsTheUnitFromActingAndFromIdleSkills) {
  const auto holder = unit_with({});
  const auto held = put_unit(unit_recipe_t().at({2, 1}));
  // Byte 83 bit 2 marks a row that needs an idle unit. The plain row in the loop lacks it and
  // stays usable during the grapple.
  const auto idle_row = skill(skill_row_t(1).effect(3).flag(83, 0x04));
  EXPECT_TRUE(unit::skill_not_sealed(*holder, idle_row));
  // The holder owns the grapple record and the held unit only refers to it. Resetting the holder's
  // pointer is therefore enough to free the other side, as the last check shows.
  holder->hug = std::make_shared<unit::hug_t>();
  held->hugged_by = holder->hug;
  // Both sides of the grapple are bound by the same limits, so the checks run on the holder and on
  // the held unit.
  for (const auto& u : {holder, held}) {
    EXPECT_FALSE(unit::is_idle(*u));
    EXPECT_FALSE(unit::can_act(*u));
    EXPECT_FALSE(unit::skill_not_sealed(*u, idle_row));
    EXPECT_TRUE(unit::skill_not_sealed(*u, skill(skill_row_t(2).effect(3))));
  }
  holder->hug.reset();
  EXPECT_TRUE(unit::is_idle(*held)) << "the grapple ended with its holder's record";
}

TEST_F(SkillUsabilityTest, TheKind40Rule) {
  // Two opposite flags on one passive kind: byte 81 bit 7 demands a kind-40 passive, and byte 82
  // bit 0 refuses a unit that has one. All four combinations are checked.
  const auto needs = skill(skill_row_t(1).effect(3).flag(81, 0x80));
  const auto forbids = skill(skill_row_t(2).effect(3).flag(82, 0x01));
  const auto without = unit_with({});
  const auto with = unit_with({kKind40});
  EXPECT_FALSE(unit::skill_not_sealed(*without, needs));
  EXPECT_TRUE(unit::skill_not_sealed(*with, needs));
  EXPECT_TRUE(unit::skill_not_sealed(*without, forbids));
  EXPECT_FALSE(unit::skill_not_sealed(*with, forbids));
}

TEST_F(SkillUsabilityTest, AFullHpSkillNeedsTheWholeMaximum) {
  const auto u = unit_with({});
  const auto full_only = skill(skill_row_t(1).effect(3).flag(78, 0x40));
  const double maximum = u->max_hp();
  // A maximum below 2 would bring the half-point steps too close together: at 1, the maximum less
  // 0.5 would be the same value as the last case.
  ASSERT_GE(maximum, 2.0);
  u->hp_value = maximum;
  EXPECT_TRUE(unit::skill_not_sealed(*u, full_only));
  // Whole points are compared, not fractions. With a maximum of 40, 39.5 counts as 39 and fails,
  // while 40.5 counts as 40 and passes.
  u->hp_value = maximum - 0.5;
  EXPECT_FALSE(unit::skill_not_sealed(*u, full_only)) << "the whole HP dropped by one";
  u->hp_value = maximum + 0.5;
  EXPECT_TRUE(unit::skill_not_sealed(*u, full_only));
  u->hp_value = 0.5;
  EXPECT_FALSE(unit::skill_not_sealed(*u, full_only));
}

// An ordinary cost must be covered by the current MP, with equality enough. Cost 127 is a special
// value that asks only for at least 1 MP, so it passes with 1 and fails with 0. The last two cases
// set 60 MP against a maximum of 50: a cost of 5 still passes, but a cost of 60 is measured
// against 50 and fails.
TEST_F(SkillUsabilityTest, TheMpCost) {
  plovik::data::set_ivalue(14, 50);  // the player's maximum MP
  const auto u = unit_with({});
  const struct {
    int8_t cost;
    int32_t mp;
    bool usable;
  } cases[] = {
      {5, 4, false},   {5, 5, true},  {0, 0, true},   {127, 1, true}, {127, 0, false},
      {127, 50, true}, {5, 60, true}, {60, 60, false}};  // MP above the maximum counts as the maximum
  for (const auto& c : cases) {
    plovik::battle::unit::set_player_mp(c.mp);
    EXPECT_EQ(unit::can_use_skill(*u, skill(skill_row_t(1).effect(3).costs(c.cost))), c.usable)
        << "cost " << int{c.cost} << " with " << c.mp << " MP";
  }
}

TEST_F(SkillUsabilityTest, WithTheFreeCostFlagOnlyTheSealsCount) {
  plovik::data::set_ivalue(14, 50);
  // With no MP at all, costs 30 and 127 would both be refused under the normal rule, so their
  // success can only come from the difficulty flag.
  plovik::battle::unit::set_player_mp(0);
  record_t difficulty(plovik::data::difficulty_layout{}, 1);
  difficulty.set(plovik::data::difficulty_layout::flag_byte, 0x02);
  // The record is built from a bare pointer into this string, so the string is kept in a local
  // that lives through all the checks.
  const std::string bytes = difficulty.bytes();
  mode_->difficulty = plovik::data::difficulty_record_t(reinterpret_cast<const uint8_t*>(bytes.data()));
  const auto u = unit_with({});
  EXPECT_TRUE(unit::can_use_skill(*u, skill(skill_row_t(1).effect(3).costs(30))));
  EXPECT_TRUE(unit::can_use_skill(*u, skill(skill_row_t(2).effect(3).costs(127))));
  // The cost is 0, so the refusal comes from the seal on effect 1: free costs do not lift seals.
  EXPECT_FALSE(unit::can_use_skill(*sealed_by(0x100), skill(skill_row_t(3).effect(1).costs(0))));
  // Cleared before the local bytes go out of scope, so that the mode does not keep a record built
  // from them.
  mode_->difficulty = {};
}

TEST_F(SkillUsabilityTest, TheDpCost) {
  const auto u = unit_with({});
  const struct {
    int16_t cost;
    int32_t dp;
    bool usable;
  } cases[] = {{0, 0, true}, {10, 9, false}, {10, 10, true}, {10, 500, true}};
  // DP is the third cost, and the first two are left at 0 so that they cannot decide the result.
  // The limit is inclusive: 9 is short of 10, and 10 is enough.
  for (const auto& c : cases) {
    plovik::battle::unit::set_player_dp(c.dp);
    EXPECT_EQ(unit::can_use_skill_dp(*u, skill(skill_row_t(1).effect(3).costs(0, 0, c.cost))), c.usable)
        << "cost " << c.cost << " with " << c.dp << " DP";
  }
  // DP is still 500 from the last case and the row sets no cost, so only the seal can refuse it.
  EXPECT_FALSE(unit::can_use_skill_dp(*sealed_by(0x100), skill(skill_row_t(2).effect(1))));
}

}  // namespace skill_usability_test
