// Shared by the main window's files.
#pragma once

#include "app/window/main_window.h"

namespace main_window_detail {

bool ask(bool (*predicate)());
bool disguise();
bool full_screen_style();
bool key_held(int virtual_key);
void unavailable(const char* what);
void enable_dialog_box(bool enable);
void refresh_mouse_buttons();
void play(const char* name);
bool read_window_rect(RECT* rect);
void write_window_rect(const RECT& rect);

}  // namespace main_window_detail

// WM_COMMAND and WM_INITMENUPOPUP of the main window.
LRESULT HandleMainWindowCommand(HWND window, WPARAM wparam, LPARAM lparam);
void PrepareMainMenuPopup(HMENU popup);
