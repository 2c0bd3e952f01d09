// What a shown dialog has on the display, for the tests of the game's
// libraries, which do not reach the dialog layer's backend themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/win_types.h"

namespace test_support {

struct window_snapshot_t {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom
};

// Lets the display draw what is pending, then reads the dialog's window.
// False when the dialog is not shown on a display.
bool snapshot_dialog(HWND dialog, window_snapshot_t* out);

// Runs the display's pending work for about `milliseconds`.
void pump_display_for(uint32_t milliseconds);

}  // namespace test_support
