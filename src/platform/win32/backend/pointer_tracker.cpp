/*
 * Follows mouse, key and window events through one listener on the event pump and keeps the latest
 * result in a single shared record. Positions are stored relative to the SDL window and turned
 * into screen points when read, so a window that moves carries the pointer with it. Until
 * track_pointer has registered the listener, only place_tracked_pointer changes the record.
 */
#include "platform/win32/backend/pointer_tracker.h"

#include <SDL2/SDL.h>

#include "platform/win32/backend/window_internal.h"
#include "platform/win32/event_pump.h"
#include "platform/win32/window.h"

namespace platform::win32::detail {
namespace {

struct pointer_state_t {
  bool tracking = false;
  bool inside = false;
  uint32_t window_id = 0;
  int x = 0;  // in the SDL window (menu strip included)
  int y = 0;
  uint32_t buttons = 0;
  uint16_t modifiers = 0;
};

pointer_state_t& pointer() {
  static pointer_state_t s;
  return s;
}

void place(uint32_t window_id, int x, int y) {
  auto& s = pointer();
  s.window_id = window_id;
  s.x = x;
  s.y = y;
  s.inside = true;
}

void on_event(void*, const SDL_Event& event) {
  auto& s = pointer();
  switch (event.type) {
    case SDL_MOUSEMOTION:
      // Mouse events that SDL makes up from touches are left out, here and for the buttons.
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      place(event.motion.windowID, event.motion.x, event.motion.y);
      // A motion event carries the whole button mask, so it replaces the mask and corrects any
      // button event that was missed.
      s.buttons = event.motion.state;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      place(event.button.windowID, event.button.x, event.button.y);
      const uint32_t bit = SDL_BUTTON(event.button.button);
      // With the left button down (mask 1), pressing the right one (bit 4) gives 5; releasing the
      // left then leaves 4.
      s.buttons = event.type == SDL_MOUSEBUTTONDOWN ? s.buttons | bit : s.buttons & ~bit;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      s.modifiers = event.key.keysym.mod;
      break;
    case SDL_WINDOWEVENT:
      // A leave counts only for the window the pointer was last placed in; a late one from the
      // previous window must not undo the move.
      if (event.window.event == SDL_WINDOWEVENT_LEAVE && event.window.windowID == s.window_id)
        s.inside = false;
      // Buttons and keys let go elsewhere are never seen going up.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.modifiers = 0;
      break;
    default:
      break;
  }
}

}  // namespace

void track_pointer() {
  auto& s = pointer();
  // A failed registration leaves the flag false, so the next call tries again.
  if (s.tracking) return;
  // Heard before the input devices and the window layer hear the same event.
  if (AddEventListener(on_event, nullptr, kEventOrderInput - 10) == 0) return;
  s.tracking = true;
}

bool tracked_pointer(POINT* screen) {
  const auto& s = pointer();
  if (!s.inside) return false;
  HWND window = WindowFromSdlId(s.window_id);
  POINT origin{};
  if (!window || !surface_origin(window, &origin)) return false;
  *screen = {origin.x + s.x, origin.y + s.y};
  return true;
}

void place_tracked_pointer(POINT screen) {
  auto& s = pointer();
  // Cleared first, so a point outside all the windows leaves the pointer untracked and
  // tracked_pointer returns false.
  s.inside = false;
  for (HWND window : windows()) {
    POINT origin{};
    if (!window->sdl || !surface_origin(window, &origin)) continue;
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    const int x = screen.x - origin.x, y = screen.y - origin.y;
    // The right and bottom edges are exclusive: a window 640 wide takes x from 0 to 639.
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    place(window->sdl_id, x, y);
    return;
  }
}

uint32_t tracked_buttons() { return pointer().buttons; }

uint16_t tracked_modifiers() { return pointer().modifiers; }

}  // namespace platform::win32::detail
