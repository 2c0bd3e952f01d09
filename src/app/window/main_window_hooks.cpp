// The shell's own hooks of the main window.
#include <cstring>

#include "app/cursor/cursor.h"
#include "app/device/display_modes.h"
#include "app/dialogs/about_box.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/display_switch_error.h"
#include "app/frame/fps_overlay.h"
#include "app/frame/main_loop.h"
#include "app/frame/screenshot.h"
#include "app/settings/settings_dialog.h"
#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "framework/sound/music.h"
#include "framework/sound/play_sound_effect.h"
#include "platform/base/path_map.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "platform/dinput/key_state.h"
#include "platform/win32/shell.h"
#include "plib/resource_path.h"

namespace {

bool device_exists() { return g_D3DApp && g_D3DApp->device; }
// With no device this answers false, the same as for a windowed one, because the presentation
// parameters are read only after the device check.
bool device_exclusive() { return device_exists() && !g_D3DApp->presentation.Windowed; }
// Tests the capability flag alone, so it can answer true while the application object has no
// device yet.
bool device_can_window() { return g_D3DApp && (g_D3DApp->capability_flags & kD3DCapsWindowedDesktop); }
// TestCooperativeLevel returns D3DERR_DEVICELOST only while the device cannot be reset yet. Once
// it can, the code is D3DERR_DEVICENOTRESET and this turns false, so false does not mean the
// device is ready to draw.
bool device_lost() {
  return device_exists() && g_D3DApp->device->TestCooperativeLevel() == D3DERR_DEVICELOST;
}
HRESULT reset_device() { return g_D3DApp ? g_D3DApp->Reset(&PresentParameters) : E_FAIL; }

bool input_exists() { return g_DIApplication != nullptr; }
HRESULT acquire_keyboard_and_pad(bool acquire) {
  // Held until the return, so the acquire state does not change under another thread that holds
  // InputLock.
  critical_section_t::scoped_t lock(InputLock());
  return DIApplication::SetAcquire(DIAPP_ACQUIRE_KEYBOARD | DIAPP_ACQUIRE_PAD, acquire);
}
void refresh_mouse_buttons() {
  if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
}
LRESULT raw_input(LPARAM packet) {
  // For WM_INPUT the LPARAM is the HRAWINPUT handle itself, hence the cast; without an input
  // object the result is 0.
  return g_DIApplication ? g_DIApplication->OnRawInput(reinterpret_cast<HRAWINPUT>(packet)) : 0;
}
// Takes the same locked path as above but drops the HRESULT, so a failed acquire is not reported
// to the caller.
void set_acquire_all(bool acquire) { acquire_keyboard_and_pad(acquire); }
void pause_music(bool pause) { PauseMusic(pause ? TRUE : FALSE); }

void run_frame() { RunFrame(false); }
void settings_dialog(HWND /*owner*/, UINT command) { OpenSettingsDialog(command); }
HRESULT enable_dialog_box(bool enable) { return EnableDialogBox(enable); }
void toggle_fps_overlay() { FpsOverlayEnabled = FpsOverlayEnabled ? 0 : 1; }
void play_system_sound(const char* name) { PlaySoundEffectNow(name, 100); }
// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative. The toggle bit alone gives 1 and reads as not held.
bool key_held(int virtual_key) { return GetKeyState(virtual_key) < 0; }

bool open_document(const char* target) {
  // ShellExecute returns a number in the form of an HINSTANCE: above 32 means success, while 2,
  // file not found, gives false.
  return reinterpret_cast<intptr_t>(
             ShellExecuteA(g_MainWindow, "open", target, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

// The path is widened from code page 932 for the lookup and converted back to it for the caller.
// No resource path and a file that does not exist both give an empty string, so one test covers
// both.
std::string document_path(const char* name) {
  const char* game_path = GetResourcePath(RESOURCE_FOLDER::DOC, name);
  if (!game_path) return {};
  const auto resolved = platform::resolve_path(platform::cp932_to_wide(game_path));
  return resolved.exists ? platform::utf8_to_cp932(resolved.path) : std::string();
}

bool hardware_cursor() { return HWCursor != 0; }
void show_device_cursor(bool show) { ShowDeviceCursor(show, false); }
void move_device_cursor(int x, int y) {
  if (device_exists()) g_D3DApp->device->SetCursorPosition(x, y, D3DCURSOR_IMMEDIATE_UPDATE);
}

int message_box(HWND owner, const char* text, const char* caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}

}  // namespace

main_window_hooks_t DefaultMainWindowHooks() {
  main_window_hooks_t h{};
  h.run_frame = run_frame;
  h.enable_dialog_box = enable_dialog_box;
  h.device_exists = device_exists;
  h.device_exclusive = device_exclusive;
  h.device_can_window = device_can_window;
  h.device_lost = device_lost;
  h.reset_device = reset_device;
  // Every mode change (and the first one at start-up) puts the stored depth,
  // refresh, sync and multisampling back for the new windowed flag.
  h.apply_display_settings = ApplyDisplaySettings;
  h.input_exists = input_exists;
  h.acquire_keyboard_and_pad = acquire_keyboard_and_pad;
  h.refresh_mouse_buttons = refresh_mouse_buttons;
  h.raw_input = raw_input;
  h.set_acquire_all = set_acquire_all;
  h.pause_music = pause_music;
  h.key_held = key_held;
  h.hardware_cursor = hardware_cursor;
  h.cursor_table_visible = CursorTableVisible;
  h.show_device_cursor = show_device_cursor;
  h.move_device_cursor = move_device_cursor;
  return h;
}

window_command_hooks_t DefaultWindowCommandHooks() {
  // Value-initialised, so upload_dialog, which nothing below assigns, stays null.
  window_command_hooks_t h{};
  h.about_dialog = ShowAboutBox;
  h.settings_dialog = settings_dialog;
  h.display_switch_error = ShowDisplaySwitchError;
  h.support_mail = SendSupportMail;
  h.message_box = message_box;
  h.save_screenshot = SaveScreenshot;
  h.screenshot_folder = ScreenshotFolder;
  h.toggle_fps_overlay = toggle_fps_overlay;
  h.play_system_sound = play_system_sound;
  h.open_document = open_document;
  h.document_path = document_path;
  return h;
}
