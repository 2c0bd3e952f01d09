/*
 * Turns SDL events into the input state that the devices read: a key table by DirectInput code, a
 * ring of recent key changes, mouse button states and a count of pad changes. EnsureInputLayer
 * registers HandleEvent with the event pump, and the getters return what the events have left so
 * far without pumping any themselves. Presses meant for a menu or a disabled window are held back,
 * while releases go into the state. All of it lives in one object behind layer().
 */
#include "platform/dinput/backend/input_events.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstring>

#include "platform/dinput/dinput_keys.h"
#include "platform/dinput/raw_input.h"
#include "platform/win32/active_window.h"
#include "platform/win32/event_pump.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/window.h"
#include "platform/win32/window_class.h"

namespace platform::input {
namespace {

// SDL scancodes (USB usages) to DirectInput codes (scan-code set 1).
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> make_scancode_table() {
  // Starts as zeros, so a scancode not set below has no DirectInput code and its events are
  // dropped.
  std::array<uint8_t, SDL_NUM_SCANCODES> t{};
  // DirectInput letter codes follow the rows of the keyboard, not the alphabet, so they are listed
  // one by one. The digits run in the same order on both sides and can be counted.
  constexpr uint8_t letters[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                                   DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                                   DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
  for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = letters[i];
  for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>(DIK_1 + i);  // 1..9, 0
  // F11 and F12 do not follow F10 in the DirectInput codes, so adding an offset to DIK_F1 would go
  // wrong for them.
  constexpr uint8_t f1_to_f12[12] = {DIK_F1, DIK_F2, DIK_F3, DIK_F4,  DIK_F5,  DIK_F6,
                                     DIK_F7, DIK_F8, DIK_F9, DIK_F10, DIK_F11, DIK_F12};
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = f1_to_f12[i];
  t[SDL_SCANCODE_RETURN] = DIK_RETURN;
  t[SDL_SCANCODE_ESCAPE] = DIK_ESCAPE;
  t[SDL_SCANCODE_BACKSPACE] = DIK_BACK;
  t[SDL_SCANCODE_TAB] = DIK_TAB;
  t[SDL_SCANCODE_SPACE] = DIK_SPACE;
  t[SDL_SCANCODE_MINUS] = DIK_MINUS;
  t[SDL_SCANCODE_EQUALS] = DIK_EQUALS;
  t[SDL_SCANCODE_LEFTBRACKET] = DIK_LBRACKET;
  t[SDL_SCANCODE_RIGHTBRACKET] = DIK_RBRACKET;
  t[SDL_SCANCODE_BACKSLASH] = DIK_BACKSLASH;
  // Two scancodes may share a code; they then share one slot in the key table as well.
  t[SDL_SCANCODE_NONUSHASH] = DIK_BACKSLASH;
  t[SDL_SCANCODE_SEMICOLON] = DIK_SEMICOLON;
  t[SDL_SCANCODE_APOSTROPHE] = DIK_APOSTROPHE;
  t[SDL_SCANCODE_GRAVE] = DIK_GRAVE;
  t[SDL_SCANCODE_COMMA] = DIK_COMMA;
  t[SDL_SCANCODE_PERIOD] = DIK_PERIOD;
  t[SDL_SCANCODE_SLASH] = DIK_SLASH;
  t[SDL_SCANCODE_CAPSLOCK] = DIK_CAPITAL;
  t[SDL_SCANCODE_PRINTSCREEN] = DIK_SYSRQ;
  t[SDL_SCANCODE_SYSREQ] = DIK_SYSRQ;
  t[SDL_SCANCODE_SCROLLLOCK] = DIK_SCROLL;
  t[SDL_SCANCODE_PAUSE] = DIK_PAUSE;
  t[SDL_SCANCODE_INSERT] = DIK_INSERT;
  t[SDL_SCANCODE_HOME] = DIK_HOME;
  t[SDL_SCANCODE_PAGEUP] = DIK_PRIOR;
  t[SDL_SCANCODE_DELETE] = DIK_DELETE;
  t[SDL_SCANCODE_END] = DIK_END;
  t[SDL_SCANCODE_PAGEDOWN] = DIK_NEXT;
  t[SDL_SCANCODE_RIGHT] = DIK_RIGHT;
  t[SDL_SCANCODE_LEFT] = DIK_LEFT;
  t[SDL_SCANCODE_DOWN] = DIK_DOWN;
  t[SDL_SCANCODE_UP] = DIK_UP;
  t[SDL_SCANCODE_NUMLOCKCLEAR] = DIK_NUMLOCK;
  t[SDL_SCANCODE_KP_DIVIDE] = DIK_DIVIDE;
  t[SDL_SCANCODE_KP_MULTIPLY] = DIK_MULTIPLY;
  t[SDL_SCANCODE_KP_MINUS] = DIK_SUBTRACT;
  t[SDL_SCANCODE_KP_PLUS] = DIK_ADD;
  t[SDL_SCANCODE_KP_ENTER] = DIK_NUMPADENTER;
  t[SDL_SCANCODE_KP_1] = DIK_NUMPAD1;
  t[SDL_SCANCODE_KP_2] = DIK_NUMPAD2;
  t[SDL_SCANCODE_KP_3] = DIK_NUMPAD3;
  t[SDL_SCANCODE_KP_4] = DIK_NUMPAD4;
  t[SDL_SCANCODE_KP_5] = DIK_NUMPAD5;
  t[SDL_SCANCODE_KP_6] = DIK_NUMPAD6;
  t[SDL_SCANCODE_KP_7] = DIK_NUMPAD7;
  t[SDL_SCANCODE_KP_8] = DIK_NUMPAD8;
  t[SDL_SCANCODE_KP_9] = DIK_NUMPAD9;
  t[SDL_SCANCODE_KP_0] = DIK_NUMPAD0;
  t[SDL_SCANCODE_KP_PERIOD] = DIK_DECIMAL;
  t[SDL_SCANCODE_KP_EQUALS] = DIK_NUMPADEQUALS;
  t[SDL_SCANCODE_KP_COMMA] = DIK_NUMPADCOMMA;
  t[SDL_SCANCODE_NONUSBACKSLASH] = DIK_OEM_102;
  t[SDL_SCANCODE_APPLICATION] = DIK_APPS;
  t[SDL_SCANCODE_POWER] = DIK_POWER;
  t[SDL_SCANCODE_F13] = DIK_F13;
  t[SDL_SCANCODE_F14] = DIK_F14;
  t[SDL_SCANCODE_F15] = DIK_F15;
  // The Japanese keys: ro, katakana/hiragana, yen, henkan, muhenkan.
  t[SDL_SCANCODE_INTERNATIONAL1] = DIK_ABNT_C1;
  t[SDL_SCANCODE_INTERNATIONAL2] = DIK_KANA;
  t[SDL_SCANCODE_INTERNATIONAL3] = DIK_YEN;
  t[SDL_SCANCODE_INTERNATIONAL4] = DIK_CONVERT;
  t[SDL_SCANCODE_INTERNATIONAL5] = DIK_NOCONVERT;
  t[SDL_SCANCODE_LCTRL] = DIK_LCONTROL;
  t[SDL_SCANCODE_LSHIFT] = DIK_LSHIFT;
  t[SDL_SCANCODE_LALT] = DIK_LMENU;
  t[SDL_SCANCODE_LGUI] = DIK_LWIN;
  t[SDL_SCANCODE_RCTRL] = DIK_RCONTROL;
  t[SDL_SCANCODE_RSHIFT] = DIK_RSHIFT;
  t[SDL_SCANCODE_RALT] = DIK_RMENU;
  t[SDL_SCANCODE_RGUI] = DIK_RWIN;
  t[SDL_SCANCODE_MUTE] = DIK_MUTE;
  t[SDL_SCANCODE_AUDIOMUTE] = DIK_MUTE;
  t[SDL_SCANCODE_VOLUMEUP] = DIK_VOLUMEUP;
  t[SDL_SCANCODE_VOLUMEDOWN] = DIK_VOLUMEDOWN;
  t[SDL_SCANCODE_AUDIONEXT] = DIK_NEXTTRACK;
  t[SDL_SCANCODE_AUDIOPREV] = DIK_PREVTRACK;
  t[SDL_SCANCODE_AUDIOSTOP] = DIK_MEDIASTOP;
  t[SDL_SCANCODE_AUDIOPLAY] = DIK_PLAYPAUSE;
  t[SDL_SCANCODE_MEDIASELECT] = DIK_MEDIASELECT;
  t[SDL_SCANCODE_MAIL] = DIK_MAIL;
  t[SDL_SCANCODE_CALCULATOR] = DIK_CALCULATOR;
  t[SDL_SCANCODE_COMPUTER] = DIK_MYCOMPUTER;
  t[SDL_SCANCODE_AC_SEARCH] = DIK_WEBSEARCH;
  t[SDL_SCANCODE_AC_HOME] = DIK_WEBHOME;
  t[SDL_SCANCODE_AC_BACK] = DIK_WEBBACK;
  t[SDL_SCANCODE_AC_FORWARD] = DIK_WEBFORWARD;
  t[SDL_SCANCODE_AC_STOP] = DIK_WEBSTOP;
  t[SDL_SCANCODE_AC_REFRESH] = DIK_WEBREFRESH;
  t[SDL_SCANCODE_AC_BOOKMARKS] = DIK_WEBFAVORITES;
  t[SDL_SCANCODE_SLEEP] = DIK_SLEEP;
  return t;
}

// Built at compile time, so a lookup is a plain array read with no set-up order to mind.
constexpr auto kScancodeToDik = make_scancode_table();

// State shared by all devices. change_count is the running total of changes, not the number
// stored: the change with serial n sits at n % kKeyChangeHistory until a later one overwrites it.
struct layer_state_t {
  uint8_t keys[256] = {};
  std::array<key_change_t, kKeyChangeHistory> changes{};
  uint32_t change_count = 0;
  bool mouse_buttons[5] = {};
  bool started = false;
  uint32_t listener = 0;
  uint32_t device_changes = 0;
};

layer_state_t& layer() {
  static layer_state_t s;
  return s;
}

void listener(void*, const SDL_Event& event) { HandleEvent(event); }

// A window disabled under a modal box takes no input.
bool disabled(uint32_t window_id) {
  HWND window = platform::win32::WindowFromSdlId(window_id);
  // A window id with no known window counts as not disabled, so its input is let through.
  return window && !IsWindowEnabled(window);
}

// While a menu of a window is open, and for a press or release on a window's
// menu strip, the keyboard and the mouse work the menu: the program below
// sees no press of theirs (releases still count, so nothing stays down).
// Nor does it while its window is disabled.
bool menu_takes(uint32_t window_id, int y) {
  if (platform::win32::MenuBarActive()) return true;
  HWND window = platform::win32::WindowFromSdlId(window_id);
  // The strip is what lies above the client area: if that starts at 20, a click at y 19 belongs to
  // the menu and one at y 20 to the program.
  return window && (!IsWindowEnabled(window) || y < platform::win32::ClientTopInWindow(window));
}

// The result indexes mouse_buttons, and -1 marks a button that is not tracked. SDL numbers the
// middle button before the right one, so the order is spelled out.
int mouse_button_index(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

// May be called again at any time. started is set only at the end, so a failed attempt can be
// repeated, and later calls do nothing.
bool EnsureInputLayer() {
  auto& s = layer();
  if (s.started) return true;
  // Pads keep reporting while the window is in the background; the game
  // decides itself what an inactive window ignores.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (!EnsureEventSubsystem()) return false;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
  platform::win32::TrackActiveWindow();
  // Registered after the steps that can fail, so a repeated attempt does not add the listener
  // twice.
  s.listener = AddEventListener(listener, nullptr, kEventOrderInput);
  s.started = true;
  return true;
}

uint8_t DikFromScancode(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kScancodeToDik[static_cast<size_t>(scancode)];
}

// Points to the live table of 256 bytes, which later events change; a caller that needs a fixed
// picture must copy it.
const uint8_t* KeyTable() { return layer().keys; }

bool MouseButtonDown(int index) { return index >= 0 && index < 5 && layer().mouse_buttons[index]; }

uint32_t DeviceChangeCount() { return layer().device_changes; }

uint32_t KeyChangeCount() { return layer().change_count; }

// Serials count from 0. After 10 changes, 9 is the newest and 10 is refused as not yet made; a
// serial more than kKeyChangeHistory behind the count is refused because its slot has been reused.
bool KeyChangeAt(uint32_t serial, key_change_t* change) {
  const auto& s = layer();
  if (serial >= s.change_count || s.change_count - serial > kKeyChangeHistory) return false;
  *change = s.changes[serial % kKeyChangeHistory];
  return true;
}

void HandleEvent(const SDL_Event& event) {
  auto& s = layer();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      uint8_t code = DikFromScancode(event.key.keysym.scancode);
      if (code == 0) break;
      const uint8_t now = event.type == SDL_KEYDOWN ? 0x80 : 0;
      // Only presses are held back; a release always goes on, so a key held when a menu opens can
      // still come up.
      if (now && (platform::win32::MenuBarActive() || disabled(event.key.windowID))) break;
      // Drops auto-repeat, and also the release of a press that was held back, so the history
      // holds real changes only.
      if (s.keys[code] == now) break;
      s.keys[code] = now;
      // The slot is filled before the count goes up, so the entry gets the old count as its
      // serial.
      s.changes[s.change_count % kKeyChangeHistory] = {code, now != 0, event.key.timestamp};
      ++s.change_count;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also makes mouse events out of touches; those are left out here and in the motion and
      // wheel cases.
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const bool taken = menu_takes(event.button.windowID, event.button.y);
      int index = mouse_button_index(event.button.button);
      // A release is recorded even when the menu takes it, so a button pressed in the program and
      // let go over the strip does not stay down.
      if (index >= 0 && !(down && taken)) s.mouse_buttons[index] = down;
      if (!taken) MakeRawMousePacket(event);
      break;
    }
    case SDL_MOUSEMOTION:
      // Motion has no strip test, unlike the buttons: moving over a closed menu still reaches the
      // program.
      if (event.motion.which != SDL_TOUCH_MOUSEID && !platform::win32::MenuBarActive() &&
          !disabled(event.motion.windowID))
        MakeRawMousePacket(event);
      break;
    case SDL_MOUSEWHEEL:
      if (event.wheel.which != SDL_TOUCH_MOUSEID && !platform::win32::MenuBarActive() &&
          !disabled(event.wheel.windowID))
        MakeRawMousePacket(event);
      break;
    case SDL_WINDOWEVENT:
      // Keys and buttons held while the focus goes are never seen going up
      // (their releases go elsewhere), so they read as up from here on.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        std::memset(s.keys, 0, sizeof(s.keys));
        for (bool& b : s.mouse_buttons) b = false;
      }
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      // A mapped pad raises both a joystick and a controller event, so one plug-in can count
      // twice. Compare the value with an earlier one to see that something changed; it is no
      // number of pads.
      ++s.device_changes;
      break;
    default:
      break;
  }
}

}  // namespace platform::input
