// A person's keyboard and mouse for the road runner: each call pushes the SDL
// events the desktop would send to the game's window (a key's press and
// release, the pointer's movement, a button's press and release, the wheel)
// into SDL's event queue, where the program's own event pump finds them at
// the next frame and the window and input layers translate them exactly as
// they translate a person's input. Everything pushed between two frames
// arrives before the next frame, in the order it was pushed, so a tap or a
// click made in one call falls inside one frame.
//
// Keys are virtual-key codes (VK_RETURN, VK_F6, 'Y'); positions are in the
// game's screen (the configured back buffer, ScreenWidth × ScreenHeight:
// 1280 × 720 on a large desktop, 800 × 600 on the offscreen driver's small
// one), mapped onto the main window's client area.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/app_globals.h"
#include "app/window/main_window.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window.h"
#include "platform/win32/window_class.h"

namespace sample_road::player {

namespace detail {

struct state_t {
  int x = -1;  // the pointer in the SDL window, -1 before it first moved
  int y = -1;
  uint32_t buttons = 0;  // SDL button mask
  uint16_t modifiers = 0;
};
inline state_t state;

inline uint32_t window_id() { return g_MainWindow ? g_MainWindow->sdl_id : 0; }

inline void push(SDL_Event& event) {
  event.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&event);
}

// SDL's scancode for a virtual key, found once from the window layer's own
// table the other way round.
inline SDL_Scancode scancode_of(int virtual_key) {
  static const std::array<SDL_Scancode, 256> table = [] {
    std::array<SDL_Scancode, 256> t{};
    for (int code = SDL_NUM_SCANCODES - 1; code > 0; --code) {
      const int vk = platform::win32::VirtualKeyFromScancode(code);
      if (vk > 0 && vk < 256) t[static_cast<size_t>(vk)] = static_cast<SDL_Scancode>(code);
    }
    // The left-hand keys stand for the either-hand names.
    t[VK_SHIFT] = SDL_SCANCODE_LSHIFT;
    t[VK_CONTROL] = SDL_SCANCODE_LCTRL;
    t[VK_MENU] = SDL_SCANCODE_LALT;
    t[VK_RETURN] = SDL_SCANCODE_RETURN;
    return t;
  }();
  return virtual_key > 0 && virtual_key < 256 ? table[static_cast<size_t>(virtual_key)]
                                              : SDL_SCANCODE_UNKNOWN;
}

inline uint16_t modifier_of(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LSHIFT:
      return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
      return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL:
      return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
      return KMOD_RCTRL;
    case SDL_SCANCODE_LALT:
      return KMOD_LALT;
    case SDL_SCANCODE_RALT:
      return KMOD_RALT;
    default:
      return 0;
  }
}

inline void key(int virtual_key, bool down) {
  const SDL_Scancode code = scancode_of(virtual_key);
  if (code == SDL_SCANCODE_UNKNOWN) {
    ADD_FAILURE() << "no key for virtual key " << virtual_key;
    return;
  }
  // As SDL reports them: a modifier key's own press already counts.
  const uint16_t bit = modifier_of(code);
  state.modifiers = down ? state.modifiers | bit : state.modifiers & ~bit;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = window_id();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  e.key.keysym.mod = state.modifiers;
  push(e);
}

// The SDL window's point of a point of the game's screen: the client area
// scaled from the back buffer, below the menu strip.
inline SDL_Point to_window(int x, int y) {
  RECT client{};
  GetClientRect(g_MainWindow, &client);
  POINT corner{0, 0};
  ClientToScreen(g_MainWindow, &corner);
  int left = 0, top = 0;
  if (g_MainWindow && g_MainWindow->sdl) SDL_GetWindowPosition(g_MainWindow->sdl, &left, &top);
  const int width = ScreenWidth > 0 ? ScreenWidth : static_cast<int>(client.right);
  const int height = ScreenHeight > 0 ? ScreenHeight : static_cast<int>(client.bottom);
  return {static_cast<int>(corner.x - left) + (width > 0 ? x * client.right / width : x),
          static_cast<int>(corner.y - top) + (height > 0 ? y * client.bottom / height : y)};
}

inline void motion_to(SDL_Point p) {
  if (p.x == state.x && p.y == state.y) return;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window_id();
  e.motion.state = state.buttons;
  e.motion.x = p.x;
  e.motion.y = p.y;
  e.motion.xrel = state.x < 0 ? 0 : p.x - state.x;
  e.motion.yrel = state.y < 0 ? 0 : p.y - state.y;
  state.x = p.x;
  state.y = p.y;
  push(e);
}

inline void button(uint8_t which, bool down) {
  const uint32_t bit = SDL_BUTTON(which);
  state.buttons = down ? state.buttons | bit : state.buttons & ~bit;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = window_id();
  e.button.button = which;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = state.x;
  e.button.y = state.y;
  push(e);
}

inline void window_event(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window_id();
  e.window.event = static_cast<uint8_t>(what);
  push(e);
}

}  // namespace detail

// The desktop hands the main window the keyboard focus, as a window manager
// does for a new window (the road runner does this once the window stands).
inline void focus() { detail::window_event(SDL_WINDOWEVENT_FOCUS_GAINED); }
// The focus goes to another program.
inline void blur() { detail::window_event(SDL_WINDOWEVENT_FOCUS_LOST); }
// The window's close box.
inline void close_box() { detail::window_event(SDL_WINDOWEVENT_CLOSE); }

// The pointer comes to rest at the right end of the window's menu strip,
// over nothing (the road runner puts it there when the window gets the focus).
inline void rest_pointer() {
  RECT client{};
  GetClientRect(g_MainWindow, &client);
  detail::motion_to({static_cast<int>(client.right) - 2, 1});
}

// A key goes down, or comes up.
inline void press(int virtual_key) { detail::key(virtual_key, true); }
inline void release(int virtual_key) { detail::key(virtual_key, false); }
// A key pressed and released at once (both inside one frame).
inline void tap(int virtual_key) {
  press(virtual_key);
  release(virtual_key);
}

// Characters typed on the keyboard (ASCII letters, digits and blanks): each
// key goes down, the desktop hands the window the character it typed, and
// the key comes up, all inside one frame.
inline void type(const char* text) {
  for (const char* c = text; *c; ++c) {
    const char upper = *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    press(upper);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = detail::window_id();
    e.text.text[0] = *c;
    detail::push(e);
    release(upper);
  }
}

// The pointer moves to a point of the game's screen (back-buffer pixels).
inline void move(int x, int y) { detail::motion_to(detail::to_window(x, y)); }
// The left (or another SDL) button goes down at a point, or comes up where
// the pointer is.
inline void button_down(int x, int y, uint8_t which = SDL_BUTTON_LEFT) {
  move(x, y);
  detail::button(which, true);
}
inline void button_up(uint8_t which = SDL_BUTTON_LEFT) { detail::button(which, false); }
// The same at a point of the window itself (its menu bar above the client
// area included), in the window's own pixels.
inline void click_window(int x, int y) {
  detail::motion_to({x, y});
  detail::button(SDL_BUTTON_LEFT, true);
  detail::button(SDL_BUTTON_LEFT, false);
}
// A click: to the point, press and release inside one frame.
inline void click(int x, int y) {
  button_down(x, y);
  button_up();
}
inline void right_click(int x, int y) {
  button_down(x, y, SDL_BUTTON_RIGHT);
  button_up(SDL_BUTTON_RIGHT);
}
// Notches of the wheel where the pointer is: positive away from the player.
inline void wheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = detail::window_id();
  e.wheel.y = notches;
  e.wheel.preciseY = static_cast<float>(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = detail::state.x;
  e.wheel.mouseY = detail::state.y;
  detail::push(e);
}

// Forgets the keys, buttons and pointer of the last run, and what it pushed
// and no frame took.
inline void reset() {
  detail::state = detail::state_t{};
  if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace sample_road::player
