// The message queue of the window thread and the translation of SDL events
// into window messages.
#include <SDL2/SDL.h>

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/base/text_codec.h"
#include "platform/win32/active_window.h"
#include "platform/win32/backend/message_queue_internal.h"
#include "platform/win32/backend/pointer_tracker.h"
#include "platform/win32/backend/window_internal.h"
#include "platform/win32/event_pump.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/presented_picture.h"
#include "platform/win32/quit_signals.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/timers.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window_class.h"

namespace {

using platform::win32::detail::live;

struct queue_t {
  std::mutex lock;
  std::deque<MSG> posted;
  bool quit = false;
  int quit_code = 0;
  DWORD last_time = 0;
  POINT last_position{};
  bool listening = false;
  // Alt-alone detection for the menu bar.
  bool alt_down = false;
  bool alt_alone = false;
  bool alt_was_alone = false;
};

queue_t& queue() {
  static queue_t q;
  return q;
}

DWORD now_ms() { return static_cast<DWORD>(platform::timer_clock_ms()); }

// Where the pointer was when the event being translated happened.
POINT cursor_screen_position() {
  POINT p{};
  GetCursorPos(&p);
  return p;
}

void post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto& q = queue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.posted.push_back({window, message, wparam, lparam, now_ms(), cursor_screen_position()});
}

// The program's window for an SDL window, when it has a procedure.
HWND target_of(uint32_t sdl_window_id) {
  HWND window = platform::win32::WindowFromSdlId(sdl_window_id);
  return window && window->procedure && !window->destroying ? window : nullptr;
}

WPARAM mouse_key_state(uint32_t buttons) {
  WPARAM state = 0;
  if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
  if (buttons & SDL_BUTTON_X1MASK) state |= MK_XBUTTON1;
  if (buttons & SDL_BUTTON_X2MASK) state |= MK_XBUTTON2;
  const uint16_t mods = platform::win32::detail::tracked_modifiers();
  if (mods & KMOD_SHIFT) state |= MK_SHIFT;
  if (mods & KMOD_CTRL) state |= MK_CONTROL;
  return state;
}

LPARAM point_lparam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

void on_window_event(const SDL_WindowEvent& e) {
  HWND window = target_of(e.windowID);
  if (!window) return;
  RECT client{};
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
      // A focus that arrives with a button held came from a click.
      const bool click = platform::win32::detail::tracked_buttons() != 0;
      post(window, WM_ACTIVATEAPP, TRUE, 0);
      post(window, WM_ACTIVATE, MAKEWPARAM(click ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(window) ? 1 : 0), 0);
      post(window, WM_SETFOCUS, 0, 0);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST:
      platform::win32::CloseMenuBar(0);
      post(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(window) ? 1 : 0), 0);
      post(window, WM_ACTIVATEAPP, FALSE, 0);
      post(window, WM_KILLFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      post(window, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      GetClientRect(window, &client);
      post(window, WM_SIZE, e.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
           point_lparam(client.right, client.bottom));
      window->needs_paint = true;
      ++window->exposures;
      break;
    case SDL_WINDOWEVENT_MOVED: {
      POINT origin{0, 0};
      ClientToScreen(window, &origin);
      post(window, WM_MOVE, 0, point_lparam(origin.x, origin.y));
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
      window->needs_paint = true;
      ++window->exposures;
      break;
    case SDL_WINDOWEVENT_SHOWN:
      // Shown again: nothing is owed a paint, but a picture kept for the
      // window is put back.
      ++window->exposures;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      // The pointer left: the bar's highlight under it goes out.
      platform::win32::MenuBarMouse(window, platform::win32::menu_mouse_t::move, -1, -1);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    default:
      break;
  }
}

void on_key(const SDL_KeyboardEvent& e) {
  auto& q = queue();
  const bool down = e.type == SDL_KEYDOWN;
  const int vk = platform::win32::VirtualKeyFromScancode(e.keysym.scancode);
  if (vk == VK_MENU) {
    if (down && !e.repeat) {
      q.alt_down = true;
      q.alt_alone = true;
    } else if (!down) {
      q.alt_was_alone = q.alt_down && q.alt_alone;
      q.alt_down = false;
    }
  } else if (down) {
    q.alt_alone = false;
  }
  if (!vk) return;
  HWND window = target_of(e.windowID);
  if (!window) window = GetFocus();
  if (!window || !window->procedure) return;
  // A disabled window (under a modal box) takes no presses; releases still
  // go, so nothing it saw go down stays down.
  if (down && !window->enabled) return;
  if (platform::win32::MenuBarActive() && platform::win32::MenuBarKey(vk, down)) return;
  const bool alt = (e.keysym.mod & KMOD_ALT) != 0 || (vk == VK_MENU && down);
  // F10 is a system key as Alt combinations are, and so is Alt itself when
  // released (SDL reports no Alt modifier on that release).
  const bool system = alt || vk == VK_F10 || vk == VK_MENU;
  LPARAM lparam = 1 | (static_cast<LPARAM>(e.keysym.scancode & 0xFF) << 16);
  if (platform::win32::IsExtendedScancode(e.keysym.scancode)) lparam |= 1 << 24;
  if (alt) lparam |= 1 << 29;
  if (e.repeat) lparam |= 1 << 30;
  if (!down) lparam |= static_cast<LPARAM>(static_cast<int32_t>(0xC0000000u));
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  post(window, message, static_cast<WPARAM>(vk), lparam);
}

void on_text(const SDL_TextInputEvent& e) {
  if (platform::win32::detail::tracked_modifiers() & (KMOD_ALT | KMOD_CTRL)) return;
  HWND window = target_of(e.windowID);
  if (!window) window = GetFocus();
  if (!window || !window->procedure || !window->enabled || platform::win32::MenuBarActive()) return;
  // An ANSI window gets its characters in the program's code page, a
  // double-byte character as two messages.
  const std::string bytes = platform::utf8_to_cp932(e.text);
  for (unsigned char byte : bytes) post(window, WM_CHAR, byte, 1);
}

void on_mouse_motion(const SDL_MouseMotionEvent& e) {
  HWND window = target_of(e.windowID);
  if (!window || e.which == SDL_TOUCH_MOUSEID || !window->enabled) return;
  if (platform::win32::MenuBarMouse(window, platform::win32::menu_mouse_t::move, e.x, e.y)) return;
  const int bar = platform::win32::MenuBarHitHeight(window);
  if (e.y < bar) {
    POINT origin{};
    platform::win32::detail::surface_origin(window, &origin);
    post(window, WM_NCMOUSEMOVE, static_cast<WPARAM>(HTMENU), point_lparam(origin.x + e.x, origin.y + e.y));
    return;
  }
  const int strip = platform::win32::detail::menu_strip_height(window);
  const POINT p = platform::win32::PictureFromWindow(window, {e.x, e.y - strip});
  post(window, WM_MOUSEMOVE, mouse_key_state(e.state), point_lparam(p.x, p.y));
}

void on_mouse_button(const SDL_MouseButtonEvent& e) {
  HWND window = target_of(e.windowID);
  if (!window || e.which == SDL_TOUCH_MOUSEID) return;
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  if (down && !window->enabled) return;
  if (platform::win32::MenuBarMouse(
          window, down ? platform::win32::menu_mouse_t::down : platform::win32::menu_mouse_t::up, e.x, e.y))
    return;
  const bool dbl = down && e.clicks >= 2 && (window->class_style & CS_DBLCLKS);
  UINT message = 0;
  WPARAM extra = 0;
  switch (e.button) {
    case SDL_BUTTON_LEFT:
      message = down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
      break;
    case SDL_BUTTON_RIGHT:
      message = down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
      break;
    case SDL_BUTTON_MIDDLE:
      message = down ? (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
      break;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2:
      message = down ? (dbl ? WM_XBUTTONDBLCLK : WM_XBUTTONDOWN) : WM_XBUTTONUP;
      extra = static_cast<WPARAM>(e.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2) << 16;
      break;
    default:
      return;
  }
  const int strip = platform::win32::detail::menu_strip_height(window);
  if (e.y < strip) return;  // a press on the strip that the bar did not want
  const POINT p = platform::win32::PictureFromWindow(window, {e.x, e.y - strip});
  post(window, message, mouse_key_state(platform::win32::detail::tracked_buttons()) | extra,
       point_lparam(p.x, p.y));
}

void on_wheel(const SDL_MouseWheelEvent& e) {
  HWND window = target_of(e.windowID);
  if (!window || e.which == SDL_TOUCH_MOUSEID || e.y == 0 || !window->enabled) return;
  const int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
  const POINT p = cursor_screen_position();
  post(window, WM_MOUSEWHEEL,
       MAKEWPARAM(static_cast<WORD>(mouse_key_state(platform::win32::detail::tracked_buttons())),
                  static_cast<WORD>(static_cast<int16_t>(notches * 120))),
       point_lparam(p.x, p.y));
}

// The first top-level window with a surface (the main window), or null.
HWND first_top_level_window() {
  for (HWND window : platform::win32::detail::windows()) {
    if (window->sdl != nullptr && window->procedure && window->parent == nullptr && !window->destroying)
      return window;
  }
  return nullptr;
}

// SDL's report of the session ending is a quit request: the main window is
// asked to close, as its close box would, so the program ends through its
// normal path. False when there is no such window.
bool on_quit_request() {
  HWND window = first_top_level_window();
  if (window) post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return window != nullptr;
}

// Ctrl+C and SIGTERM (quit_signals.h): the main window gets the message its
// program named for ending without a question. False when there is no window.
bool on_quit_signal() {
  HWND window = first_top_level_window();
  if (window)
    post(window, platform::win32::detail::quit_signal_message(),
         platform::win32::detail::quit_signal_wparam(), 0);
  return window != nullptr;
}

void listener(void*, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      on_quit_request();
      break;
    case SDL_WINDOWEVENT:
      on_window_event(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      on_key(event.key);
      break;
    case SDL_TEXTINPUT:
      on_text(event.text);
      break;
    case SDL_MOUSEMOTION:
      on_mouse_motion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      on_mouse_button(event.button);
      break;
    case SDL_MOUSEWHEEL:
      on_wheel(event.wheel);
      break;
    default:
      break;
  }
}

void timer_sink(HWND window, UINT_PTR id, DWORD) {
  auto& q = queue();
  {
    // WM_TIMER is not queued twice: a late loop sees one firing, as with the
    // system's timers.
    std::lock_guard<std::mutex> guard(q.lock);
    for (const MSG& m : q.posted)
      if (m.message == WM_TIMER && m.hwnd == window && m.wParam == id && m.lParam == 0) return;
  }
  post(window, WM_TIMER, id, 0);
}

void ensure_listening() {
  auto& q = queue();
  // The sink is set each time: another user of the timers may have replaced it.
  platform::set_timer_message_sink(&timer_sink);
  if (q.listening) return;
  q.listening = true;
  platform::EnsureEventSubsystem();
  platform::AddEventListener(&listener, nullptr, platform::kEventOrderWindow);
}

bool matches(const MSG& m, HWND window, UINT first, UINT last) {
  if (window == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (window && m.hwnd != window) {
    return false;
  }
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

}  // namespace

namespace platform::win32::detail {

void forget_window(HWND window) {
  auto& q = queue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.posted.erase(
      std::remove_if(q.posted.begin(), q.posted.end(), [window](const MSG& m) { return m.hwnd == window; }),
      q.posted.end());
  if (MenuBarWindow() == window) CloseMenuBar(0);
}

void clear_queue() {
  auto& q = queue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.posted.clear();
  q.quit = false;
  q.quit_code = 0;
}

std::string title_utf8(const std::string& cp932) { return platform::cp932_to_utf8(cp932); }

bool alt_pressed_alone() { return queue().alt_was_alone; }

}  // namespace platform::win32::detail

namespace platform::win32 {

size_t QueuedMessageCount() {
  auto& q = queue();
  std::lock_guard<std::mutex> guard(q.lock);
  return q.posted.size() + (q.quit ? 1 : 0);
}

void StartMessageTranslation() { ensure_listening(); }

void RawInputToWindow(void*, HWND target, uint32_t sdl_window_id, HRAWINPUT__* packet) {
  HWND window = target;
  if (!live(window)) window = target_of(sdl_window_id);
  if (!window) window = GetFocus();
  if (!live(window) || !window->procedure) return;
  post(window, WM_INPUT, 0 /* RIM_INPUT */, reinterpret_cast<LPARAM>(packet));
}

}  // namespace platform::win32

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!live(window) || !window->procedure) return 0;
  return window->procedure(window, message, wparam, lparam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window && !live(window)) return FALSE;
  post(window, message, wparam, lparam);
  return TRUE;
}

BOOL PostThreadMessageA(DWORD, UINT message, WPARAM wparam, LPARAM lparam) {
  post(nullptr, message, wparam, lparam);
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  auto& q = queue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.quit = true;
  q.quit_code = exit_code;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  if (!message) return FALSE;
  ensure_listening();
  // A signal whose window went meanwhile still ends the loop.
  if (platform::win32::TakeQuitSignal() && !on_quit_signal()) PostQuitMessage(0);
  platform::PumpEvents();
  platform::pump_timers();
  platform::win32::detail::serve_activation_request();
  auto& q = queue();
  {
    std::lock_guard<std::mutex> guard(q.lock);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!matches(*it, window, first, last)) continue;
      *message = *it;
      if (remove & PM_REMOVE) q.posted.erase(it);
      q.last_time = message->time;
      q.last_position = message->pt;
      return TRUE;
    }
    // The quit request comes after every posted message, whatever the filter.
    if (q.quit) {
      *message = {nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, now_ms(), cursor_screen_position()};
      if (remove & PM_REMOVE) q.quit = false;
      return TRUE;
    }
  }
  if (first == 0 && last == 0 ? true : (WM_PAINT >= first && WM_PAINT <= last)) {
    for (HWND w : platform::win32::detail::windows()) {
      if (!w->procedure || !w->needs_paint || w->destroying) continue;
      if (window && window != w) continue;
      // WM_PAINT stays pending until the window is painted.
      *message = {w, WM_PAINT, 0, 0, now_ms(), cursor_screen_position()};
      return TRUE;
    }
  }
  return FALSE;
}

BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last) {
  if (!message) return -1;
  if (window && window != reinterpret_cast<HWND>(-1) && !live(window)) return -1;
  for (;;) {
    if (PeekMessageA(message, window, first, last, PM_REMOVE)) return message->message == WM_QUIT ? 0 : 1;
    WaitMessage();
  }
}

BOOL WaitMessage() {
  ensure_listening();
  if (platform::win32::QueuedMessageCount()) return TRUE;
  // A post from another thread is seen within one short wait.
  const uint32_t until_timer = platform::time_to_next_timer(platform::timer_clock_ms());
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(until_timer, 10)));
  return TRUE;
}

BOOL TranslateMessage(const MSG* message) {
  if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return FALSE;
  // Printable text arrives from the text input; the control characters the
  // keyboard makes are added here.
  WPARAM ch = 0;
  switch (message->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
      ch = message->wParam;
      break;
    default:
      if ((platform::win32::detail::tracked_modifiers() & KMOD_CTRL) && message->wParam >= 'A' &&
          message->wParam <= 'Z')
        ch = message->wParam - 'A' + 1;
      break;
  }
  if (!ch) return FALSE;
  post(message->hwnd, message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, message->lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* message) {
  if (!message) return 0;
  if (message->message == WM_TIMER && message->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(message->lParam);
    proc(message->hwnd, WM_TIMER, message->wParam, message->time);
    return 0;
  }
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

DWORD GetMessageTime() { return queue().last_time; }

DWORD GetMessagePos() {
  const POINT p = queue().last_position;
  return static_cast<DWORD>(static_cast<WORD>(p.x)) | static_cast<DWORD>(static_cast<WORD>(p.y)) << 16;
}
