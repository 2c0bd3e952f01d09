// The wrappers take the scripts' argument orders; the memo's text lives
// until the next call, long enough for Lua to copy it.
#include "script/api/model_functions.h"

#include <string>

#include "script/api/script_bindings.h"
#include "script/portraits/model_commands.h"

namespace {

const char* motion_memo(const char* motion, const char* object) {
  // Static, because the returned pointer must outlive the call. Each call overwrites the same
  // string, so two memos cannot be held by pointer at once.
  static std::string memo;
  memo = Script_l2d_motion_memo(motion, object);
  return memo.c_str();
}

// The script's bool is read and ignored; only the object's name reaches the command, so true and
// false act alike.
void eyes(bool, const char* object) { Script_l2d_eyes(object); }

// Each name returns in its row in kRows, so a new command needs both a name here and a row there.
DECLARE_SCRIPT_FUNCTION_NAME(_l2d_layer)
DECLARE_SCRIPT_FUNCTION_NAME(_l2d_motion)
DECLARE_SCRIPT_FUNCTION_NAME(_l2d_motion_memo)
DECLARE_SCRIPT_FUNCTION_NAME(_l2d_express)
DECLARE_SCRIPT_FUNCTION_NAME(_l2d_speed)
DECLARE_SCRIPT_FUNCTION_NAME(_l2d_stand)
DECLARE_SCRIPT_FUNCTION_NAME(_l2d_eyes)
DECLARE_SCRIPT_FUNCTION_NAME(_l2d_touch)
DECLARE_SCRIPT_FUNCTION_NAME(_l2d_free)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_l2d_layer, Script_l2d_layer),
    SCRIPT_FUNCTION_ROW(_l2d_motion, Script_l2d_motion),
    SCRIPT_FUNCTION_ROW(_l2d_motion_memo, motion_memo),
    SCRIPT_FUNCTION_ROW(_l2d_express, Script_l2d_express),
    SCRIPT_FUNCTION_ROW(_l2d_speed, Script_l2d_speed),
    SCRIPT_FUNCTION_ROW(_l2d_stand, Script_l2d_stand),
    SCRIPT_FUNCTION_ROW(_l2d_eyes, eyes),
    SCRIPT_FUNCTION_ROW(_l2d_touch, Script_l2d_touch),
    SCRIPT_FUNCTION_ROW(_l2d_free, Script_l2d_free),
};

}  // namespace

// The span views a static table, so a caller may keep it.
std::span<const plovik::script_api::script_function_row_t> plovik::script_api::ModelCommandFunctions() {
  return kRows;
}
