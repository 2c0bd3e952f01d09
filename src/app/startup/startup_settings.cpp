#include "app/startup/startup_settings.h"

#include <cstring>
#include <iterator>

#include "app/app_globals.h"
#include "framework/graphics/graphics_settings.h"
#include "framework/sound/music.h"
#include "framework/sound/volume.h"
#include "plib/registry.h"

namespace {

app_settings_t& s = AppSettings;

const startup_setting_t kSettings[] = {
    {"MsgSkipUnseen", &s.MsgSkipUnseen, 0},
    {"MsgSkipLowCancel", &s.MsgSkipLowCancel, 0},
    {"TextSpeed", &s.TextSpeed, 8},
    {"MsgAutoInterval", &s.MsgAutoInterval, 1000},
    {"MsgAutoUnit", &s.MsgAutoUnit, 60},
    {"MsgAutoNoVoiceToSkip", &s.MsgAutoNoVoiceToSkip, 0},
    {"MsgUseRuby", &s.MsgUseRuby, 1},
    {"MsgAlreadyColor", &s.MsgAlreadyColor, 0},
    {"MsgBtnAutoHide", &s.MsgBtnAutoHide, 0},
    {"VoiceSkip", &s.VoiceSkip, 0},
    {"BackVoice", &s.BackVoice, 1},
    {"MasterVolume", &s.MasterVolume, 100},
    {"SoundVolume", &s.SoundVolume, 95},
    {"MusicVolume", &s.MusicVolume, 35},
    {"VoiceVolume", &s.VoiceVolume, 100},
    {"MasterMute", &s.MasterMute, 0},
    {"SoundMute", &s.SoundMute, 0},
    {"MusicMute", &s.MusicMute, 0},
    {"VoiceMute", &s.VoiceMute, 0},
    {"VoicePower", &VoicePower, 0},
    {"MusicDevice", &s.MusicDevice, 1},
    {"AdvEffectEnable", &s.AdvEffectEnable, 1},
    {"EnableImageCache", &EnableImageCache, 0},
    {"LimitDifferenceCG", &s.LimitDifferenceCG, 0},
    {"PauseInactive", &s.PauseInactive, 0},
    {"MipMap", &MipMap, 1},
    {"DwmComposition", &s.DwmComposition, 1},
    {"MovieSkip", &s.MovieSkip, 0},
    {"EvrMode2", &s.EvrMode2, 0},
    {"HSceneSkip", &s.HSceneSkip, 1},
    {"ShadowEnable", &s.ShadowEnable, 1},
    {"GlareEnable", &s.GlareEnable, 1},
    {"BumpEnable", &s.BumpEnable, 1},
    {"ReflectLevel", &s.ReflectLevel, 1},
    {"BalloonEnable", &s.BalloonEnable, 1},
    {"BalloonTime", &s.BalloonTime, 500},
    {"CursorAutoMove", &s.CursorAutoMove, 1},
    {"CursorSpeed", &s.CursorSpeed, 4},
    {"CursorImage", &s.CursorImage, 2},
    {"WindowDisguiseType", &s.WindowDisguiseType, 2},
    {"FullScreenDisguiseType", &s.FullScreenDisguiseType, 2},
    {"CaptureFormat", &s.CaptureFormat, 3},
    {"BtlSkipEnable", &s.BtlSkipEnable, 0},
    {"BtlTextVisible", &s.BtlTextVisible, 1},
    {"BtlReopen", &s.BtlReopen, 1},
    {"BtlExclamation", &s.BtlExclamation, 1},
    {"BtlSortMode", &s.BtlSortMode, 2},
};

// A 4-byte read straight into the variable; anything else leaves it alone.
void read_dword(const char* name, int32_t* target) {
  int32_t value = 0;
  DWORD size = 0;
  if (ReadRegistryValue(HKEY_CURRENT_USER, "main", name, &value, 0, &size) && size <= sizeof value) {
    *target = value;
  }
}

int32_t to_level(double fraction) {
  const double scaled = fraction * 10000.0;
  const auto level = static_cast<int32_t>(scaled);
  return level < 0 ? 0 : (level > 10000 ? 10000 : level);
}

}  // namespace

const startup_setting_t* StartupSettings(size_t* count) {
  if (count) *count = std::size(kSettings);
  return kSettings;
}

void ReadStartupSettings() {
  for (const startup_setting_t& setting : kSettings) read_dword(setting.name, setting.target);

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
    read_dword("WndColor", &argb);
    WndColor = static_cast<uint32_t>(argb);
  }
}

double VolumeFraction(int32_t setting, int32_t master) {
  const double fraction = static_cast<double>(setting) * master * 100.0 / 1000000.0;
  return fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
}

void ApplyVolumeSettings() {
  if (s.SoundVolume > 100) s.SoundVolume = 95;
  if (s.MusicVolume > 100) s.MusicVolume = 35;
  if (s.VoiceVolume > 100) s.VoiceVolume = 100;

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
