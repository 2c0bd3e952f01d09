// The one sample layout every buffer is given to OpenAL in: interleaved
// stereo, signed 16 bits. Mono is sent to both channels at full level and the
// pan is applied here, so a buffer sounds as DirectSound plays it (OpenAL
// would spread a mono source over both channels at -3 dB).
#pragma once

#include <cstdint>

#include "platform/dsound/dsound.h"

namespace platform::dsound {

// A format the layer can play: PCM, 1 or 2 channels, 8 or 16 bits, a block
// alignment of channels × bytes per sample, a rate within DirectSound's range.
bool playable_format(const WAVEFORMATEX& format);

// Channel gains of a DirectSound pan: the far channel is attenuated by |pan|
// hundredths of a decibel; -10,000 and beyond silence it.
struct pan_gains_t {
  float left = 1.0f;
  float right = 1.0f;
  bool unity() const { return left == 1.0f && right == 1.0f; }
};
pan_gains_t gains_of_pan(LONG pan);

// Gain of a DirectSound volume (0 full, -10,000 and below silent).
float gain_of_volume(LONG volume);

// Converts `frames` frames starting at frame `first` of a ring of
// `ring_frames` frames (continuing at its start when the end is reached) into
// `out` (2 × frames samples).
void to_stereo16(const uint8_t* ring, const WAVEFORMATEX& format, uint32_t ring_frames, uint32_t first,
                 uint32_t frames, pan_gains_t gains, int16_t* out);

}  // namespace platform::dsound
