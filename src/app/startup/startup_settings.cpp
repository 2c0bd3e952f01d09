#include "app/startup/startup_settings.h"

#include <cstring>

#include "app/app_globals.h"
#include "framework/graphics/graphics_settings.h"
#include "framework/sound/music.h"
#include "framework/sound/volume.h"
#include "plib/registry.h"

namespace {

app_settings_t& s = AppSettings;

#define OSTRAWEN_SHELL_ENTRY(key, ...) &main_setting::key,
#define OSTRAWEN_LOWER_ENTRY(key) &main_setting::key,
const setting_t* const kSettings[] = {OSTRAWEN_STARTUP_SETTINGS(OSTRAWEN_SHELL_ENTRY, OSTRAWEN_LOWER_ENTRY)};
#undef OSTRAWEN_SHELL_ENTRY
#undef OSTRAWEN_LOWER_ENTRY

// A percentage above its range takes its default.
void bound_percentage(const setting_t& setting) {
  if (*setting.value > setting.maximum) ResetSetting(setting);
}

int32_t to_level(double fraction) {
  const double scaled = fraction * 10000.0;
  const auto level = static_cast<int32_t>(scaled);
  return level < 0 ? 0 : (level > 10000 ? 10000 : level);
}

}  // namespace

std::span<const setting_t* const> StartupSettings() { return kSettings; }

void ReadStartupSettings() {
  for (const setting_t* setting : kSettings) ReadSetting(*setting);

  uint8_t bytes[16];
  DWORD size = 0;
  if (ReadRegistryValue(HKEY_CURRENT_USER, "main", "WndColorHSV", bytes, sizeof bytes, &size) &&
      size == sizeof bytes) {
    std::memcpy(&WndColorHSV.hue, bytes, 4);
    std::memcpy(&WndColorHSV.saturation, bytes + 4, 4);
    std::memcpy(&WndColorHSV.value, bytes + 8, 4);
    std::memcpy(&WndColorHSV.alpha, bytes + 12, 4);
  } else {
    int32_t argb = static_cast<int32_t>(WndColor);
    ReadSetting(main_setting::WndColor.in(&argb));
    WndColor = static_cast<uint32_t>(argb);
  }
}

double VolumeFraction(int32_t setting, int32_t master) {
  const double fraction = static_cast<double>(setting) * master * 100.0 / 1000000.0;
  return fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
}

void ApplyVolumeSettings() {
  bound_percentage(main_setting::SoundVolume);
  bound_percentage(main_setting::MusicVolume);
  bound_percentage(main_setting::VoiceVolume);

  const bool master_mute = s.MasterMute != 0;
  MusicLevel = master_mute || s.MusicMute ? 0 : to_level(VolumeFraction(s.MusicVolume, s.MasterVolume));
  const int32_t effect_level =
      master_mute || s.SoundMute ? 0 : LinearToVolumeLevel(VolumeFraction(s.SoundVolume, s.MasterVolume));
  BaseVoiceLevel =
      master_mute || s.VoiceMute ? 0 : LinearToVolumeLevel(VolumeFraction(s.VoiceVolume, s.MasterVolume));

  SetSeVolumeParams(se_volume_params_t{effect_level, BaseVoiceLevel});
  MusicLevels().current = MusicLevel;
  MusicLevels().target = MusicLevel;
}
