// The pixels a shown dialog has on the display, for tests that check what
// the user sees (a web page is drawn by another process, so only the screen
// tells whether it appeared).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/win_types.h"

namespace platform::dialog {

struct window_snapshot_t {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom
};

// Lets the display draw what is pending, then reads the dialog's window.
// False when the dialog is not shown on a display.
bool SnapshotDialog(HWND dialog, window_snapshot_t* out);

// Runs the display's pending work for about `milliseconds` (a shown page
// loads and draws meanwhile).
void PumpDisplayFor(uint32_t milliseconds);

}  // namespace platform::dialog
