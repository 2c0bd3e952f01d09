// The system settings the game asks about: GetSystemMetrics and
// SystemParametersInfoA for the values it reads. This system does not expose
// the desktop's mouse and keyboard preferences to programs, so those answer
// the Windows defaults; the button swap is already applied by the display
// server, so raw buttons arrive unswapped.
#pragma once

#include "platform/base/win_types.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_MOUSEWHEELPRESENT = 75;

// 0 for an index it does not know, as Windows does. The screen size needs
// SDL's video to be running (a window exists); 0 otherwise.
int GetSystemMetrics(int index);

constexpr UINT SPI_GETKEYBOARDSPEED = 0x000A;
constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;

// SPI_GETKEYBOARDDELAY writes an int 0-3 (250 ms steps, default 1);
// SPI_GETKEYBOARDSPEED a DWORD 0-31 (default 31). FALSE for other actions or a
// null pointer.
BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT update);
