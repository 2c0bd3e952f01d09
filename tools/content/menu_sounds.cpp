// Makes the menu sounds of the sample game ("sound\se001.wav" and the rest):
// short chimes and clicks of a few decaying sine partials, each its own
// pitch and shape so that the player tells them apart, as 16-bit mono PCM at
// 22,050 Hz. Nothing random: every build writes the same bytes.
//
//   make_content menu-sound NUMBER OUTPUT.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "output.h"
#include "wave_file.h"

namespace content {
namespace {

constexpr uint32_t kRate = 22050;

// One struck note: its start, frequency, loudness and decay time (seconds).
struct note_t {
  double start, frequency, gain, decay;
};

struct menu_sound_t {
  int number;
  const char* what;
  double seconds;
  std::vector<note_t> notes;
};

// The notes of each sound. A decision rises, going back falls, a refusal is a
// low double buzz, the cursor a tiny tick, a payment two bright coin pings.
const std::vector<menu_sound_t>& menu_sounds() {
  static const std::vector<menu_sound_t> sounds{
      {1, "decide", 0.25, {{0.0, 1046.5, 0.55, 0.06}, {0.05, 1568.0, 0.6, 0.09}}},
      {2, "back", 0.22, {{0.0, 987.8, 0.55, 0.05}, {0.05, 659.3, 0.55, 0.07}}},
      {3, "refuse", 0.24, {{0.0, 196.0, 0.7, 0.05}, {0.0, 207.7, 0.5, 0.05}, {0.09, 196.0, 0.6, 0.06}}},
      {4, "cursor", 0.08, {{0.0, 2093.0, 0.45, 0.015}}},
      {87, "pay", 0.4, {{0.0, 2637.0, 0.45, 0.08}, {0.08, 3520.0, 0.45, 0.12}}},
  };
  return sounds;
}

}  // namespace

int MakeMenuSound(const char* number, const char* output_path) {
  char* end = nullptr;
  const long wanted = std::strtol(number, &end, 10);
  const menu_sound_t* sound = nullptr;
  for (const menu_sound_t& s : menu_sounds())
    if (end != number && *end == '\0' && s.number == wanted) sound = &s;
  if (!sound) {
    std::fprintf(stderr, "menu-sound: no menu sound numbered %s (1 to 4 or 87)\n", number);
    return 1;
  }
  const auto count = static_cast<uint32_t>(kRate * sound->seconds);
  std::vector<int16_t> samples(count);
  for (uint32_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0.0;
    for (const note_t& n : sound->notes) {
      if (t < n.start) continue;
      const double u = t - n.start;
      // A 2 ms attack keeps the onset from clicking; a soft octave partial
      // gives the chime its colour.
      const double envelope = std::min(1.0, u / 0.002) * std::exp(-u / n.decay);
      const double phase = 2.0 * M_PI * n.frequency * u;
      v += n.gain * envelope * (std::sin(phase) + 0.25 * std::sin(2.0 * phase));
    }
    samples[i] = static_cast<int16_t>(std::lround(std::tanh(v) * 30000.0));
  }
  // A short fade at the end so the sound stops without a click of its own.
  const uint32_t fade = kRate / 100;
  for (uint32_t i = 0; i < fade && i < count; ++i)
    samples[count - 1 - i] = static_cast<int16_t>(samples[count - 1 - i] * static_cast<double>(i) / fade);

  return WriteContentFile(output_path, MakeWaveFile(1, kRate, samples)) ? 0 : 1;
}

}  // namespace content
