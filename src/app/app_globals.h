// Process-wide state that start-up fills and the rest of the shell reads: the
// screen geometry, the start-up settings, the volume levels derived from them
// and the flags that mark how far start-up and teardown have gone.
#pragma once

#include <cstdint>
#include <string>

#include "app/settings/main_settings.h"
#include "platform/base/win_types.h"
#include "plib/setting.h"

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
// Set by the window procedure when the application quits; from then on the
// battle screen's sound fade takes no more sounds.
extern uint8_t AppClosing;

// The shell's settings under "main" (settings/main_settings.h), each a 32-bit
// value starting at its default, and their declarations main_setting::<key>.
// "MusicDevice", "MipMap", "EnableImageCache", "ShaderEnable", "VoicePower",
// "PadEnable", "PadState" and the texture filters live with the code that
// uses them.
#define OSTRAWEN_SETTING_MEMBER(key, initial, ...) int32_t key = initial;
#define OSTRAWEN_NO_MEMBER(key)
struct app_settings_t {
  OSTRAWEN_STARTUP_SETTINGS(OSTRAWEN_SETTING_MEMBER, OSTRAWEN_NO_MEMBER)
  OSTRAWEN_LATER_SETTINGS(OSTRAWEN_SETTING_MEMBER)
};
#undef OSTRAWEN_SETTING_MEMBER
#undef OSTRAWEN_NO_MEMBER
extern app_settings_t AppSettings;

namespace main_setting {
#define OSTRAWEN_SETTING_DECLARATION(key, initial, ...) \
  inline constexpr setting_t key{#key, &AppSettings.key, initial, __VA_ARGS__};
#define OSTRAWEN_NO_DECLARATION(key)
OSTRAWEN_STARTUP_SETTINGS(OSTRAWEN_SETTING_DECLARATION, OSTRAWEN_NO_DECLARATION)
OSTRAWEN_LATER_SETTINGS(OSTRAWEN_SETTING_DECLARATION)
#undef OSTRAWEN_SETTING_DECLARATION
#undef OSTRAWEN_NO_DECLARATION
}  // namespace main_setting

// The stored online account, kept in its stored (compressed) form; at most
// 260 bytes.
constexpr size_t kUserAccountMax = 260;
extern std::string UserAccount;

// The message window colour as ARGB ("WndColor"), beside its HSV form
// (WndColorHSV of the settings helpers).
constexpr uint32_t kDefaultWndColor = 0x99FFFFFFu;
extern uint32_t WndColor;

// Values under "main" that the shell reads where it needs them.
namespace main_setting {
inline constexpr stored_key_t Fullscreen{"Fullscreen", 0};
inline constexpr stored_key_t Fullcolor{"Fullcolor", 1};
inline constexpr stored_key_t Vsync{"Vsync", 1};
// WndColor's stored form (start-up reads it only when no HSV form is stored).
inline constexpr stored_key_t WndColor{"WndColor", static_cast<int32_t>(kDefaultWndColor)};
// Only ever deleted here (the misc page's reset).
inline constexpr stored_key_t AdvNude{"AdvNude", 0};
}  // namespace main_setting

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
