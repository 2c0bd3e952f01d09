/*
 * Forwards to the sound backend, so that callers need only a forward-declared device class.
 */
#include "support/backend/sound_loopback.h"

#include "platform/dsound/backend/sound_device.h"

namespace test_support {

void set_loopback_mode(bool on) { platform::dsound::set_loopback_mode(on); }

bool render_loopback(IDirectSound8* device, float* out, uint32_t frames) {
  return platform::dsound::render_loopback(device, out, frames);
}

}  // namespace test_support
