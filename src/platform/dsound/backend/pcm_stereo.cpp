/*
 * Turns PCM in its stored layout into the interleaved 16-bit stereo given to OpenAL. A caller
 * checks the format with playable_format, gets channel gains from gains_of_pan and passes both to
 * to_stereo16, which relies on that check. Volume takes the separate path of gain_of_volume and is
 * not mixed into the samples here.
 */
#include "platform/dsound/backend/pcm_stereo.h"

#include <cmath>
#include <cstring>

namespace platform::dsound {

bool playable_format(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
  return f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

namespace {
// Dividing by 2000 turns hundredths of a decibel into an amplitude exponent: -600 gives 10^-0.3,
// about 0.5. The floor returns exact silence instead of the 0.00001 the formula would give.
float attenuation_gain(LONG hundredths_db) {
  if (hundredths_db <= DSBVOLUME_MIN) return 0.0f;
  if (hundredths_db >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths_db / 2000.0));
}

int16_t scaled(int32_t sample, float gain) {
  long v = std::lrint(static_cast<float>(sample) * gain);
  if (v > 32767) v = 32767;
  if (v < -32768) v = -32768;
  return static_cast<int16_t>(v);
}

// One channel's sample as signed 16 bits.
int32_t sample_at(const uint8_t* p, bool eight_bit) {
  // 8-bit PCM is unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
  if (eight_bit) return (static_cast<int32_t>(p[0]) - 128) * 256;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
}  // namespace

pan_gains_t gains_of_pan(LONG pan) {
  pan_gains_t g;
  if (pan > 0) g.left = attenuation_gain(-pan);
  if (pan < 0) g.right = attenuation_gain(pan);
  return g;
}

float gain_of_volume(LONG volume) { return attenuation_gain(volume); }

void to_stereo16(const uint8_t* ring, const WAVEFORMATEX& format, uint32_t ring_frames, uint32_t first,
                 uint32_t frames, pan_gains_t gains, int16_t* out) {
  const uint32_t block = format.nBlockAlign;
  const bool eight_bit = format.wBitsPerSample == 8;
  const bool stereo = format.nChannels == 2;
  const uint32_t sample_bytes = eight_bit ? 1 : 2;
  // ring_frames must not be zero. With a ring of 100, first 250 and frames 80, the runs are 50
  // frames from frame 50, then 30 from frame 0.
  uint32_t frame = first % ring_frames;
  while (frames > 0) {
    uint32_t run = ring_frames - frame;
    if (run > frames) run = frames;
    const uint8_t* src = ring + static_cast<size_t>(frame) * block;
    if (stereo && !eight_bit && gains.unity()) {
      std::memcpy(out, src, static_cast<size_t>(run) * 4);  // already the target layout
    } else {
      for (uint32_t i = 0; i < run; ++i, src += block) {
        int32_t l = sample_at(src, eight_bit);
        int32_t r = stereo ? sample_at(src + sample_bytes, eight_bit) : l;
        out[2 * i] = gains.left == 1.0f ? static_cast<int16_t>(l) : scaled(l, gains.left);
        out[2 * i + 1] = gains.right == 1.0f ? static_cast<int16_t>(r) : scaled(r, gains.right);
      }
    }
    out += 2 * static_cast<size_t>(run);
    frames -= run;
    frame = 0;
  }
}

}  // namespace platform::dsound
