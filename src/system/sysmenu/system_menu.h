// The system menu: the in-game menu of seven items the player opens with F6,
// the window menu's command 41024 or pad button 9 (save, load, screen mode,
// settings, back to the title, quit, back).
#pragma once

#include <cstdint>
#include <string>

#include "system/toplevel/toplevel_menu.h"

// The window command that toggles the system menu, and the commands it posts.
constexpr UINT kCommandToggleSystemMenu = 41024;
constexpr UINT kCommandScreenMode = 41004;
constexpr UINT kCommandSettings = 41012;
constexpr UINT kCommandBackToTitle = 41002;
// Posted after a screen-mode switch so the mode item is relabelled.
constexpr UINT kMessageScreenModeChanged = 1109;

// The values of the items (0 for a disabled one).
enum system_menu_value_t : int32_t {
  kSystemMenuDisabled = 0,
  kSystemMenuSave = 1,
  kSystemMenuLoad = 2,
  kSystemMenuBack = 3,
  kSystemMenuScreenMode = 4,
  kSystemMenuSettings = 5,
  kSystemMenuTitle = 6,
  kSystemMenuQuit = 7,
};

// Item colours.
constexpr D3DCOLOR kSystemItemEnabled = 0xFFFFFFFFu;
constexpr D3DCOLOR kSystemItemDisabled = 0xFF808080u;

class system_menu_t : public toplevel_menu_ex {
 public:
  system_menu_t();

  void on_decide(menu2::CMenu2& menu, bool decided, const menu2::cell_t* cell) override;
  bool on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
};

// The screen-mode item's label for the current mode (UTF-8; items hold it
// in Shift-JIS).
const char* screen_mode_label();
// An item's value: its integer value, 0 for anything else.
int32_t system_item_value(const menu2::CMenu2Item& item);

bool open_system_menu();
bool can_open_system_menu();
bool toggle_system_menu();
