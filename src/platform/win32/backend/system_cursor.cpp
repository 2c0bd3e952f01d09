#include "platform/win32/system_cursor.h"

#include <SDL2/SDL.h>

#include "platform/win32/backend/pointer_tracker.h"
#include "platform/win32/event_pump.h"

namespace {

struct cursor_state_t {
  HCURSOR current = nullptr;
  int counter = 0;
  SDL_Cursor* blank = nullptr;
};

cursor_state_t& state() {
  static cursor_state_t s;
  return s;
}

HCURSOR arrow() {
  static char token;
  return reinterpret_cast<HCURSOR>(&token);
}

bool video() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// A transparent pointer: hides the system arrow without disabling SDL's
// cursor display, which a device cursor set later relies on.
SDL_Cursor* blank_cursor() {
  auto& s = state();
  if (!s.blank) {
    static const Uint8 zero[4] = {0, 0, 0, 0};
    s.blank = SDL_CreateCursor(zero, zero, 8, 1, 0, 0);
  }
  return s.blank;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return name == IDC_ARROW ? arrow() : nullptr; }

HCURSOR SetCursor(HCURSOR cursor) {
  auto& s = state();
  const HCURSOR previous = s.current;
  s.current = cursor == arrow() ? cursor : nullptr;
  if (video()) {
    if (s.current) {
      SDL_SetCursor(SDL_GetDefaultCursor());
    } else if (SDL_GetCursor() == SDL_GetDefaultCursor()) {
      if (SDL_Cursor* blank = blank_cursor()) SDL_SetCursor(blank);
    }
  }
  return previous;
}

HCURSOR GetCursor() { return state().current; }

int ShowCursor(BOOL show) {
  auto& s = state();
  s.counter += show ? 1 : -1;
  if (video()) SDL_ShowCursor(s.counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return s.counter;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  // Inside the program's windows the events tell where the pointer is (pushed
  // ones too); outside them only the system knows.
  platform::EnsureEventSubsystem();
  if (platform::win32::detail::tracked_pointer(point)) return TRUE;
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  *point = {x, y};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (!video() || SDL_WarpMouseGlobal(x, y) != 0) return FALSE;
  platform::win32::detail::place_tracked_pointer({x, y});
  return TRUE;
}
