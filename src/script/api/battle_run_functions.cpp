// The battle run, result and rescue rows, in registration order. The rate,
// rescue and game-server rows answer fixed values: old scripts still call
// them.
#include "script/api/battle_run_functions.h"

#include "battle/floor_operations.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "script/api/script_bindings.h"

namespace {

namespace battle = plovik::battle;
namespace data = plovik::data;

// The parameter lists of these fixed answers still matter, because the wrapper derives its
// argument test from them. BTL_GetRescueID takes no argument and BTL_RescueIDtoEnemyRace takes one
// number, so one shared function could not serve both; a call with the wrong count still raises an
// argument error.
int32_t no_number() { return 0; }
int32_t no_number_of(int32_t) { return 0; }
void ignore_number(int32_t) {}
bool refused() { return false; }
bool refused_number(int32_t) { return false; }

// Without a battle holder the answer is false, and the holder is not dereferenced.
bool is_visible() { return battle::battle_holder && battle::battle_holder->visible; }
// Only a run_state of exactly 1 counts as active; any other value reads as false, as does a
// missing holder.
bool is_active() { return battle::battle_holder && battle::battle_holder->run_state == 1; }

// The script learns from the result whether the event was reserved: with no current system nothing
// is changed and false comes back.
bool reserve_win_event() {
  battle::system_t* system = battle::current_system();
  if (!system) return false;
  system->event_state = 2;
  return true;
}

// A battle without a result set reads as a result of 0 in every field.
bool battle_without_result() { return battle::battle_holder && data::result().result == -1; }

// The stored result decides all three getters. If a battle holder exists, result is -1 and value
// is 5, then BTL_GetLatestValue gives 0, and the 5 shows only once a result is set. Without a
// holder the stored fields are returned unchanged, so a result of -1 is then seen as -1.
int32_t latest_result() { return battle_without_result() ? 0 : data::result().result; }
int32_t latest_value() { return battle_without_result() ? 0 : data::result().value; }
uint32_t latest_flags() { return battle_without_result() ? 0 : data::result().flags; }

// 0 means no result.
bool set_latest_result(int32_t code) {
  // Storing -1 for 0 keeps the setter in step with battle_without_result: after a script sets 0
  // during a battle, result, value and flags all read 0. A code of 3 is stored and read back as 3.
  data::result_section().for_write().result = code == 0 ? -1 : code;
  return true;
}
bool set_latest_value(int32_t value) {
  // Only the value field changes. During a battle whose result is still -1 the new value is kept
  // but reads as 0.
  data::result_section().for_write().value = value;
  return true;
}
// The unsigned parameter lets a script use all 32 flag bits: 4294967295 arrives whole, where a
// signed parameter would turn it into INT32_MIN.
bool set_latest_flags(uint32_t flags) {
  data::result_section().for_write().flags = flags;
  return true;
}

// Empties the delivery list back to no limit; nothing is delivered.
bool collect_rescue() {
  // The reset happens on every call, although the result is always false.
  data::delivery_section().reset();
  return false;
}

// The working request is _RequestGameServer.
const char* request_game_server(const char*, const char*) { return ""; }

// Each name is a named constant array because the wrapper takes it as a template argument, which a
// string literal cannot be. A name must be declared here before its row can use it.
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetCurseRate)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetCurseRate)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetMutantRate)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetMutantRate)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetMutantLevel)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetMutantLevel)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsVisible)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetVisible)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsActive)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_SetActive)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_Run)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_ReserveWinEvent)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_Release)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetLatestResult)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetLatestValue)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetLatestFlags)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetLatestResult)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetLatestValue)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetLatestFlags)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsOperationGuide)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_SetOperationGuide)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_GetInputKeyText)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_RequestRescue)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetRescueID)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_RescueIDtoEnemyRace)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_CanRescue)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SucceedRescue)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsSucceedRescue)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_CollectRescue)
DECLARE_SCRIPT_FUNCTION_NAME(RequestGameServer)

const plovik::script_api::script_function_row_t kRows[] = {
    // Rates
    SCRIPT_FUNCTION_ROW(BTL_GetCurseRate, no_number),
    SCRIPT_FUNCTION_ROW(BTL_SetCurseRate, ignore_number),
    SCRIPT_FUNCTION_ROW(BTL_GetMutantRate, no_number),
    SCRIPT_FUNCTION_ROW(BTL_SetMutantRate, ignore_number),
    SCRIPT_FUNCTION_ROW(BTL_GetMutantLevel, no_number),
    SCRIPT_FUNCTION_ROW(BTL_SetMutantLevel, ignore_number),
    // Showing, activating and running
    SCRIPT_FUNCTION_ROW(BTL_IsVisible, is_visible),
    SCRIPT_FUNCTION_ROW(BTL_SetVisible, battle::set_visible),
    SCRIPT_FUNCTION_ROW(BTL_IsActive, is_active),
    SCRIPT_FUNCTION_ROW(_BTL_SetActive, battle::set_active),
    SCRIPT_FUNCTION_ROW(_BTL_Run, battle::run),
    SCRIPT_FUNCTION_ROW(_BTL_ReserveWinEvent, reserve_win_event),
    SCRIPT_FUNCTION_ROW(_BTL_Release, battle::release),
    // The latest battle result
    SCRIPT_FUNCTION_ROW(BTL_GetLatestResult, latest_result),
    SCRIPT_FUNCTION_ROW(BTL_GetLatestValue, latest_value),
    SCRIPT_FUNCTION_ROW(BTL_GetLatestFlags, latest_flags),
    SCRIPT_FUNCTION_ROW(BTL_SetLatestResult, set_latest_result),
    SCRIPT_FUNCTION_ROW(BTL_SetLatestValue, set_latest_value),
    SCRIPT_FUNCTION_ROW(BTL_SetLatestFlags, set_latest_flags),
    // Operation guide and input texts
    SCRIPT_FUNCTION_ROW(BTL_IsOperationGuide, plovik::Interface::is_operation_guide),
    SCRIPT_FUNCTION_ROW(_BTL_SetOperationGuide, plovik::Interface::set_operation_guide),
    SCRIPT_FUNCTION_ROW(_BTL_GetInputKeyText, battle::get_input_key_text),
    // Rescue and game server
    SCRIPT_FUNCTION_ROW(BTL_RequestRescue, refused_number),
    SCRIPT_FUNCTION_ROW(BTL_GetRescueID, no_number),
    SCRIPT_FUNCTION_ROW(BTL_RescueIDtoEnemyRace, no_number_of),
    SCRIPT_FUNCTION_ROW(BTL_CanRescue, no_number),
    SCRIPT_FUNCTION_ROW(BTL_SucceedRescue, refused_number),
    SCRIPT_FUNCTION_ROW(BTL_IsSucceedRescue, refused),
    SCRIPT_FUNCTION_ROW(BTL_CollectRescue, collect_rescue),
    SCRIPT_FUNCTION_ROW(RequestGameServer, request_game_server),
};

}  // namespace

// The span points into the static table, so it stays valid after the call and copies no rows.
std::span<const plovik::script_api::script_function_row_t> plovik::script_api::BattleRunFunctions() {
  return kRows;
}

// Hands over the same table that BattleRunFunctions returns, so a row added to kRows reaches both
// paths.
void plovik::script_api::register_battle_run_functions() { AddLaterScriptFunctions(kRows); }
