// The shell's registration: which of its components fill the start-up hooks,
// the frame's services, the window procedure's hooks and the movie player's
// display hooks. It runs first of all subsystems (main.cpp) and puts the
// tables it owns back to their defaults before filling them.
#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/dialogs/unclean_exit_notice.h"
#include "app/frame/frame_participants.h"
#include "app/frame/main_loop.h"
#include "app/launcher/launcher.h"
#include "app/online/screenshot_upload.h"
#include "app/online/update_dialog.h"
#include "app/settings/message_font.h"
#include "app/settings/settings_misc_page.h"
#include "app/settings/voice_page.h"
#include "app/startup/startup.h"
#include "app/window/main_window.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/movie/ds_movie9.h"
#include "platform/dialog/dialog.h"
#include "platform/win32/accelerators.h"
#include "platform/win32/window.h"
#include "platform/win32/window_class.h"
#include "plib/string_cast.h"

namespace {

void destroy_main_window(HWND window) {
  if (IsWindow(window)) DestroyWindow(window);
}

// Accelerator table 104 on the message's window; loaded on first use.
bool translate_accelerator(MSG* message) {
  static HACCEL table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(kMainAcceleratorResource));
  return table && message->hwnd && TranslateAcceleratorA(message->hwnd, table, message) != 0;
}

// The settings page's reset returns to the image in force now.
bool load_cursor_table() {
  const bool loaded = LoadCursorTable();
  RememberStartupCursorImage();
  return loaded;
}

// The upload dialog takes the screenshot's path as program text.
void upload_dialog(HWND owner, const wchar_t* path) {
  const plovik::basic_string_t<char> text = to_string_t(std::wstring(path ? path : L""));
  RunScreenshotUpload(owner, text.c_str());
}

// True when an update installer was started and the program should end.
bool run_update_check() { return CheckForUpdate(g_MainWindow) == 1; }
void set_cursor_kind(int32_t kind) { SetMouseCursorKind(kind); }

bool switch_display_mode(bool full_screen) {
  return SwitchDisplayMode(full_screen ? kModeFullScreen : kModeWindow, nullptr);
}
bool windowed_style() { return WindowedStyle != 0; }
void post_to_main_window(UINT message, WPARAM wparam, LPARAM lparam) {
  if (g_MainWindow) PostMessageA(g_MainWindow, message, wparam, lparam);
}
// After a display switch the cursor is applied anew: kind 4 marks it not applied.
void cursor_reapply() {
  CursorKind = 4;
  UpdateMouseCursor(0);
}
void cursor_update(double step) {
  UpdateMouseCursor(step);
  MoveCursorTowardTarget(step);
}
void dialog_box_cursor() { SetMouseCursorKind(4); }

}  // namespace

void register_app() {
  startup_hooks_t& h = StartupHooks;
  h.unclean_exit_notice = RunUncleanExitNotice;
  h.load_cursor_table = load_cursor_table;
  h.load_message_font = LoadMessageFont;
  h.load_voice_switches = LoadCharacterVoiceSwitches;
  h.run_launcher = RunLauncher;
  h.create_main_window = CreateMainWindow;  // finds a running copy through the user-folder lock
  h.apply_window_mode = ApplyWindowMode;
  h.restore_window_position = RestoreWindowPosition;
  h.start_gdiplus = GDIPLUS::Initialize;
  h.set_cursor_kind = set_cursor_kind;
  h.translate_accelerator = translate_accelerator;
  h.release_mouse_cursor = ReleaseMouseCursor;
  h.release_fonts = D3DFont::ReleaseAll;
  h.shutdown_gdiplus = GDIPLUS::Shutdown;
  h.destroy_main_window = destroy_main_window;

  h.run_update_check = run_update_check;

  MainWindowHooks = DefaultMainWindowHooks();
  WindowCommandHooks = DefaultWindowCommandHooks();
  WindowCommandHooks.upload_dialog = upload_dialog;
  CursorBackend = DefaultCursorBackend();

  MovieDisplayHooks.main_window = [] { return g_MainWindow; };
  MovieDisplayHooks.windowed = windowed_style;
  MovieDisplayHooks.switch_display_mode = SwitchDisplayMode;

  frame_services_t& s = FrameServices;
  s = DefaultFrameServices();
  // The framework's sprites and planes; later subsystems add theirs.
  FrameParticipants = DefaultFrameParticipants();
  s.switch_display_mode = switch_display_mode;
  s.windowed_style = windowed_style;
  s.post_to_main_window = post_to_main_window;
  s.movie_playing = IsMoviePlaying;
  s.cursor_update = cursor_update;
  s.cursor_reapply = cursor_reapply;
  s.cursor_draw = DrawSoftwareCursor;
  s.dialog_box_cursor = dialog_box_cursor;
}
