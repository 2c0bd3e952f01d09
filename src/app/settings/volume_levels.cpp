/*
 * Turns the percentages and mute flags in AppSettings into working levels. The level functions
 * check the mutes, take one clamped fraction from VolumeFraction and map it to their own scale. No
 * result is kept, so a caller has to ask again after a setting changes.
 */
#include "app/settings/volume_levels.h"

#include <cmath>

#include "app/app_globals.h"
#include "framework/sound/volume.h"

namespace {

const app_settings_t& s = AppSettings;

}  // namespace

double VolumeFraction(int32_t percent, int32_t master, int32_t scale) {
  // Master 50, percent 80 and scale 100 give 400,000 / 1,000,000 = 0.4.
  const double f = static_cast<double>(master) * percent * scale / 1000000.0;
  return f < 0 ? 0 : (f > 1 ? 1 : f);
}

int32_t ComputeMusicLevel(int32_t scale) {
  if (s.MasterMute || s.MusicMute) return 0;
  const auto level = static_cast<int32_t>(VolumeFraction(s.MusicVolume, s.MasterVolume, scale) * 10000.0);
  return level < 0 ? 0 : (level > 10000 ? 10000 : level);
}

int32_t ComputeSoundEffectLevel(int32_t scale) {
  return LinearToVolumeLevel(
      s.MasterMute || s.SoundMute ? 0.0 : VolumeFraction(s.SoundVolume, s.MasterVolume, scale));
}

int32_t ComputeVoiceLevel(int32_t scale) {
  return LinearToVolumeLevel(
      s.MasterMute || s.VoiceMute ? 0.0 : VolumeFraction(s.VoiceVolume, s.MasterVolume, scale));
}

int32_t ComputeMusicAttenuation(int32_t scale) {
  if (s.MasterMute || s.MusicMute) return -10000;
  const double f = VolumeFraction(s.MusicVolume, s.MasterVolume, scale);
  if (f <= 0) return -10000;
  if (f >= 1) return 0;
  // Zero was answered above because log10 has no finite value there.
  const auto v = static_cast<int32_t>(kVolumeLogFactor * std::log10(f));
  return v < -10000 ? -10000 : (v > 0 ? 0 : v);
}
