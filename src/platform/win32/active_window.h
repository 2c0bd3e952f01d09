// Which of the program's windows has the keyboard focus, kept from SDL's
// window events as they pass the event pump (pushed focus events count the
// same as real ones). The program has one thread with windows, so the active,
// focus and foreground windows are the same window here.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

// The focused window of the program, null when none has the focus.
HWND GetActiveWindow();
HWND GetFocus();
HWND GetForegroundWindow();

namespace platform::win32 {

// Starts following focus events (the first call registers with the event pump
// and takes SDL's current focus as the starting point). GetActiveWindow calls
// it too; layers that read the focus call it before their first events come.
void TrackActiveWindow();
// Counts focus losses of the program's windows, so a reader can tell that the
// focus went away and came back between two looks.
uint32_t FocusLossCount();

}  // namespace platform::win32
