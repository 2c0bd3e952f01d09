// Shared inside the window layer: what the window calls need from the queue
// and the menu bar.
#pragma once

#include <string>

#include "platform/win32/window.h"

namespace platform::win32::detail {

// Drops the window's queued messages (it is being destroyed).
void forget_window(HWND window);
// Drops every queued message and the quit request.
void clear_queue();
// The window title as UTF-8 for SDL.
std::string title_utf8(const std::string& cp932);
// True when the last Alt press saw no other key before its release.
bool alt_pressed_alone();
// Opens the window's menu bar for keyboard use (`key` is the mnemonic
// character of a title, which opens that title, or 0 for the first; a
// character no title has opens nothing).
void open_menu_bar(HWND window, int key);

}  // namespace platform::win32::detail
