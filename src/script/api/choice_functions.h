// The script rows of the decision commands and the small services (_select,
// _param, _branch, the links, the menu's look, _is_exist, the draws and the
// lottery, the user icon's path), registered after the scenario system's.
#pragma once

#include <span>

#include "script/api/binding_frame.h"

namespace plovik::script_api {
std::span<const script_function_row_t> ChoiceFunctions();
}  // namespace plovik::script_api
