// The scenario system's functions from "_branch" to "GetTimer" whose
// operations exist, in registration order.
#include "framework/graphics/d3d_application.h"
#include "plib/clock.h"
#include "script/api/script_bindings.h"
#include "script/choice_replay.h"
#include "script/message_box.h"
#include "script/script_reset.h"
#include "script/script_system.h"
#include "script/text_layout.h"

namespace {

void SetCancelLabel(const char* label) {
  if (auto* process = static_cast<CScriptProcess*>(CProcess::Find("Script"))) process->SetCancelLabel(label);
}

double GetTimer() { return ReadMonotonicClock(); }

void InitVar(bool load_game_data) { ResetScriptSystem(load_game_data ? 1 : 0, 0); }

// The fraction of the scene's height becomes a row, in single precision.
void Message(const char* text, bool modal, float fraction) {
  if (ChoiceReplay().replaying) return;
  const std::string expanded = ExpandGlobalWords(text ? text : "");
  const float height = static_cast<float>(SceneRect.bottom - SceneRect.top);
  Script_Message(static_cast<int32_t>(height * fraction) + SceneRect.top, expanded.c_str(), modal);
}

DECLARE_SCRIPT_FUNCTION_NAME(_is_exist_label)
DECLARE_SCRIPT_FUNCTION_NAME(_SetCancelLabel)
DECLARE_SCRIPT_FUNCTION_NAME(_GetCancelLabel)
DECLARE_SCRIPT_FUNCTION_NAME(_IsCancelInput)
DECLARE_SCRIPT_FUNCTION_NAME(_InitVar)
DECLARE_SCRIPT_FUNCTION_NAME(_Message)
DECLARE_SCRIPT_FUNCTION_NAME(GetTimer)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_is_exist_label, Script_is_exist_label),
    SCRIPT_FUNCTION_ROW(_SetCancelLabel, SetCancelLabel),
    SCRIPT_FUNCTION_ROW(_GetCancelLabel, Script_GetCancelLabel),
    SCRIPT_FUNCTION_ROW(_IsCancelInput, Script_IsCancelInput),
    SCRIPT_FUNCTION_ROW(_InitVar, InitVar),
    SCRIPT_FUNCTION_ROW(_Message, Message),
    SCRIPT_FUNCTION_ROW(GetTimer, GetTimer),
};

}  // namespace

std::span<const plovik::script_api::script_function_row_t> plovik::script_api::ScenarioSystemFunctions() {
  return kRows;
}
