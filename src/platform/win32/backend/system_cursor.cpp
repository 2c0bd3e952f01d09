#include "platform/win32/system_cursor.h"

#include <SDL2/SDL.h>

#include "platform/win32/backend/pointer_tracker.h"
#include "platform/win32/event_pump.h"
#include "platform/win32/presented_picture.h"
#include "platform/win32/window.h"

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

namespace {

// The origin of the window whose picture is shown scaled, in screen pixels.
bool scaled_window_origin(HWND* window, POINT* origin) {
  *window = platform::win32::ScaledPictureWindow();
  SDL_Window* sdl = platform::win32::SdlWindow(*window);
  if (sdl == nullptr) return false;
  int x = 0, y = 0;
  SDL_GetWindowPosition(sdl, &x, &y);
  *origin = {x, y};
  return true;
}

}  // namespace

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  // Inside the program's windows the events tell where the pointer is (pushed
  // ones too); outside them only the system knows.
  platform::EnsureEventSubsystem();
  int x = 0, y = 0;
  POINT tracked{};
  if (platform::win32::detail::tracked_pointer(&tracked)) {
    x = tracked.x;
    y = tracked.y;
  } else {
    SDL_GetGlobalMouseState(&x, &y);
  }
  *point = {x, y};
  // Over a scaled full-screen picture the screen is the picture.
  HWND window = nullptr;
  POINT origin{};
  if (scaled_window_origin(&window, &origin)) {
    const POINT p = platform::win32::PictureFromWindow(window, {x - origin.x, y - origin.y});
    *point = {p.x + origin.x, p.y + origin.y};
  }
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  HWND window = nullptr;
  POINT origin{};
  if (scaled_window_origin(&window, &origin)) {
    const POINT p = platform::win32::WindowFromPicture(window, {x - origin.x, y - origin.y});
    x = p.x + origin.x;
    y = p.y + origin.y;
  }
  if (!video() || SDL_WarpMouseGlobal(x, y) != 0) return FALSE;
  platform::win32::detail::place_tracked_pointer({x, y});
  return TRUE;
}
