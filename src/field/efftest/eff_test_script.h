// The script functions of the effect-test scene, for the script bindings to
// call, and what the scene needs of the scenario engine above it.
#pragma once

#include <cstdint>
#include <functional>

namespace dravel {

class CGameProc;

// Filled by the scenario engine at start-up; empty entries do nothing.
struct SEffTestHooks {
  // Stores a script variable ("Result").
  std::function<void(const char* name, int32_t value)> set_script_var;
  // Captures the screen into a new layer of that name.
  std::function<void(const char* name)> capture_layer;
};
SEffTestHooks& EffTestHooks();

// The slot of the test process; null when there is none.
CGameProc*& EffTestProcess();

// A new test process under the script process, its scene made on `map` with
// `character`; false when the scene could not be made or did not load.
bool Script_EFFTEST_Create(const char* map, const char* character);
// A static mesh placed into the test's field by scaling, rotation (radians)
// and translation; false without a test or a field, or when it did not load.
bool Script_EFFTEST_AddObject(const char* name, float x, float y, float z, float sx, float sy, float sz,
                              float rx, float ry, float rz);
// The scene brought to the top with its update and draw on; false without a
// test.
bool Script_EFFTEST_Begin();
void Script_EFFTEST_SetEnable(bool enable);
// One step of 0 and a draw, then the screen captured as the layer "EffTest".
void Script_EFFTEST_Capture();
void Script_EFFTEST_Release();

}  // namespace dravel
