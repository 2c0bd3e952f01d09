// The skill menus' enabled state in a battle comes from the rules: the game-
// state interface asks the entries the rules fill.
#include <gtest/gtest.h>

#include "battle/io/battle_io.h"
#include "battle/unit/player_points.h"
#include "data/game_state.h"
#include "support/battle_fixture.h"

void register_battle_logic();

namespace skill_menu_rules_test {

using namespace battle_fixture;

constexpr int32_t kEffectOneSeal = 0x26000300;

class SkillMenuRulesTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({passive_row(kEffectOneSeal, 25, 0x100)});
    ASSERT_TRUE(build_floor({"####", "#11#", "####"}));
    plovik::data::set_ivalue(14, 20);
    plovik::battle::unit::set_player_mp(5);
    register_battle_logic();
  }
};

TEST_F(SkillMenuRulesTest, ASkillThePlayerCannotUseIsOfferedDisabled) {
  put_unit(unit_recipe_t().at({1, 1}).sides(0x01, 0).passive(kEffectOneSeal));
  plovik::battle::io_t io(*mode_, nullptr);
  EXPECT_TRUE(io.can_use_skill(skill(skill_row_t(1).effect(3).costs(5))));
  EXPECT_FALSE(io.can_use_skill(skill(skill_row_t(2).effect(3).costs(6)))) << "too little MP";
  EXPECT_FALSE(io.can_use_skill(skill(skill_row_t(3).effect(1)))) << "sealed";
}

}  // namespace skill_menu_rules_test
