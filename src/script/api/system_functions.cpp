// The scenario system's functions from "_branch" to "GetTimer" whose
// operations exist, in registration order.
#include "plib/clock.h"
#include "script/api/script_bindings.h"
#include "script/script_system.h"

namespace {

void SetCancelLabel(const char* label) {
  if (auto* process = static_cast<CScriptProcess*>(CProcess::Find("Script"))) process->SetCancelLabel(label);
}

double GetTimer() { return ReadMonotonicClock(); }

DECLARE_SCRIPT_FUNCTION_NAME(_is_exist_label)
DECLARE_SCRIPT_FUNCTION_NAME(_SetCancelLabel)
DECLARE_SCRIPT_FUNCTION_NAME(_GetCancelLabel)
DECLARE_SCRIPT_FUNCTION_NAME(_IsCancelInput)
DECLARE_SCRIPT_FUNCTION_NAME(GetTimer)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_is_exist_label, Script_is_exist_label),
    SCRIPT_FUNCTION_ROW(_SetCancelLabel, SetCancelLabel),
    SCRIPT_FUNCTION_ROW(_GetCancelLabel, Script_GetCancelLabel),
    SCRIPT_FUNCTION_ROW(_IsCancelInput, Script_IsCancelInput),
    SCRIPT_FUNCTION_ROW(GetTimer, GetTimer),
};

}  // namespace

std::span<const plovik::script_api::script_function_row_t> plovik::script_api::ScenarioSystemFunctions() {
  return kRows;
}
