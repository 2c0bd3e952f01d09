// The script rows of the backdrop scene (_SceneRelease ... _SceneSetFov),
// registered after the scenario system's.
#pragma once

#include <span>

#include "script/api/binding_frame.h"

namespace plovik::script_api {
std::span<const script_function_row_t> BackdropSceneFunctions();
}  // namespace plovik::script_api
