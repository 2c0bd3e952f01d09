// A RIFF wave file of 16-bit PCM samples (interleaved when stereo), as the
// content's synthesised sounds are written.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

std::vector<uint8_t> MakeWaveFile(int channels, uint32_t rate, const std::vector<int16_t>& samples);

// A small linear congruential generator: noise in [-1, 1]. A fixed seed
// makes every build write the same bytes.
struct noise_t {
  uint32_t state = 0x2545F491u;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

}  // namespace content
