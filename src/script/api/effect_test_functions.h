// The script rows of the effect-test scene (EFFTEST_SetEnable ...
// EFFTEST_Begin), registered after the constants, before QuietNaN; and the
// scene's hooks into the scenario engine.
#pragma once

#include <span>

#include "script/api/binding_frame.h"

namespace plovik::script_api {
std::span<const script_function_row_t> EffectTestFunctions();
// The scene's "Result" variable and its capture into a scene layer.
void FillEffectTestHooks();
}  // namespace plovik::script_api
