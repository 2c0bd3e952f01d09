/*
 * Answers the Win32 key state calls from the input layer's own tables. Mouse virtual keys are
 * taken first and go to MouseButtonDown; any other key goes through a 256-entry table, built at
 * compile time, that turns a virtual key into at most two DirectInput codes to look up in
 * KeyTable. No state is kept here, so an answer is as recent as the events the input layer has
 * handled.
 */
#include "platform/dinput/key_state.h"

#include <array>

#include "platform/dinput/backend/input_events.h"
#include "platform/dinput/dinput_keys.h"

namespace {

// Up to two DirectInput codes per virtual key: the either-hand keys (Shift,
// Ctrl, Alt) and Enter, which the keypad has twice.
struct vk_keys_t {
  // Code 0 means no key: a default entry matches nothing, and a key with one code leaves second at
  // 0.
  uint8_t first = 0;
  uint8_t second = 0;
};

constexpr std::array<vk_keys_t, 256> make_vk_table() {
  std::array<vk_keys_t, 256> t{};
  // DirectInput codes follow key positions, not the alphabet, so the letters need a list in A to Z
  // order.
  constexpr uint8_t letters[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                                   DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                                   DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
  for (int i = 0; i < 26; ++i) t['A' + i] = {letters[i]};
  t['0'] = {DIK_0};
  // Works because the codes for 1 to 9 are consecutive: '5' gives DIK_1 + 4, which is DIK_5. The
  // code for 0 comes after 9, hence its own line above.
  for (int i = 1; i <= 9; ++i) t['0' + i] = {static_cast<uint8_t>(DIK_1 + i - 1)};
  constexpr uint8_t fkeys[12] = {DIK_F1, DIK_F2, DIK_F3, DIK_F4,  DIK_F5,  DIK_F6,
                                 DIK_F7, DIK_F8, DIK_F9, DIK_F10, DIK_F11, DIK_F12};
  for (int i = 0; i < 12; ++i) t[VK_F1 + i] = {fkeys[i]};
  constexpr uint8_t pad[10] = {DIK_NUMPAD0, DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD4,
                               DIK_NUMPAD5, DIK_NUMPAD6, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9};
  for (int i = 0; i < 10; ++i) t[VK_NUMPAD0 + i] = {pad[i]};
  t[VK_BACK] = {DIK_BACK};
  t[VK_TAB] = {DIK_TAB};
  t[VK_RETURN] = {DIK_RETURN, DIK_NUMPADENTER};
  t[VK_SHIFT] = {DIK_LSHIFT, DIK_RSHIFT};
  t[VK_CONTROL] = {DIK_LCONTROL, DIK_RCONTROL};
  t[VK_MENU] = {DIK_LMENU, DIK_RMENU};
  t[VK_PAUSE] = {DIK_PAUSE};
  t[VK_CAPITAL] = {DIK_CAPITAL};
  t[VK_ESCAPE] = {DIK_ESCAPE};
  t[VK_SPACE] = {DIK_SPACE};
  t[VK_PRIOR] = {DIK_PRIOR};
  t[VK_NEXT] = {DIK_NEXT};
  t[VK_END] = {DIK_END};
  t[VK_HOME] = {DIK_HOME};
  t[VK_LEFT] = {DIK_LEFT};
  t[VK_UP] = {DIK_UP};
  t[VK_RIGHT] = {DIK_RIGHT};
  t[VK_DOWN] = {DIK_DOWN};
  t[VK_SNAPSHOT] = {DIK_SYSRQ};
  t[VK_INSERT] = {DIK_INSERT};
  t[VK_DELETE] = {DIK_DELETE};
  t[VK_LWIN] = {DIK_LWIN};
  t[VK_RWIN] = {DIK_RWIN};
  t[VK_APPS] = {DIK_APPS};
  t[VK_MULTIPLY] = {DIK_MULTIPLY};
  t[VK_ADD] = {DIK_ADD};
  t[VK_SUBTRACT] = {DIK_SUBTRACT};
  t[VK_DECIMAL] = {DIK_DECIMAL};
  t[VK_DIVIDE] = {DIK_DIVIDE};
  t[VK_NUMLOCK] = {DIK_NUMLOCK};
  t[VK_SCROLL] = {DIK_SCROLL};
  t[VK_LSHIFT] = {DIK_LSHIFT};
  t[VK_RSHIFT] = {DIK_RSHIFT};
  t[VK_LCONTROL] = {DIK_LCONTROL};
  t[VK_RCONTROL] = {DIK_RCONTROL};
  t[VK_LMENU] = {DIK_LMENU};
  t[VK_RMENU] = {DIK_RMENU};
  return t;
}

constexpr auto kVirtualKeys = make_vk_table();

}  // namespace

SHORT GetAsyncKeyState(int virtual_key) {
  // Just the high bit is ever reported, which makes a held key a negative SHORT.
  constexpr SHORT kDown = static_cast<SHORT>(0x8000);
  switch (virtual_key) {
    case VK_LBUTTON:
      return platform::input::MouseButtonDown(0) ? kDown : 0;
    case VK_RBUTTON:
      return platform::input::MouseButtonDown(1) ? kDown : 0;
    case VK_MBUTTON:
      return platform::input::MouseButtonDown(2) ? kDown : 0;
    case VK_XBUTTON1:
      return platform::input::MouseButtonDown(3) ? kDown : 0;
    case VK_XBUTTON2:
      return platform::input::MouseButtonDown(4) ? kDown : 0;
    default:
      break;
  }
  // Keeps the index inside the 256 entries; -1 or 256 reads as up.
  if (virtual_key < 0 || virtual_key > 255) return 0;
  const vk_keys_t& keys = kVirtualKeys[static_cast<size_t>(virtual_key)];
  const uint8_t* table = platform::input::KeyTable();
  // Testing the code before the lookup keeps an empty slot from reading byte 0 of the key table.
  // One held key is enough: VK_SHIFT is down with DIK_RSHIFT alone.
  bool down = (keys.first && (table[keys.first] & 0x80)) || (keys.second && (table[keys.second] & 0x80));
  return down ? kDown : 0;
}

SHORT GetKeyState(int virtual_key) { return GetAsyncKeyState(virtual_key); }
