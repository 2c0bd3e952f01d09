// The sounds of the sample scene, synthesised:
//
//   make_content voice-line SEED OUTPUT.ogg   a spoken-like line: syllables of a
//       voiced tone with a few formant-like harmonics, each with its own rise
//       and fall, so its loudness moves as speech does (the portraits' lip
//       sync follows it); mono 22,050 Hz Ogg Vorbis. SEED varies pitch, pace
//       and length.
//   make_content music-loop OUTPUT.wav        eight seconds of soft chords, each
//       swelling from silence and back, so the loop has no seam; 16-bit
//       stereo 44,100 Hz.
//   make_content ambient-sound OUTPUT.wav     three seconds of rain-like noise
//       whose ends meet, for a looping channel; 16-bit mono 22,050 Hz.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/sound/ogg_vorbis_encoder.h"
#include "output.h"
#include "wave_file.h"

namespace content {
namespace {

int16_t to_sample(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000.0)); }

}  // namespace

int MakeVoiceLine(const char* seed_text, const char* output_path) {
  const long seed = std::strtol(seed_text, nullptr, 10);
  constexpr long kRate = 22050;
  const double pitch = 190.0 + 25.0 * static_cast<double>(seed % 4);
  const int syllables = 5 + static_cast<int>(seed % 3);
  const double syllable = 0.17 + 0.02 * static_cast<double>(seed % 2);
  const double seconds = syllables * syllable + 0.25;
  const auto frames = static_cast<size_t>(seconds * kRate);
  noise_t noise;
  noise.state += static_cast<uint32_t>(seed);
  std::vector<double> loudness(static_cast<size_t>(syllables));
  for (double& l : loudness) l = 0.45 + 0.5 * (noise.next() * 0.5 + 0.5);

  std::vector<float> mono(frames);
  double phase = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int n = static_cast<int>(t / syllable);
    double envelope = 0;
    if (n < syllables) {
      // A syllable rises fast and falls slower, with a short gap after it.
      const double u = (t - n * syllable) / syllable;
      envelope =
          loudness[static_cast<size_t>(n)] * (u < 0.15 ? u / 0.15 : std::max(0.0, 1.0 - (u - 0.15) / 0.7));
    }
    // The pitch drifts down over the line and bends within each syllable.
    const double f = pitch * (1.0 - 0.12 * t / seconds) * (1.0 + 0.04 * std::sin(2 * M_PI * t / syllable));
    phase += 2 * M_PI * f / kRate;
    const double voiced = 0.6 * std::sin(phase) + 0.25 * std::sin(2 * phase) +
                          0.12 * std::sin(3 * phase + 0.3 * std::sin(t * 9));
    mono[i] = static_cast<float>(envelope * (voiced + 0.03 * noise.next()) * 0.7);
  }
  const std::string ogg = EncodeOggVorbis(1, kRate, frames, [&](size_t first, size_t count, float** buffer) {
    std::copy_n(mono.begin() + static_cast<std::ptrdiff_t>(first), count, buffer[0]);
  });
  if (ogg.empty()) {
    std::fprintf(stderr, "%s: the Vorbis encoder refused the line\n", output_path);
    return 1;
  }
  return WriteContentFile(output_path, std::vector<uint8_t>(ogg.begin(), ogg.end())) ? 0 : 1;
}

int MakeMusicLoop(const char* output_path) {
  constexpr uint32_t kRate = 44100;
  constexpr double kChord = 2.0;  // seconds per chord, four chords
  const double chords[4][3] = {
      {220.0, 277.0, 330.0}, {196.0, 247.0, 294.0}, {174.5, 220.0, 261.5}, {196.0, 247.0, 293.5}};
  const auto frames = static_cast<size_t>(4 * kChord * kRate);
  std::vector<int16_t> samples(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int c = static_cast<int>(t / kChord) % 4;
    const double u = t - c * kChord;
    // Each chord swells in and out again within its time.
    const double envelope = std::sin(M_PI * u / kChord);
    double left = 0, right = 0;
    for (int k = 0; k < 3; ++k) {
      const double tone = std::sin(2 * M_PI * chords[c][k] * u) + 0.3 * std::sin(4 * M_PI * chords[c][k] * u);
      left += tone * (k == 2 ? 0.6 : 1.0);
      right += tone * (k == 0 ? 0.6 : 1.0);
    }
    const double bass = 0.8 * std::sin(M_PI * chords[c][0] * u);
    samples[2 * i] = to_sample(0.16 * envelope * (left + bass));
    samples[2 * i + 1] = to_sample(0.16 * envelope * (right + bass));
  }
  return WriteContentFile(output_path, MakeWaveFile(2, kRate, samples)) ? 0 : 1;
}

int MakeAmbientSound(const char* output_path) {
  constexpr uint32_t kRate = 22050;
  const auto frames = static_cast<size_t>(3 * kRate);
  const size_t overlap = kRate / 4;
  // Noise low-passed twice, with scattered drops; the last quarter second is
  // blended into the first so the loop point is smooth.
  std::vector<double> rain(frames + overlap);
  noise_t noise;
  double a = 0, b = 0;
  for (double& v : rain) {
    a += 0.35 * (noise.next() - a);
    b += 0.5 * (a - b);
    v = 0.5 * b;
    if (noise.next() > 0.9996) v += 0.4;
  }
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) {
    double v = rain[i];
    if (i < overlap) {
      const double w = static_cast<double>(i) / overlap;
      v = w * rain[i] + (1 - w) * rain[frames + i];
    }
    samples[i] = to_sample(v);
  }
  return WriteContentFile(output_path, MakeWaveFile(1, kRate, samples)) ? 0 : 1;
}

}  // namespace content
