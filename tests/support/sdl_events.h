// Input for tests: SDL events pushed into SDL's queue (the way real devices
// arrive), then handed out by the event pump; and virtual pads that stay
// attached for the life of the object.
#pragma once

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/win32/event_pump.h"

namespace test_input {

inline void push(SDL_Event& event) {
  event.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&event);
}

inline void key(SDL_Scancode scancode, bool down) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  push(e);
}

inline void motion(int dx, int dy) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  push(e);
}

inline void button(uint8_t sdl_button, bool down) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = sdl_button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  push(e);
}

inline void wheel(int notches, bool flipped = false) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  push(e);
}

inline void focus(uint32_t sdl_window_id, bool gained) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = sdl_window_id;
  push(e);
}

inline size_t pump() { return platform::PumpEvents(); }

// Keeps SDL's video and its GL library loaded for the rest of the test
// program. When the last GL window closes, SDL would otherwise unload the EGL
// driver, whose own allocations then show up as leaks of an unknown module
// that no suppression can name.
inline void hold_video() {
  static const bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
  (void)held;
}

// A virtual pad: a game controller (XInput-like, SDL's standard layout) or a
// plain joystick with the given axes, buttons and hats.
class virtual_pad_t {
 public:
  static virtual_pad_t controller(const char* name = "Test Pad") {
    return virtual_pad_t(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX,
                         0, name);
  }
  static virtual_pad_t joystick(int axes, int buttons, int hats, const char* name = "Test Stick") {
    return virtual_pad_t(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats, name);
  }

  virtual_pad_t(virtual_pad_t&& other) noexcept : joystick_(other.joystick_), id_(other.id_) {
    other.joystick_ = nullptr;
    other.id_ = -1;
  }
  virtual_pad_t& operator=(virtual_pad_t&&) = delete;
  ~virtual_pad_t() { detach(); }

  bool ok() const { return joystick_ != nullptr; }
  SDL_JoystickID id() const { return id_; }
  void axis(int index, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, index, value); }
  void set_button(int index, bool down) { SDL_JoystickSetVirtualButton(joystick_, index, down ? 1 : 0); }
  void hat(int index, uint8_t value) { SDL_JoystickSetVirtualHat(joystick_, index, value); }
  // Controller-layout helpers.
  void button(SDL_GameControllerButton b, bool down) { set_button(b, down); }
  void axis(SDL_GameControllerAxis a, int16_t value) { axis(static_cast<int>(a), value); }

  void detach() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) {
        SDL_JoystickDetachVirtual(i);
        break;
      }
    }
    id_ = -1;
  }

 private:
  virtual_pad_t(SDL_JoystickType type, int axes, int buttons, int hats, const char* name) {
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return;
    id_ = SDL_JoystickGetDeviceInstanceID(index);
    joystick_ = SDL_JoystickOpen(index);
  }

  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

}  // namespace test_input
