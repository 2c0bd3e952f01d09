// The script rows that run a prepared floor and read its outcome: rates,
// showing and running the battle, the latest result, the operation guide,
// key texts, and the rescue and game-server rows kept for old scripts.
#pragma once

#include <span>

#include "script/api/binding_frame.h"

namespace plovik::script_api {
std::span<const script_function_row_t> BattleRunFunctions();  // BTL_GetCurseRate ... RequestGameServer
void register_battle_run_functions();
}  // namespace plovik::script_api
