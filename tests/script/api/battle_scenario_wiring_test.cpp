// The scenario's side of the battle's table, as the script API's wiring
// fills it.
#include <gtest/gtest.h>

#include "battle/link_call.h"
#include "battle/scenario_link.h"
#include "script/api/script_api_wiring.h"
#include "script/host/script_vars.h"
#include "script/host/system_flags.h"

namespace battle_scenario_wiring_test {

// The battle's named-event arguments land in the scenario's variables, and
// the battle reads them back, as the scripts see them.
TEST(BattleScenarioWiring, TheBattleReadsAndSetsTheScenariosVariables) {
  plovik::battle::scenario_table() = plovik::battle::scenario_table_t();
  const plovik::battle::scenario_table_t& table = plovik::battle::scenario_table();
  EXPECT_EQ(plovik::battle::call_or(table.get_script_var, -1, "BtlArg0"), -1) << "empty before the wiring";

  register_script_api();
  ASSERT_TRUE(table.set_script_var && table.get_script_var);
  table.set_script_var("BtlArg0", 41);
  EXPECT_EQ(GetScriptVar("BtlArg0"), 41);
  SetScriptVar("BtlArg1", -6);
  EXPECT_EQ(table.get_script_var("BtlArg1"), -6);
  EXPECT_EQ(table.get_script_var("NoSuchVariable"), 0);
  EXPECT_TRUE(table.toggle_skip_mode && table.skip_mode);
  // The game flag says whether a game is in progress.
  ASSERT_TRUE(table.game_in_progress);
  Script_SetSystemFlag(1, true);
  EXPECT_TRUE(table.game_in_progress());
  Script_SetSystemFlag(1, false);
  EXPECT_FALSE(table.game_in_progress());

  Script_EraseVar("BtlArg0");
  Script_EraseVar("BtlArg1");
  plovik::battle::scenario_table() = plovik::battle::scenario_table_t();
}

}  // namespace battle_scenario_wiring_test
