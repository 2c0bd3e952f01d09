// Dialogs shown for real on the test run's X server: the runner names it in
// OSTRAWEN_TEST_DISPLAY, so no other test ever shows a window.
#pragma once

#include <stdlib.h>

#include "platform/dialog/dialog.h"

namespace test_support {

// Shows dialogs with GTK from now on; false (and dialogs stay in memory)
// when there is no display.
inline bool UseTestDisplay() {
  if (getenv("DISPLAY") == nullptr) {
    if (const char* test_display = getenv("OSTRAWEN_TEST_DISPLAY")) setenv("DISPLAY", test_display, 1);
  }
  platform::dialog::UseDisplay(true);
  if (platform::dialog::HasDisplay()) return true;
  platform::dialog::UseDisplay(false);
  return false;
}

}  // namespace test_support
