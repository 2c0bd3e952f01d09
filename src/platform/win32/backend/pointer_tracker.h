// The pointer as the program's events last placed it: its window and place,
// the mouse buttons and the keyboard's modifiers. SDL's own mouse and key
// state never see events pushed with SDL_PushEvent; this record sees every
// event the pump hands out, real or pushed, and always before the window
// layer translates the same event. Internal to the window layer.
#pragma once

#include <cstdint>

#include "platform/base/win_rect.h"

namespace platform::win32::detail {

// Starts following the events (called when the event subsystem starts).
void track_pointer();
// The pointer's screen position from the last mouse event in one of the
// program's windows; false when the pointer has left the windows or no
// event came yet.
bool tracked_pointer(POINT* screen);
// The pointer was put at a screen point (SetCursorPos): readers see it there
// at once, before the system's own event about it arrives.
void place_tracked_pointer(POINT screen);
// SDL button mask of the buttons down, after the last button event.
uint32_t tracked_buttons();
// SDL modifier bits, after the last key event.
uint16_t tracked_modifiers();

}  // namespace platform::win32::detail
