// What the sound layer offers its tests beyond DirectSound's own calls:
// rendering into memory and counting opened devices and playing buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dsound/driver_facts.h"
#include "platform/dsound/dsound.h"

namespace platform::dsound {

// Sample rate and channel count of the memory device.
constexpr uint32_t kLoopbackRate = 44100;
constexpr uint32_t kLoopbackChannels = 2;

// While on, DirectSoundCreate8 opens OpenAL's loopback device, whatever GUID
// it is given: nothing reaches a sound card and time advances only as
// render_loopback renders. Off by default.
void set_loopback_mode(bool on);
bool loopback_mode();

// How many times an output device was opened so far (loopback devices not
// counted): start-up's probe, driver facts and device share one opening.
uint64_t outputs_opened();

// Renders `frames` stereo frames (two floats each, left first) of a loopback
// device into `out`, feeding looping and streamed buffers between small
// pieces as the service thread of a real device would. False for a device
// that is not a loopback one.
bool render_loopback(IDirectSound8* device, float* out, uint32_t frames);

// Buffers of the device that hold an OpenAL source right now (they are
// playing, or have finished and were not yet looked at).
size_t playing_buffer_count(IDirectSound8* device);

}  // namespace platform::dsound
