// The multimedia millisecond clock: milliseconds on the monotonic clock,
// wrapping at 2^32 as the system's does.
#pragma once

#include "platform/base/win_types.h"

DWORD timeGetTime();
