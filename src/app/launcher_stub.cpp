/*
 * Sets up the screen size and window mode from the settings, then asks whether to start the game.
 * The settings are loaded before the question, so they are in place for either answer.
 */
#include "app/launcher_stub.h"

#include <string>

#include "app/app_globals.h"
#include "framework/graphics/d3d_application.h"
#include "platform/dialog/dialog.h"
#include "platform/text_codec.h"
#include "plib/registry.h"

namespace {

const std::string& text(const char* utf8, std::string& cache) {
  if (cache.empty()) cache = platform::utf8_to_cp932(utf8);
  return cache;
}

}  // namespace

const char* LauncherStubText() {
  static std::string cache;
  return text("ゲームを開始しますか？", cache).c_str();
}

const char* LauncherStubCaption() {
  static std::string cache;
  return text("ostrawen_9", cache).c_str();
}

void LoadLauncherScreenSettings() {
  const auto width = static_cast<int32_t>(ReadMainSetting("ScreenWidth", 1280));
  const auto height = static_cast<int32_t>(ReadMainSetting("ScreenHeight", 720));
  // One bad value discards both: 1920 x 0 becomes 1280 x 720, never a mix such as 1920 x 720.
  const bool valid = width > 0 && height > 0;
  ScreenWidth = valid ? width : 1280;
  ScreenHeight = valid ? height : 720;
  PresentParameters.BackBufferWidth = static_cast<UINT>(ScreenWidth);
  PresentParameters.BackBufferHeight = static_cast<UINT>(ScreenHeight);
  // The setting and the field have opposite meanings, hence the swap.
  PresentParameters.Windowed = ReadMainSetting("Fullscreen", 0) != 0 ? FALSE : TRUE;
}

INT_PTR RunLauncherStub() {
  LoadLauncherScreenSettings();
  if (!platform::dialog::HasDisplay()) return IDOK;
  const int answer =
      MessageBoxA(nullptr, LauncherStubText(), LauncherStubCaption(), MB_OKCANCEL | MB_ICONQUESTION);
  // Any answer but cancel starts the game.
  return answer == IDCANCEL ? IDCANCEL : IDOK;
}
