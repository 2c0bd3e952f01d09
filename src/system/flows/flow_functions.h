// The scripts' way into the save and load menus and the quit flow:
// "_SaveMenu", "_LoadMenu" and "_QuitGame".
#pragma once

#include <span>

#include "script/api/binding_frame.h"

std::span<const plovik::script_api::script_function_row_t> FlowScriptFunctions();
