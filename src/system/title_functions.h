// The title's rows of the script API.
#pragma once

#include <span>

#include "script/api/binding_frame.h"

std::span<const plovik::script_api::script_function_row_t> TitleScriptFunctions();
