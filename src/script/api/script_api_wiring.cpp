// Hands the script API's registration to the script host, which opens every
// new Lua state through it.
#include "script/api/script_api_wiring.h"

#include "script/api/choice_functions.h"
#include "script/api/effect_test_functions.h"
#include "script/api/game_functions.h"
#include "script/api/model_functions.h"
#include "script/api/script_bindings.h"
#include "script/api/sound_functions.h"
#include "script/lua_script.h"

void register_script_api() {
  OpenScriptBindingsHook = OpenScriptBindings;
  plovik::script_api::AddLaterScriptFunctions(plovik::script_api::SoundCommandFunctions());
  plovik::script_api::AddLaterScriptFunctions(plovik::script_api::ChoiceFunctions());
  plovik::script_api::AddLaterScriptFunctions(plovik::script_api::ModelCommandFunctions());
  plovik::script_api::register_game_functions();
  plovik::script_api::FillEffectTestHooks();
}
