// Hands the script API's registration to the script host, which opens every
// new Lua state through it.
#include "script/api/script_api_wiring.h"

#include "battle/battle_globals.h"
#include "battle/scenario_link.h"
#include "camp/camp_script.h"
#include "camp/camp_services.h"
#include "effect/frame/effect_frame.h"
#include "script/api/backdrop_scene_functions.h"
#include "script/api/choice_functions.h"
#include "script/api/data_value_functions.h"
#include "script/api/effect_test_functions.h"
#include "script/api/game_functions.h"
#include "script/api/model_functions.h"
#include "script/api/script_bindings.h"
#include "script/api/sound_functions.h"
#include "script/choices/choice_replay.h"
#include "script/host/input_helpers.h"
#include "script/host/lua_script.h"
#include "script/host/script_vars.h"
#include "script/host/system_flags.h"
#include "script/message/auto_skip.h"
#include "script/replay/game_reset.h"

namespace {

// The scenario's side of the camp: the variables and flags it reads and the
// nested-run count it takes.
void fill_camp_services() {
  plovik::camp::services_t& camp = plovik::camp::services();
  camp.get_script_var = [](const char* name) { return GetScriptVar(name); };
  camp.set_script_var = [](const char* name, int32_t value) { SetScriptVar(name, value); };
  camp.system_flag = Script_GetSystemFlag;
  camp.begin_nested_run = [] { ++NestedRunCounter; };
  camp.end_nested_run = [] { --NestedRunCounter; };
  // As a decision: the player's skip to the next choice stops at a camp,
  // which opens.
  camp.replaying = DecisionReplays;
}

// The scenario's side of the battle: its variables, its skip mode and
// whether a game is in progress.
void fill_battle_scenario() {
  plovik::battle::scenario_table_t& battle = plovik::battle::scenario_table();
  battle.get_script_var = [](const char* name) { return GetScriptVar(name); };
  battle.set_script_var = [](const char* name, int32_t value) { SetScriptVar(name, value); };
  battle.toggle_skip_mode = ToggleSkipMode;
  battle.skip_mode = IsSkipping;
  // The game flag, as the camp reads it before it saves.
  battle.game_in_progress = [] { return Script_GetSystemFlag(1); };
}

int open_bindings(lua_State* lua) {
  const int result = OpenScriptBindings(lua);
  // _DAT_Camp first, then the battle's seven: each registration marks the
  // state under its own name, so either may run alone.
  plovik::camp::bind_camp_globals(lua);
  plovik::battle::bind_battle_globals(lua);
  return result;
}

}  // namespace

void register_script_api() {
  OpenScriptBindingsHook = open_bindings;
  fill_camp_services();
  fill_battle_scenario();
  plovik::script_api::AddLaterScriptFunctions(plovik::script_api::SoundCommandFunctions());
  plovik::script_api::AddLaterScriptFunctions(plovik::script_api::ChoiceFunctions());
  plovik::script_api::AddLaterScriptFunctions(plovik::script_api::ModelCommandFunctions());
  plovik::script_api::register_game_functions();
  plovik::script_api::AddLaterScriptFunctions(plovik::script_api::DataValueFunctions());
  plovik::script_api::AddLaterScriptFunctions(plovik::script_api::BackdropSceneFunctions());
  plovik::script_api::FillEffectTestHooks();
  // A new game, a load, a restart and the way back to the title leave no
  // effect of the game before running (a backdrop scene's rain on the title).
  GameResetHooks().clear_effects = [] { ClearEffects(); };
}
