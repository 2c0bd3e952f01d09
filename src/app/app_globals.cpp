/*
 * Holds the program-wide screen, state, settings and volume values, and answers two questions
 * about the Windows version from the collected system flags. ResetAppGlobals repeats the starting
 * values of the definitions, so a default changed in one place must change in the other.
 */
#include "app/app_globals.h"

#include "plib/system_information.h"

int32_t DesktopWidth = 1280;
int32_t DesktopHeight = 720;
int32_t ScreenWidth = 1280;
int32_t ScreenHeight = 720;
int32_t MessageFontHeight = 25;
double LetterboxAspect = 16.0 / 9.0;
double SceneAspect = 16.0 / 9.0;

int32_t DeviceReady = 0;
int32_t MainLoopRunning = 0;
int32_t Quitting = 0;
int32_t PadActive = 0;
uint8_t AppClosing = 0;

app_settings_t AppSettings;
std::string UserAccount;
uint32_t WndColor = kDefaultWndColor;

int32_t MusicLevel = 0;
int32_t BaseVoiceLevel = 0;

bool UseEnhancedVideoRenderer() {
  // A nonzero setting overrides the system: 1 gives true, -1 gives false, and 0 falls through to
  // the version test.
  if (AppSettings.EvrMode2 != 0) return AppSettings.EvrMode2 > 0;
  return (CollectSystemInformation().os_flags & OS_VISTA_OR_LATER) != 0;
}

bool CanDisableDesktopComposition() {
  const uint32_t flags = CollectSystemInformation().os_flags;
  // True from Vista up to, but not including, Windows 8, where composition can no longer be turned
  // off.
  return (flags & OS_VISTA_OR_LATER) != 0 && (flags & OS_8_OR_LATER) == 0;
}

void ResetAppGlobals() {
  DesktopWidth = ScreenWidth = 1280;
  DesktopHeight = ScreenHeight = 720;
  MessageFontHeight = 25;
  LetterboxAspect = SceneAspect = 16.0 / 9.0;
  DeviceReady = MainLoopRunning = Quitting = PadActive = 0;
  AppClosing = 0;
  AppSettings = app_settings_t{};
  UserAccount.clear();
  WndColor = kDefaultWndColor;
  MusicLevel = BaseVoiceLevel = 0;
}
