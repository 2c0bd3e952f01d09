// The script rows of the music, sound, voice and movie commands
// (_playmusic ... _playmovie), registered after the scenario system's.
#pragma once

#include <span>

#include "script/api/binding_frame.h"

namespace plovik::script_api {
std::span<const script_function_row_t> SoundCommandFunctions();
}  // namespace plovik::script_api
