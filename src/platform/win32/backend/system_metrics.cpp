/*
 * Answers system metric and system parameter queries with fixed values, except for the screen
 * size, which is read from SDL's first display. Anything not listed gives 0 or FALSE.
 */
#include "platform/win32/system_metrics.h"

#include <SDL2/SDL.h>

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      SDL_DisplayMode mode;
      // Until SDL video is running both sizes are 0, so callers must be ready for a zero.
      if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
      return index == SM_CXSCREEN ? mode.w : mode.h;
    }
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
      return 1;
    case SM_SWAPBUTTON:
      return 0;
    case SM_CMOUSEBUTTONS:
      return 5;  // left, right, middle and the two side buttons raw input reports
    default:
      return 0;
  }
}

BOOL SystemParametersInfoA(UINT action, UINT, void* value, UINT) {
  if (!value) return FALSE;
  switch (action) {
    case SPI_GETKEYBOARDDELAY:
      *static_cast<int*>(value) = 1;
      return TRUE;
    case SPI_GETKEYBOARDSPEED:
      *static_cast<DWORD*>(value) = 31;
      return TRUE;
    default:
      return FALSE;
  }
}
