// What the screen disguise serves the window procedure, the frame and the
// cursor. It has no subsystem yet: every slot stays null, which reads as
// "no disguise" (predicates false, actions nothing).
#pragma once

#include "platform/base/win_types.h"

struct disguise_hooks_t {
  // Active now; while active it sees every window message first (0 = swallowed).
  bool (*active)();
  LRESULT (*message)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The window menu's 画面偽装: may it be turned on now; turn it on or off.
  bool (*possible)();
  void (*toggle)();
  // WM_CLOSE while active: 1 ignore, 2 ask (also when absent), else close.
  int (*close_answer)();
  // The ShowWindow command that minimises the full-screen window; 0 none.
  int (*minimise_command)();
  // While active: may the frame be presented.
  bool (*allows_present)();
};

// The one table, filled by the disguise's own wiring.
inline disguise_hooks_t& DisguiseHooks() {
  static constinit disguise_hooks_t table{};
  return table;
}
