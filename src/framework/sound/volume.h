// Volume arithmetic of the sound layer. Volumes are DirectSound attenuations
// in hundredths of a decibel (0 full, -10,000 silent); pans run from -10,000
// (left) to 10,000 (right); linear levels map to attenuation by 3,320 × log10.
// Settings-derived levels are attenuation + 10,000 (0 silent to 10,000 full).
#pragma once

#include <cstdint>

#include "plib/setting.h"

// The double nearest to 33.2 × 100: one unit in the last place above 3,320.
constexpr double kVolumeLogFactor = 3320.0000000000005;

// A linear level to a volume: -10,000 at 0 and below, 0 at 1 and above, else
// 3,320 × log10 (level) truncated toward zero and clamped to -10,000..0.
int32_t LinearToVolume(double level);
// A pan of -1..1 to a DirectSound pan (see the definition for the curve).
int32_t PanFromLinear(double pan);
// A volume scaled by a linear factor: to linear (clamped to 0..1), times the
// factor, back with LinearToVolume.
int32_t ScaleVolume(int32_t volume, double factor);
// A fraction to a level 0..10,000 (attenuation + 10,000).
int32_t LinearToVolumeLevel(double fraction);

// The process-wide levels of sound effects and voices, 0..10,000. Set by
// start-up and the sound page; the battle screen zeroes them while it skips.
extern int32_t SoundEffectLevel;
extern int32_t VoiceLevel;

// The "VoicePower" setting: voices are decoded at double amplitude while on.
extern int32_t VoicePower;
namespace main_setting {
inline constexpr setting_t VoicePower{"VoicePower", &::VoicePower, 0, 0, 1};
}  // namespace main_setting

struct se_volume_params_t {
  int32_t sound_effect_level;
  int32_t voice_level;
};
void SetSeVolumeParams(const se_volume_params_t& params);
