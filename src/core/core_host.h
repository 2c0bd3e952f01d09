// What the engine core asks of the layers above it: the shell (main window,
// settings, the frame's device poll, the mouse cursor), the system layer
// (open top-level menus and their listeners) and the clock. The owners fill
// these at start-up; the defaults run headless (no window, no menus).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/win_types.h"

namespace plovik::core {

class core_t;

// Called with (opened, interrupted, core, value) when the first top-level
// menu opens (true) and when the last one has closed (false); `interrupted`
// tells that a menu was closed by something other than the player backing
// out (a load, a reset). The value is always 0.
using toplevel_listener_t = void (*)(bool opened, bool interrupted, core_t* core, int value);

struct host_t {
  // The main window; null while there is none.
  std::function<HWND()> main_window;
  // The active window is the main window.
  std::function<bool()> main_window_active;
  // The "PauseInactive" setting.
  std::function<bool()> pause_inactive;
  // The frame's poll: polls the input devices and posts the system-menu
  // command when the pad's menu button was just pressed.
  std::function<void()> poll_devices;
  // The mouse position in the main window's client area; false when unknown.
  std::function<bool(float& x, float& y)> cursor_client_position;
  // The program's cursor kind (0 none, 1 pointer, 2 over something, 4 rebuild
  // now); `reapply` makes the cursor be applied again at once.
  std::function<void(int32_t kind, bool reapply)> set_cursor_kind;
  // Number of open top-level menus (system menu, message boxes, save/load).
  std::function<size_t()> toplevel_menu_count;
  std::function<void(toplevel_listener_t, core_t*)> add_toplevel_listener;
  std::function<void(toplevel_listener_t, core_t*)> remove_toplevel_listener;
  // The "WheelEnable" setting.
  std::function<bool()> wheel_enabled;
  // Seconds of the monotonic clock.
  std::function<double()> now;
};

// The hooks in force, filled with the defaults on first use.
host_t& host();
// Puts every hook back to its default (tests).
void reset_host();

}  // namespace plovik::core
