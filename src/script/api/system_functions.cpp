// The scenario system's functions from "_branch" to "GetTimer" whose
// operations exist, in registration order.
#include "framework/graphics/d3d_application.h"
#include "plib/clock.h"
#include "script/api/script_bindings.h"
#include "script/choice_replay.h"
#include "script/message_box.h"
#include "script/save_point.h"
#include "script/scenario_system_commands.h"
#include "script/script_reset.h"
#include "script/script_system.h"
#include "script/system_flags.h"
#include "script/text_layout.h"

namespace {

double GetTimer() { return ReadMonotonicClock(); }

void InitVar(bool load_game_data) { ResetScriptSystem(load_game_data ? 1 : 0, 0); }

// The fraction of the scene's height becomes a row, in single precision.
void Message(const char* text, bool modal, float fraction) {
  if (ChoiceReplay().replaying) return;
  const std::string expanded = ExpandGlobalWords(text ? text : "");
  const float height = static_cast<float>(SceneRect.bottom - SceneRect.top);
  Script_Message(static_cast<int32_t>(height * fraction) + SceneRect.top, expanded.c_str(), modal);
}

DECLARE_SCRIPT_FUNCTION_NAME(_save)
DECLARE_SCRIPT_FUNCTION_NAME(_curtain)
DECLARE_SCRIPT_FUNCTION_NAME(_is_exist_label)
DECLARE_SCRIPT_FUNCTION_NAME(_request_snapshot_for_save)
DECLARE_SCRIPT_FUNCTION_NAME(_snapshot_for_save)
DECLARE_SCRIPT_FUNCTION_NAME(_ResetSystemFlag)
DECLARE_SCRIPT_FUNCTION_NAME(_SetSystemFlag)
DECLARE_SCRIPT_FUNCTION_NAME(_GetSystemFlag)
DECLARE_SCRIPT_FUNCTION_NAME(_SetMemory)
DECLARE_SCRIPT_FUNCTION_NAME(_InitVar)
DECLARE_SCRIPT_FUNCTION_NAME(_SaveGameFile)
DECLARE_SCRIPT_FUNCTION_NAME(_LoadGameFile)
DECLARE_SCRIPT_FUNCTION_NAME(_LoadGameData)
DECLARE_SCRIPT_FUNCTION_NAME(_RecordLog)
DECLARE_SCRIPT_FUNCTION_NAME(_Message)
DECLARE_SCRIPT_FUNCTION_NAME(_SetCancelLabel)
DECLARE_SCRIPT_FUNCTION_NAME(_GetCancelLabel)
DECLARE_SCRIPT_FUNCTION_NAME(_IsCancelInput)
DECLARE_SCRIPT_FUNCTION_NAME(_DispDebugMsg)
DECLARE_SCRIPT_FUNCTION_NAME(GetTimer)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_save, Script_save),
    SCRIPT_FUNCTION_ROW(_curtain, Script_curtain),
    SCRIPT_FUNCTION_ROW(_is_exist_label, Script_is_exist_label),
    SCRIPT_FUNCTION_ROW(_request_snapshot_for_save, Script_request_snapshot_for_save),
    SCRIPT_FUNCTION_ROW(_snapshot_for_save, Script_snapshot_for_save),
    SCRIPT_FUNCTION_ROW(_ResetSystemFlag, Script_ResetSystemFlag),
    SCRIPT_FUNCTION_ROW(_SetSystemFlag, Script_SetSystemFlag),
    SCRIPT_FUNCTION_ROW(_GetSystemFlag, Script_GetSystemFlag),
    SCRIPT_FUNCTION_ROW(_SetMemory, Script_SetMemory),
    SCRIPT_FUNCTION_ROW(_InitVar, InitVar),
    SCRIPT_FUNCTION_ROW(_SaveGameFile, Script_SaveGameFile),
    SCRIPT_FUNCTION_ROW(_LoadGameFile, Script_LoadGameFile),
    SCRIPT_FUNCTION_ROW(_LoadGameData, Script_LoadGameData),
    SCRIPT_FUNCTION_ROW(_RecordLog, Script_RecordLog),
    SCRIPT_FUNCTION_ROW(_Message, Message),
    SCRIPT_FUNCTION_ROW(_SetCancelLabel, Script_SetCancelLabel),
    SCRIPT_FUNCTION_ROW(_GetCancelLabel, Script_GetCancelLabel),
    SCRIPT_FUNCTION_ROW(_IsCancelInput, Script_IsCancelInput),
    SCRIPT_FUNCTION_ROW(_DispDebugMsg, Script_DispDebugMsg),
    SCRIPT_FUNCTION_ROW(GetTimer, GetTimer),
};

}  // namespace

std::span<const plovik::script_api::script_function_row_t> plovik::script_api::ScenarioSystemFunctions() {
  return kRows;
}
