// The left and right modifier keys as one key: key configurations store the
// left-hand code, and a held key counts when either hand's twin is down.
#pragma once

#include <cstdint>

// The left-hand twin of a right-hand modifier (right Shift, Ctrl, Alt and
// Windows key); every other code unchanged.
uint8_t NormalizeKeyCode(uint8_t code);
// The other hand's twin of a modifier, 0 for any other key.
uint8_t GetTwinKeyCode(uint8_t code);
