// The script rows of the portrait-model commands (_l2d_layer ... _l2d_free),
// registered after the scenario system's.
#pragma once

#include <span>

#include "script/api/binding_frame.h"

namespace plovik::script_api {
std::span<const script_function_row_t> ModelCommandFunctions();
}  // namespace plovik::script_api
