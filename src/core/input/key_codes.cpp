/*
 * Pairs the left and right modifier keys by fixed tables, one folding both onto the left code and
 * one swapping hands.
 */
#include "core/input/key_codes.h"

#include "platform/dinput/dinput_keys.h"

uint8_t NormalizeKeyCode(uint8_t code) {
  switch (code) {
    case DIK_RSHIFT:
      return DIK_LSHIFT;
    case DIK_RCONTROL:
      return DIK_LCONTROL;
    case DIK_RMENU:
      return DIK_LMENU;
    case DIK_RWIN:
      return DIK_LWIN;
    default:
      return code;
  }
}

// Swapping twice returns the same modifier. A result of 0 means no twin, so test for it before
// indexing a key table.
uint8_t GetTwinKeyCode(uint8_t code) {
  switch (code) {
    case DIK_LCONTROL:
      return DIK_RCONTROL;
    case DIK_RCONTROL:
      return DIK_LCONTROL;
    case DIK_LSHIFT:
      return DIK_RSHIFT;
    case DIK_RSHIFT:
      return DIK_LSHIFT;
    case DIK_LMENU:
      return DIK_RMENU;
    case DIK_RMENU:
      return DIK_LMENU;
    case DIK_LWIN:
      return DIK_RWIN;
    case DIK_RWIN:
      return DIK_LWIN;
    default:
      return 0;
  }
}
