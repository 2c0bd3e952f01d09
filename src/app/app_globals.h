// Process-wide state that start-up fills and the rest of the shell reads: the
// screen geometry, the start-up settings, the volume levels derived from them
// and the flags that mark how far start-up and teardown have gone.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/win_types.h"

// Screen geometry. The desktop is the primary screen's size at entry; the
// configured back buffer is "ScreenWidth" x "ScreenHeight" as the launcher
// leaves it. Both are 1280 x 720 until start-up sets them.
extern int32_t DesktopWidth;
extern int32_t DesktopHeight;
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
// 25 x min(W / 1280, H / 720), truncated; set before the message font loads.
extern int32_t MessageFontHeight;
// The logical 16:9 aspect (read by the launcher, battle and field code) and the
// aspect of the scene rectangle (16:9 until the device exists).
extern double LetterboxAspect;
extern double SceneAspect;

// Flags raised by start-up and read elsewhere.
extern int32_t DeviceReady;      // the scene rectangle is known; the window rectangle may be saved
extern int32_t MainLoopRunning;  // WM_PAINT runs a frame only while set
extern int32_t Quitting;         // set by teardown and by the window's close paths
extern int32_t PadActive;        // a pad was opened at start-up

// The settings under "main" that start-up reads once, in this order (see
// kStartupSettings in startup_settings.h). Each is a 32-bit value; an absent
// or unreadable value keeps the default written here. "MipMap",
// "EnableImageCache", "VoicePower" and the texture filters live with the code
// that uses them.
struct app_settings_t {
  int32_t MsgSkipUnseen = 0;
  int32_t MsgSkipLowCancel = 0;
  int32_t TextSpeed = 8;
  int32_t MsgAutoInterval = 1000;
  int32_t MsgAutoUnit = 60;
  int32_t MsgAutoNoVoiceToSkip = 0;
  int32_t MsgUseRuby = 1;
  int32_t MsgAlreadyColor = 0;
  int32_t MsgBtnAutoHide = 0;
  int32_t VoiceSkip = 0;
  int32_t BackVoice = 1;
  int32_t MasterVolume = 100;
  int32_t SoundVolume = 95;
  int32_t MusicVolume = 35;
  int32_t VoiceVolume = 100;
  int32_t MasterMute = 0;
  int32_t SoundMute = 0;
  int32_t MusicMute = 0;
  int32_t VoiceMute = 0;
  int32_t MusicDevice = 1;
  int32_t AdvEffectEnable = 1;
  int32_t LimitDifferenceCG = 0;
  int32_t PauseInactive = 0;
  int32_t DwmComposition = 1;
  int32_t MovieSkip = 0;
  int32_t EvrMode2 = 0;
  int32_t HSceneSkip = 1;
  int32_t ShadowEnable = 1;
  int32_t GlareEnable = 1;
  int32_t BumpEnable = 1;
  int32_t ReflectLevel = 1;
  int32_t BalloonEnable = 1;
  int32_t BalloonTime = 500;
  int32_t CursorAutoMove = 1;
  int32_t CursorSpeed = 4;
  int32_t CursorImage = 2;
  int32_t WindowDisguiseType = 2;
  int32_t FullScreenDisguiseType = 2;
  int32_t CaptureFormat = 3;
  int32_t BtlSkipEnable = 0;
  int32_t BtlTextVisible = 1;
  int32_t BtlReopen = 1;
  int32_t BtlExclamation = 1;
  int32_t BtlSortMode = 2;
  // Read later in start-up.
  int32_t ConnectNetwork = 0;
  int32_t AutoUpdate = 0;
  int32_t PadEnable = 1;
  int32_t PadState = 0;
};
extern app_settings_t AppSettings;

// The stored online account, kept in its stored (compressed) form; at most
// 260 bytes.
constexpr size_t kUserAccountMax = 260;
extern std::string UserAccount;

// The message window colour as ARGB ("WndColor"), beside its HSV form
// (WndColorHSV of the settings helpers).
constexpr uint32_t kDefaultWndColor = 0x99FFFFFFu;
extern uint32_t WndColor;

// Levels derived from the volume settings: music 0..10,000 linear; the base
// voice level (the current one is VoiceLevel of the sound code, which the
// scenario rescales per character).
extern int32_t MusicLevel;
extern int32_t BaseVoiceLevel;

// Whether the movie player uses the enhanced renderer: "EvrMode2" decides when
// non-zero (positive = yes), else the system's age does.
bool UseEnhancedVideoRenderer();
// True on the two system versions whose desktop composition can be turned off.
bool CanDisableDesktopComposition();

// Puts every value above back to its initial state (tests).
void ResetAppGlobals();
