// Counters of the GL device's program binaries, for tests: the fixed-function
// programs it linked from binaries an earlier device stored in the user's
// cache folder, and the binaries it stored itself (the pending batch is
// drawn first). 0 on the recording backend.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace platform::d3d9 {

uint64_t gl_programs_from_binaries(IDirect3DDevice9* device);
uint64_t gl_program_binaries_stored(IDirect3DDevice9* device);

}  // namespace platform::d3d9
