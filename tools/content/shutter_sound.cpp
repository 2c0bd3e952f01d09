// Makes the screenshot sound of the sample game ("sound\se005.wav"): a camera
// shutter of two short clicks, each a burst of noise through a resonance with
// a fast decay, as 16-bit mono PCM at 22,050 Hz. The noise comes from a fixed
// seed, so every build writes the same bytes.
//
//   make_content shutter-sound OUTPUT.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "output.h"
#include "wave_file.h"

namespace content {
namespace {

constexpr uint32_t kRate = 22050;
constexpr double kSeconds = 0.22;

}  // namespace

int MakeShutterSound(const char* output_path) {
  const auto count = static_cast<uint32_t>(kRate * kSeconds);
  std::vector<int16_t> samples(count);
  noise_t noise;
  // Two clicks: the shutter opening and, 70 ms later, closing (softer).
  struct click_t {
    double start, gain, pitch;
  };
  const click_t clicks[] = {{0.0, 0.9, 2400.0}, {0.07, 0.6, 1800.0}};
  double low = 0.0, band = 0.0;  // a state-variable filter for the resonance
  for (uint32_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double excitation = 0.0, pitch = clicks[0].pitch;
    for (const click_t& c : clicks)
      if (t >= c.start) {
        excitation += c.gain * std::exp(-(t - c.start) / 0.012) * noise.next();
        pitch = c.pitch;
      }
    const double f = 2.0 * std::sin(M_PI * pitch / kRate);
    low += f * band;
    const double high = excitation - low - 0.35 * band;
    band += f * high;
    const double v = std::tanh(0.6 * band + 0.4 * excitation);
    samples[i] = static_cast<int16_t>(std::lround(v * 30000.0));
  }
  // A short fade at the end so the sound stops without a click of its own.
  const uint32_t fade = kRate / 100;
  for (uint32_t i = 0; i < fade; ++i)
    samples[count - 1 - i] = static_cast<int16_t>(samples[count - 1 - i] * static_cast<double>(i) / fade);

  return WriteContentFile(output_path, MakeWaveFile(1, kRate, samples)) ? 0 : 1;
}

}  // namespace content
