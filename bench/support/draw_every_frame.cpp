// Linked into every benchmark program: the drawing benchmarks draw one frame
// over and over, and a device that reused the frame before would measure
// nothing. The still-frame benchmark measures reuse through the game's own
// process, which keeps it on.
#include "platform/d3d9/device_extras.h"

namespace {

const bool kDrawEveryFrame = [] {
  platform::d3d9::set_frame_reuse_default(false);
  return true;
}();

}  // namespace
