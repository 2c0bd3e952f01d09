// What the older list menu serves the window procedure: a first look at
// every message. Null: the messages go on untouched.
#pragma once

#include "platform/base/win_types.h"

struct list_menu_hooks_t {
  // True when the list menu handled the message.
  bool (*message)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
};

// The one table, filled by the list menu's wiring.
inline list_menu_hooks_t& ListMenuHooks() {
  static constinit list_menu_hooks_t table{};
  return table;
}
