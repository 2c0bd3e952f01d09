// Where a window's picture is shown when its presenter scales it: a full
// screen that the display could not give the back buffer's size shows the
// back buffer scaled to fit and centred. Mouse positions in that window, the
// cursor's screen position and cursor moves are then told in the picture's
// own pixels, as a display in the back buffer's mode would tell them.
#pragma once

#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"

namespace platform::win32 {

// `shown`: the picture's rectangle in the window's pixels; width x height:
// the picture's own size. Equal sizes at the window's origin mean no
// scaling. A later call for another window replaces it.
void SetPresentedPicture(HWND window, const RECT& shown, int width, int height);
// Window pixels to picture pixels and back (unchanged for another window or
// without scaling).
POINT PictureFromWindow(HWND window, POINT point);
POINT WindowFromPicture(HWND window, POINT point);
// The window whose picture is scaled, or null.
HWND ScaledPictureWindow();

}  // namespace platform::win32
