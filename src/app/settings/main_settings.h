// The shell's 32-bit settings under "main": each one's key, default and range,
// written once. The key is also the name of its member of AppSettings
// (app_globals.h), which is made from these lists together with its
// main_setting:: declaration; the start-up reader, the settings pages and the
// launcher reach every setting through that declaration.
#pragma once

#include <cstdint>
#include <limits>

#define OSTRAWEN_ANY std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()

// The settings start-up reads at once, in reading order: SHELL(key, default,
// minimum, maximum) for a member of AppSettings, LOWER(key) for a setting
// declared beside its variable in a lower library.
#define OSTRAWEN_STARTUP_SETTINGS(SHELL, LOWER) \
  SHELL(MsgSkipUnseen, 0, 0, 1)                 \
  SHELL(MsgSkipLowCancel, 0, 0, 1)              \
  SHELL(TextSpeed, 8, 0, 12)                    \
  SHELL(MsgAutoInterval, 1000, 300, 2000)       \
  SHELL(MsgAutoUnit, 60, 10, 100)               \
  SHELL(MsgAutoNoVoiceToSkip, 0, 0, 1)          \
  SHELL(MsgUseRuby, 1, 0, 1)                    \
  SHELL(MsgAlreadyColor, 0, 0, 1)               \
  SHELL(MsgBtnAutoHide, 0, 0, 1)                \
  SHELL(VoiceSkip, 0, 0, 1)                     \
  SHELL(BackVoice, 1, 0, 1)                     \
  SHELL(MasterVolume, 100, 0, 100)              \
  SHELL(SoundVolume, 95, 0, 100)                \
  SHELL(MusicVolume, 35, 0, 100)                \
  SHELL(VoiceVolume, 100, 0, 100)               \
  SHELL(MasterMute, 0, 0, 1)                    \
  SHELL(SoundMute, 0, 0, 1)                     \
  SHELL(MusicMute, 0, 0, 1)                     \
  SHELL(VoiceMute, 0, 0, 1)                     \
  LOWER(VoicePower)                             \
  LOWER(MusicDevice)                            \
  SHELL(AdvEffectEnable, 1, 0, 1)               \
  LOWER(EnableImageCache)                       \
  SHELL(LimitDifferenceCG, 0, 0, 1)             \
  SHELL(PauseInactive, 0, 0, 1)                 \
  LOWER(MipMap)                                 \
  SHELL(DwmComposition, 1, 0, 1)                \
  SHELL(MovieSkip, 0, 0, 1)                     \
  SHELL(EvrMode2, 0, -1, 1)                     \
  SHELL(HSceneSkip, 1, 0, 1)                    \
  SHELL(ShadowEnable, 1, 0, 1)                  \
  SHELL(GlareEnable, 1, 0, 1)                   \
  SHELL(BumpEnable, 1, 0, 1)                    \
  SHELL(ReflectLevel, 1, OSTRAWEN_ANY)          \
  SHELL(BalloonEnable, 1, 0, 1)                 \
  SHELL(BalloonTime, 500, 0, 1500)              \
  SHELL(CursorAutoMove, 1, 0, 1)                \
  SHELL(CursorSpeed, 4, 1, 4)                   \
  SHELL(CursorImage, 2, OSTRAWEN_ANY)           \
  SHELL(WindowDisguiseType, 2, 0, 3)            \
  SHELL(FullScreenDisguiseType, 2, 0, 3)        \
  SHELL(CaptureFormat, 3, 0, 3)                 \
  SHELL(BtlSkipEnable, 0, 0, 1)                 \
  SHELL(BtlTextVisible, 1, 0, 1)                \
  SHELL(BtlReopen, 1, 0, 1)                     \
  SHELL(BtlExclamation, 1, 0, 1)                \
  SHELL(BtlSortMode, 2, 0, 3)

// Members of AppSettings that later steps of start-up read. The network
// switches are asked for on the first run; the launcher keeps 1 as their
// default.
#define OSTRAWEN_LATER_SETTINGS(SHELL) \
  SHELL(ConnectNetwork, 1, 0, 1)       \
  SHELL(AutoUpdate, 1, 0, 1)
