// The system pointer: its shape (the standard arrow or none), its position in
// screen coordinates, and the display counter.
#pragma once

#include "platform/win32/window_class.h"

inline LPCSTR const IDC_ARROW = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512));

// Only the arrow is known; other names give null.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Null hides the system pointer (a device cursor set afterwards still
// shows); the arrow shows it. Returns the previous shape.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display counter: the pointer shows while it is 0 or more.
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
