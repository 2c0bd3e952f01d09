// What the system menu and the message boxes ask of the rest of the program:
// the scenario's system flags, the movie player, the screen mode, the save
// and load menus (absent until they exist: "not available"), the keyboard,
// the native message box and the sounds. Tests put doubles in.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"

struct sysmenu_hooks_t {
  // A system flag of the scenario (0 loading, 1 saving, 2 back to the title
  // allowed; 7 native message boxes).
  std::function<bool(int32_t flag)> system_flag;
  std::function<bool()> movie_playing;
  std::function<bool()> full_screen;
  // Opens a save (load) menu of the system menu's chain; false when it could
  // not. Empty: the menu does not exist yet and nothing opens.
  std::function<bool()> open_save_menu;
  std::function<bool()> open_load_menu;
  // Whether a DirectInput key is down this tick.
  std::function<bool(uint8_t key)> key_down;
  // Re-reads the mouse buttons.
  std::function<void()> read_mouse;
  // MessageBoxA on the main window between EnableDialogBox on and off.
  std::function<int(const char* text, const char* caption, UINT style)> native_box;
  // A system sound ("se001", "se002", "se003").
  std::function<void(const char* name)> play_sound;
  // The pointer in client coordinates, for the move posted before the
  // settings dialog; false when unknown.
  std::function<bool(POINT& point)> cursor_client_position;
};

sysmenu_hooks_t& SysmenuHooks();
// Puts every default back (tests).
void ResetSysmenuHooks();

// Posts a message to the main window (through the program's queue).
void PostToMainWindow(UINT message, WPARAM wparam, LPARAM lparam);
