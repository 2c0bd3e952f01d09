/*
 * Loads the shell's stored settings into their variables and turns the three volume percentages
 * into levels for the sound code. One macro-built table feeds both the reading loop and the span
 * handed to callers. The volume step works on the values in memory, so the settings must be read
 * before it runs.
 */
#include "app/startup/startup_settings.h"

#include <cstring>

#include "app/app_globals.h"
#include "app/settings/volume_levels.h"
#include "framework/graphics/graphics_settings.h"
#include "framework/sound/music.h"
#include "framework/sound/volume.h"
#include "plib/registry.h"

namespace {

#define OSTRAWEN_SHELL_ENTRY(key, ...) &main_setting::key,
#define OSTRAWEN_LOWER_ENTRY(key) &main_setting::key,
const setting_t* const kSettings[] = {OSTRAWEN_STARTUP_SETTINGS(OSTRAWEN_SHELL_ENTRY, OSTRAWEN_LOWER_ENTRY)};
#undef OSTRAWEN_SHELL_ENTRY
#undef OSTRAWEN_LOWER_ENTRY

// A percentage above its range takes its default.
void bound_percentage(const setting_t& setting) {
  if (*setting.value > setting.maximum) ResetSetting(setting);
}

}  // namespace

std::span<const setting_t* const> StartupSettings() { return kSettings; }

void ReadStartupSettings() {
  for (const setting_t* setting : kSettings) ReadSetting(*setting);

  uint8_t bytes[16];
  DWORD size = 0;
  // The four fields are copied from offsets 0, 4, 8 and 12, so a shorter value would leave part of
  // the buffer unset.
  if (ReadRegistryValue(HKEY_CURRENT_USER, "main", "WndColorHSV", bytes, sizeof bytes, &size) &&
      size == sizeof bytes) {
    std::memcpy(&WndColorHSV.hue, bytes, 4);
    std::memcpy(&WndColorHSV.saturation, bytes + 4, 4);
    std::memcpy(&WndColorHSV.value, bytes + 8, 4);
    std::memcpy(&WndColorHSV.alpha, bytes + 12, 4);
  } else {
    // The copy starts from the present colour, so an absent setting writes that same colour back.
    int32_t argb = static_cast<int32_t>(WndColor);
    ReadSetting(main_setting::WndColor.in(&argb));
    WndColor = static_cast<uint32_t>(argb);
  }
}

void ApplyVolumeSettings() {
  bound_percentage(main_setting::SoundVolume);
  bound_percentage(main_setting::MusicVolume);
  bound_percentage(main_setting::VoiceVolume);

  MusicLevel = ComputeMusicLevel(100);
  const int32_t effect_level = ComputeSoundEffectLevel(100);
  BaseVoiceLevel = ComputeVoiceLevel(100);

  SetSeVolumeParams(se_volume_params_t{effect_level, BaseVoiceLevel});
  // Current and target start equal.
  MusicLevels().current = MusicLevel;
  MusicLevels().target = MusicLevel;
}
