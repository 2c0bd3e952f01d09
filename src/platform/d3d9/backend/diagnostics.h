// The layer's own diagnostics (failed shaders, incomplete framebuffers,
// resources alive at a reset) go to the debugger output.
#pragma once

namespace platform::d3d9 {

void diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform::d3d9
