// The sound layer's memory device for the tests of the game's libraries,
// which do not reach the layer's backend themselves.
#pragma once

#include <cstdint>

class IDirectSound8;

namespace test_support {

// While on, DirectSoundCreate8 opens a device that plays into memory, and
// time advances for it only as render_loopback renders. Off by default.
void set_loopback_mode(bool on);

// Renders `frames` stereo frames (two floats each, left first) of a memory
// device into `out`; false for a device that is not one.
bool render_loopback(IDirectSound8* device, float* out, uint32_t frames);

}  // namespace test_support
