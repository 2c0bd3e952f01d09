/*
 * Converts linear factors to the logarithmic volume, pan and level scales, all by way of
 * log_volume, and holds the process-wide levels that SetSeVolumeParams replaces.
 */
#include "framework/sound/volume.h"

#include <cmath>

int32_t SoundEffectLevel = 10000;
int32_t VoiceLevel = 10000;
int32_t VoicePower = main_setting::VoicePower.initial;

namespace {
int32_t clamp_i(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
// 3,320 × log10 (x) truncated toward zero; only for 0 < x.
int32_t log_volume(double x) {
  double v = std::trunc(kVolumeLogFactor * std::log10(x));
  if (v < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
}  // namespace

int32_t LinearToVolume(double level) {
  // Written negated so that NaN counts as silence too. A level of 0.5 gives -999.
  if (!(level > 0.0)) return -10000;
  if (level >= 1.0) return 0;
  return clamp_i(log_volume(level), -10000, 0);
}

int32_t PanFromLinear(double pan) {
  if (pan == 0.0) return 0;
  if (pan < 0.0) {
    if (pan <= -1.0) return -10000;
    return clamp_i(log_volume(1.0 + pan), -10000, 0);
  }
  if (pan >= 1.0) return 10000;
  return clamp_i(-log_volume(1.0 - pan), 0, 10000);
}

int32_t ScaleVolume(int32_t volume, double factor) {
  double linear;
  if (volume <= -10000) {
    linear = 0.0;
  } else if (volume >= 0) {
    linear = 1.0;
  } else {
    // Inverts log_volume: -999 returns to about 0.5, and a factor of 0.5 then gives -1998.
    linear = std::pow(10.0, volume / 100.0 / 33.2);
    if (linear > 1.0) linear = 1.0;
    if (linear < 0.0) linear = 0.0;
  }
  return LinearToVolume(linear * factor);
}

int32_t LinearToVolumeLevel(double fraction) {
  if (!(fraction > 0.0)) return 0;
  if (fraction >= 1.0) return 10000;
  int32_t v = log_volume(fraction);
  if (v >= 0) return 10000;
  if (v < -9999) return 0;
  return v + 10000;
}

void SetSeVolumeParams(const se_volume_params_t& params) {
  SoundEffectLevel = params.sound_effect_level;
  VoiceLevel = params.voice_level;
}
