// The game data's integer values as the scripts read and write them (the
// money is value 3, the youkon pool value 4).
#pragma once

#include <span>

#include "script/api/binding_frame.h"

namespace plovik::script_api {

// DAT_GetSigned ... DAT_SetUnsigned.
std::span<const script_function_row_t> DataValueFunctions();

}  // namespace plovik::script_api
