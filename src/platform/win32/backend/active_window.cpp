#include "platform/win32/active_window.h"

#include <SDL2/SDL.h>

#include "platform/win32/event_pump.h"
#include "platform/win32/window.h"

namespace platform::win32 {
namespace {

struct focus_state_t {
  bool tracking = false;
  uint32_t focused_id = 0;  // SDL window id, 0 = none
  uint32_t losses = 0;
};

focus_state_t& focus() {
  static focus_state_t s;
  return s;
}

void on_event(void*, const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT) return;
  auto& s = focus();
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      s.focused_id = event.window.windowID;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (s.focused_id == event.window.windowID) {
        s.focused_id = 0;
        ++s.losses;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void TrackActiveWindow() {
  auto& s = focus();
  if (s.tracking || !EnsureEventSubsystem()) return;
  // Focus events are heard before anyone else hears the same event.
  if (AddEventListener(on_event, nullptr, kEventOrderInput - 10) == 0) return;
  s.tracking = true;
  if (SDL_Window* window = SDL_GetKeyboardFocus()) s.focused_id = SDL_GetWindowID(window);
}

uint32_t FocusLossCount() { return focus().losses; }

}  // namespace platform::win32

HWND GetActiveWindow() {
  platform::win32::TrackActiveWindow();
  uint32_t id = platform::win32::focus().focused_id;
  // A window closed since it got the focus is no window any more.
  return id ? platform::win32::WindowFromSdlId(id) : nullptr;
}

HWND GetFocus() { return GetActiveWindow(); }
HWND GetForegroundWindow() { return GetActiveWindow(); }
