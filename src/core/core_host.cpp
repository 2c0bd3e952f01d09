/*
 * Holds the single table of hooks through which the core reaches the window, settings, input
 * devices, cursor and clock. The table is built by the first call of host() and handed out by
 * reference, so an owner replaces a hook by assigning to its field. reset_host() overwrites the
 * whole table, dropping whatever was assigned before.
 */
#include "core/core_host.h"

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/frame/main_loop.h"
#include "framework/input/di_application.h"
#include "platform/win32/active_window.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/window_class.h"
#include "plib/clock.h"

namespace plovik::core {

namespace {

host_t defaults() {
  host_t h;
  h.main_window = [] { return InputWindow(); };
  h.main_window_active = [] {
    const HWND main = InputWindow();
    // GetActiveWindow gives null when the thread has no active window, so without the null test a
    // missing main window would count as active.
    return main != nullptr && GetActiveWindow() == main;
  };
  h.pause_inactive = [] { return AppSettings.PauseInactive != 0; };
  h.poll_devices = [] { PollInputForFrame(); };
  h.cursor_client_position = [](float& x, float& y) {
    POINT point{};
    const HWND main = InputWindow();
    if (!main || !GetCursorPos(&point) || !ScreenToClient(main, &point)) return false;
    x = static_cast<float>(point.x);
    y = static_cast<float>(point.y);
    return true;
  };
  // Kind 4 makes the cursor be applied again at once.
  h.set_cursor_kind = [](int32_t kind, bool reapply) {
    if (reapply && kind != 4) SetMouseCursorKind(4);
    SetMouseCursorKind(kind);
  };
  h.toplevel_menu_count = [] { return size_t{0}; };
  h.add_toplevel_listener = [](toplevel_listener_t, core_t*) {};
  h.remove_toplevel_listener = [](toplevel_listener_t, core_t*) {};
  h.wheel_enabled = [] { return true; };
  h.now = [] { return GetMonotonicTime(); };
  return h;
}

}  // namespace

host_t& host() {
  static host_t hooks = defaults();
  return hooks;
}

void reset_host() { host() = defaults(); }

}  // namespace plovik::core
