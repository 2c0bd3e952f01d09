// The "Script" process's window-message hook: movies stopped by a key or a
// click, the links driven by keys and the pointer, and wheel notches turned
// into Up and Down keys.
#include "app/cursor/cursor.h"
#include "app/frame/main_loop.h"
#include "app/hooks/disguise_hooks.h"
#include "framework/input/di_application.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window.h"
#include "script/choice_services.h"
#include "script/scenario_process.h"
#include "script/scenario_state.h"

namespace {

bool frames_suspended() { return DialogBoxMode || (DisguiseHooks().active && DisguiseHooks().active()); }

// A playing movie is stopped; the dialog-box mode is turned on and off so
// the device and the cursor come back, and the mouse buttons are read again
// so the stopping click is not taken twice.
void stop_movie_if_playing() {
  if (!ChoiceServices().MoviePlaying()) return;
  ChoiceServices().StopMovie();
  EnableDialogBox(true);
  EnableDialogBox(false);
  if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
}

LRESULT key_down(WPARAM key) {
  if (key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE) stop_movie_if_playing();
  if (Scenario().input_locked) return 0;
  switch (key) {
    case VK_RETURN:
      ChoiceServices().ChooseHoveredLink();
      return 0;
    case VK_ESCAPE:
    case VK_SPACE:
      ChoiceServices().CancelLinks(false);
      return 0;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      ChoiceServices().MoveToNextLink(static_cast<int32_t>(key));
      return 0;
    default:
      return 1;
  }
}

}  // namespace

LRESULT ScenarioProcessMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (frames_suspended()) return 1;
  ScenarioRunState& state = Scenario();
  switch (message) {
    case WM_KEYDOWN:
      return key_down(wparam);
    case WM_MOUSEMOVE:
      SetMouseCursorKind(ChoiceServices().MoviePlaying() ? 0 : 1);
      ChoiceServices().HoverLinkAt(static_cast<int16_t>(LOWORD(lparam)),
                                   static_cast<int16_t>(HIWORD(lparam)));
      return 0;
    case WM_LBUTTONDOWN:
      if (state.input_locked) return 0;
      // The click chooses what is under it, also when the pointer stood
      // still while the links came up under it.
      ChoiceServices().HoverLinkAt(static_cast<int16_t>(LOWORD(lparam)),
                                   static_cast<int16_t>(HIWORD(lparam)));
      ChoiceServices().ChooseHoveredLink();
      stop_movie_if_playing();
      return 0;
    case WM_RBUTTONDOWN:
      stop_movie_if_playing();
      if (!state.input_locked) ChoiceServices().CancelLinks(true);
      return 0;
    case WM_MOUSEWHEEL:
      state.wheel_remainder += static_cast<int16_t>(HIWORD(wparam));
      if (state.wheel_remainder <= -120) {
        PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
        state.wheel_remainder = -(-state.wheel_remainder % 120);
      }
      if (state.wheel_remainder >= 120) {
        PostMessageA(window, WM_KEYDOWN, VK_UP, 0);
        state.wheel_remainder %= 120;
      }
      return 0;
    default:
      return 1;
  }
}
