// The scene layer commands, in registration order; the wrappers take the
// scripts' argument orders.
#include "script/api/script_bindings.h"
#include "script/scene/scene_commands.h"

namespace {

// Scripts give the position right after the kind and the time before the easing. Script_effect
// takes the whole numbers and the text first and ends with x, y and time, so each value is put in
// its place by hand here.
void effect(int32_t kind, double x, double y, int32_t alpha, int32_t red, int32_t green, int32_t blue,
            const char* text, double time, int32_t easing) {
  Script_effect(kind, alpha, red, green, blue, text, easing, x, y, time);
}

// The script passes the seconds before the clear flag and Script_wait takes them the other way
// round. A number and a bool convert to each other silently, so a wrong order here would still
// compile.
int32_t wait(const char* object, double seconds, bool clear) { return Script_wait(object, clear, seconds); }

// Swapped for the same reason: the end time comes first in the script and last in
// Script_strict_wait.
void strict_wait(double end_time, bool skippable) { Script_strict_wait(skippable, end_time); }

DECLARE_SCRIPT_FUNCTION_NAME(_effect)
DECLARE_SCRIPT_FUNCTION_NAME(_layer)
DECLARE_SCRIPT_FUNCTION_NAME(_wait)
DECLARE_SCRIPT_FUNCTION_NAME(_strict_wait)
DECLARE_SCRIPT_FUNCTION_NAME(_patch)
DECLARE_SCRIPT_FUNCTION_NAME(_sprite)
DECLARE_SCRIPT_FUNCTION_NAME(_rename)
DECLARE_SCRIPT_FUNCTION_NAME(_trans)
DECLARE_SCRIPT_FUNCTION_NAME(_stand)
DECLARE_SCRIPT_FUNCTION_NAME(_capture)
DECLARE_SCRIPT_FUNCTION_NAME(_clear)
DECLARE_SCRIPT_FUNCTION_NAME(_priority)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_effect, effect),
    SCRIPT_FUNCTION_ROW(_layer, Script_layer),
    SCRIPT_FUNCTION_ROW(_wait, wait),
    SCRIPT_FUNCTION_ROW(_strict_wait, strict_wait),
    SCRIPT_FUNCTION_ROW(_patch, Script_patch),
    SCRIPT_FUNCTION_ROW(_sprite, Script_sprite),
    SCRIPT_FUNCTION_ROW(_rename, Script_rename),
    SCRIPT_FUNCTION_ROW(_trans, Script_trans),
    SCRIPT_FUNCTION_ROW(_stand, Script_stand),
    SCRIPT_FUNCTION_ROW(_capture, Script_capture),
    SCRIPT_FUNCTION_ROW(_clear, Script_clear),
    SCRIPT_FUNCTION_ROW(_priority, Script_priority),
};

}  // namespace

// The span points into a static array, so it stays valid after the return.
std::span<const plovik::script_api::script_function_row_t> plovik::script_api::SceneCommandFunctions() {
  return kRows;
}
