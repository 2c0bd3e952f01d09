/*
 * Publishes the effect-test scene's script commands as a table of rows and connects that scene to
 * the scenario engine. The scene reaches the engine only through two function hooks, one that
 * writes a script variable and one that captures a layer.
 */
#include "script/api/effect_test_functions.h"

#include "field/efftest/eff_test_script.h"
#include "script/api/script_bindings.h"
#include "script/host/script_vars.h"
#include "script/scene/scene.h"

namespace {

DECLARE_SCRIPT_FUNCTION_NAME(EFFTEST_SetEnable)
DECLARE_SCRIPT_FUNCTION_NAME(EFFTEST_Release)
DECLARE_SCRIPT_FUNCTION_NAME(EFFTEST_Create)
DECLARE_SCRIPT_FUNCTION_NAME(_EFFTEST_AddObject)
DECLARE_SCRIPT_FUNCTION_NAME(EFFTEST_Capture)
DECLARE_SCRIPT_FUNCTION_NAME(EFFTEST_Begin)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(EFFTEST_SetEnable, dravel::Script_EFFTEST_SetEnable),
    SCRIPT_FUNCTION_ROW(EFFTEST_Release, dravel::Script_EFFTEST_Release),
    SCRIPT_FUNCTION_ROW(EFFTEST_Create, dravel::Script_EFFTEST_Create),
    SCRIPT_FUNCTION_ROW(_EFFTEST_AddObject, dravel::Script_EFFTEST_AddObject),
    SCRIPT_FUNCTION_ROW(EFFTEST_Capture, dravel::Script_EFFTEST_Capture),
    SCRIPT_FUNCTION_ROW(EFFTEST_Begin, dravel::Script_EFFTEST_Begin),
};

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const plovik::script_api::script_function_row_t> plovik::script_api::EffectTestFunctions() {
  return kRows;
}

// EffTestHooks gives a reference, so the assignments change the shared struct and not a copy.
void plovik::script_api::FillEffectTestHooks() {
  dravel::SEffTestHooks& hooks = dravel::EffTestHooks();
  hooks.set_script_var = [](const char* name, int32_t value) { SetScriptVar(name, value); };
  // The scene chooses only the layer's name; the other three capture arguments are fixed here.
  hooks.capture_layer = [](const char* name) { CaptureLayer(name, nullptr, 1.0f, 0); };
}
