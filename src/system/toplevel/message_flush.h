// Dropping the main window's pending keyboard or mouse-button messages, so a
// key or click that closed a menu does not reach what lies underneath. A quit
// request met on the way is posted again, never lost.
#pragma once

#include <functional>

#include "platform/base/win_types.h"
#include "platform/win32/window_class.h"

// The queue the flushes work on: the program's own by default; tests put a
// queue of their own in.
struct flush_queue_t {
  std::function<BOOL(MSG* message, HWND window, UINT first, UINT last, UINT remove)> peek;
  std::function<BOOL(HWND window, UINT message, WPARAM wparam, LPARAM lparam)> post;
  std::function<HWND()> main_window;
};
flush_queue_t& FlushQueue();
// The program's own queue and main window.
flush_queue_t DefaultFlushQueue();

// WM_KEYDOWN to WM_UNICHAR.
void FlushKeyMessages();
// WM_LBUTTONDOWN to WM_XBUTTONDBLCLK.
void FlushMouseMessages();
