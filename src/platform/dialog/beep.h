// MessageBeep: the warning of a refused input. The layer has no sound of its
// own, so a beep is counted (tests read it) and nothing is heard.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

BOOL MessageBeep(UINT type);

namespace platform::dialog {

// Beeps since the process started, and the type of the last one.
uint64_t BeepCount();
UINT LastBeepType();

}  // namespace platform::dialog
