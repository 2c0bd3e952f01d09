// The skill menus' enabled state in a battle comes from the rules: the game-
// state interface asks the entries the rules fill.
#include <gtest/gtest.h>

#include "battle/io/battle_io.h"
#include "battle/unit/player_points.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "support/battle_fixture.h"

// Defined elsewhere and declared by hand here. The fixture calls it to fill the rule entries that
// the game-state interface asks.
void register_battle_logic();

namespace skill_menu_rules_test {

using namespace battle_fixture;

constexpr int32_t kEffectOneSeal = 0x26000300;

class SkillMenuRulesTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // The seal word 0x100 closes effect 1, but only for a unit holding this passive, so the row
    // has no effect until a test puts it on a unit.
    set_tables({passive_row(kEffectOneSeal, 25, 0x100)});
    ASSERT_TRUE(build_floor({"####", "#11#", "####"}));
    // The maximum has to cover the MP set on the next line, since MP above the maximum counts only
    // as the maximum.
    plovik::data::set_ivalue(14, 20);
    plovik::battle::unit::set_player_mp(5);
    register_battle_logic();
  }
};

TEST_F(SkillMenuRulesTest, ASkillThePlayerCannotUseIsOfferedDisabled) {
  // With 5 MP, a cost of 5 is just affordable and 6 is one too many. The third row sets no cost,
  // so its refusal comes from the seal on effect 1.
  put_unit(unit_recipe_t().at({1, 1}).sides(0x01, 0).passive(kEffectOneSeal));
  plovik::battle::io_t io(*mode_, nullptr);
  EXPECT_TRUE(io.can_use_skill(skill(skill_row_t(1).effect(3).costs(5))));
  EXPECT_FALSE(io.can_use_skill(skill(skill_row_t(2).effect(3).costs(6)))) << "too little MP";
  EXPECT_FALSE(io.can_use_skill(skill(skill_row_t(3).effect(1)))) << "sealed";
}

TEST_F(SkillMenuRulesTest, RepositioningEveryValetWaitsUntilEachActiveValetWasChecked) {
  put_unit(unit_recipe_t().at({1, 1}).sides(0x01, 0));
  plovik::battle::io_t io(*mode_, nullptr);
  // A reference into the live dungeon state, so assigning to it inside the loop changes what the
  // next query sees.
  auto& checked = plovik::data::dungeon().touch().valet_check_set;
  plovik::data::active_valets().for_write() = {0x0b000001, 0x0b000002};
  // Only effect 55 together with this first parameter is held back. Each of the two rows below
  // changes one half of that pair and must stay usable in all three cases.
  const auto every_valet = skill(skill_row_t(1).effect(55).param(0, 0x220000FB));
  const auto one_cell = skill(skill_row_t(2).effect(55).param(0, 0x220000F0));
  const auto other_kind = skill(skill_row_t(3).effect(3).param(0, 0x220000FB));
  struct case_t {
    std::set<int32_t> checked;
    bool every_valet;
  };
  for (const case_t& c : {case_t{{}, false}, case_t{{0x0b000001}, false}, case_t{{0x0b000001, 0x0b000002}, true}}) {
    // The whole set is replaced for each case: with two active valets, none or one checked refuses
    // the row, and both checked allow it.
    checked = c.checked;
    EXPECT_EQ(io.can_use_skill(every_valet), c.every_valet) << c.checked.size() << " checked";
    EXPECT_TRUE(io.can_use_skill(one_cell)) << "another reach is not held back";
    EXPECT_TRUE(io.can_use_skill(other_kind)) << "another kind is not held back";
  }
}

}  // namespace skill_menu_rules_test
