// Windows of a test class on the offscreen driver, a procedure that records
// what it receives, and SDL events aimed at a window.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "../../support/sdl_events.h"
#include "../gl_driver_pin.h"
#include "platform/win32/window_class.h"

namespace win32_test {

struct received_t {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// The static inside an inline function gives every source file that includes this header the same
// list. It grows until a test or SetUp clears it.
inline std::vector<received_t>& received() {
  static std::vector<received_t> list;
  return list;
}

// What the procedure answers instead of DefWindowProcA, when set.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& answer() {
  static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> f;
  return f;
}

inline LRESULT recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Recording comes first, so a message is listed even when the hook answers it, and it stands
  // before any messages that DefWindowProcA sends while handling it.
  received().push_back({window, message, wparam, lparam});
  LRESULT result = 0;
  // The hook decides by its return value: true ends here with the result it stored, false passes
  // the message on to DefWindowProcA.
  if (answer() && answer()(window, message, wparam, lparam, &result)) return result;
  return DefWindowProcA(window, message, wparam, lparam);
}

// Keeps the order of arrival and repeated messages. An empty wanted list means no filter, so
// everything the window received is returned.
inline std::vector<UINT> messages_of(HWND window, std::initializer_list<UINT> wanted = {}) {
  std::vector<UINT> out;
  for (const auto& r : received()) {
    if (r.window != window) continue;
    if (wanted.size() && std::find(wanted.begin(), wanted.end(), r.message) == wanted.end()) continue;
    out.push_back(r.message);
  }
  return out;
}

// The last record of a message (a zeroed record when none).
inline received_t last_of(UINT message) {
  // Searches from the newest record back and over all windows, so check the record's window where
  // several exist. The zeroed record has a null window.
  for (auto it = received().rbegin(); it != received().rend(); ++it)
    if (it->message == message) return *it;
  return received_t{};
}

class WindowTest : public ::testing::Test {
 protected:
  // Runs once per test class, since the driver has to be chosen before SDL's video starts. The
  // final 0 keeps a driver that the environment already names.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    pin_gl_driver();
    test_input::hold_video();
  }
  // Each test starts with an empty record, no hook and a freshly registered class, matching the
  // reset of the window system in TearDown.
  void SetUp() override {
    received().clear();
    answer() = nullptr;
    WNDCLASSEXA c{};
    c.cbSize = sizeof(c);
    // Without this style a window gets no double-click messages, only a second ordinary press.
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = recording_procedure;
    c.lpszClassName = "test window";
    ASSERT_NE(RegisterClassExA(&c), 0);
  }
  void TearDown() override {
    platform::win32::ResetWindowSystem();
    answer() = nullptr;
  }
  // A shown captioned window, or a message window.
  HWND make_window(bool message_only = false, int width = 320, int height = 200) {
    HWND w = CreateWindowExA(0, "test window", "title", message_only ? 0 : (WS_CAPTION | WS_VISIBLE), 10, 20,
                             width, height, message_only ? HWND_MESSAGE : nullptr, nullptr, nullptr, nullptr);
    // This marks the test as failed but does not stop it, so the null handle still reaches the
    // caller.
    if (!w) ADD_FAILURE() << "no window";
    return w;
  }
  // Dispatches everything queued now.
  static void drain() {
    MSG m;
    // Messages posted while dispatching are taken in the same run, because the loop ends only when
    // the queue is empty. WM_QUIT ends it early and leaves the rest queued.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
};

inline void push_event(SDL_Event& e) {
  e.common.timestamp = SDL_GetTicks();
  // SDL copies the event into its queue, so callers may pass a local variable.
  SDL_PushEvent(&e);
}

// Only the scancode and modifiers are filled in; the key symbol stays 0. The window's SDL id is
// read directly here and in the helpers below, so the handle must not be null.
inline void key_event(HWND window, SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = window->sdl_id;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  push_event(e);
}

// data1 and data2 stay 0, so an event that carries a size or position would report 0 for both.
inline void window_event(HWND window, SDL_WindowEventID id) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window->sdl_id;
  e.window.event = static_cast<Uint8>(id);
  push_event(e);
}

// Takes window pixels. The relative motion and the held-button state stay 0.
inline void mouse_motion(HWND window, int x, int y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window->sdl_id;
  e.motion.x = x;
  e.motion.y = y;
  push_event(e);
}

// Pass clicks = 2 for the second press of a double click.
inline void mouse_button(HWND window, Uint8 button, bool down, int x, int y, Uint8 clicks = 1) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = window->sdl_id;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  push_event(e);
}

inline void text_event(HWND window, const char* utf8) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_TEXTINPUT;
  e.text.windowID = window->sdl_id;
  // Copies at most one byte less than the buffer, and the memset supplies the closing zero. Longer
  // text is cut, possibly inside a character.
  std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
  push_event(e);
}

}  // namespace win32_test
