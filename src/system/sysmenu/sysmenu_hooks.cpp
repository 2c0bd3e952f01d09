/*
 * Builds the default table of callbacks through which the menus reach the scenario, movies, screen
 * mode, input, native dialogs and sounds. One table serves the whole process and is handed out by
 * reference, so replacing a member takes effect at its next use.
 */
#include "system/sysmenu/sysmenu_hooks.h"

#include "app/frame/main_loop.h"
#include "app/hooks/scenario_hooks.h"
#include "app/window/main_window.h"
#include "framework/input/di_application.h"
#include "framework/movie/ds_movie9.h"
#include "platform/dialog/dialog.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/window_class.h"
#include "system/toplevel/message_flush.h"
#include "system/toplevel/system_voice.h"

namespace {

sysmenu_hooks_t defaults() {
  sysmenu_hooks_t h;
  // The scenario's hook is looked up at each call, so one installed later still counts; without it
  // every flag reads false.
  h.system_flag = [](int32_t flag) {
    return ScenarioHooks().system_flag && ScenarioHooks().system_flag(flag);
  };
  h.movie_playing = [] { return IsMoviePlaying(); };
  h.full_screen = [] { return WindowedStyle == 0; };
  // A tap between two frames counts as down for the frame after it.
  h.key_down = [](uint8_t key) {
    return g_DIApplication &&
           ((g_DIApplication->keys[key] & 0x80) != 0 || g_DIApplication->KeyPressedSincePoll(key));
  };
  h.read_mouse = [] {
    if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
  };
  h.native_box = [](const char* text, const char* caption, UINT style) {
    // MessageBoxA blocks until answered, so the dialog switch stays on for the whole life of the
    // box.
    EnableDialogBox(true);
    const int result = MessageBoxA(g_MainWindow, text, caption, style);
    EnableDialogBox(false);
    return result;
  };
  h.play_sound = [](const char* name) { PlaySystemSound(name); };
  h.cursor_client_position = [](POINT& point) {
    return GetCursorPos(&point) && ScreenToClient(g_MainWindow, &point);
  };
  return h;
}

}  // namespace

sysmenu_hooks_t& SysmenuHooks() {
  static sysmenu_hooks_t hooks = defaults();
  return hooks;
}

void ResetSysmenuHooks() { SysmenuHooks() = defaults(); }

void PostToMainWindow(UINT message, WPARAM wparam, LPARAM lparam) {
  const flush_queue_t& queue = FlushQueue();
  // Without a poster the message is dropped.
  if (queue.post) queue.post(queue.main_window ? queue.main_window() : nullptr, message, wparam, lparam);
}
