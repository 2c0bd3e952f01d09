// The mouse pointer as the grid menu moves it: the glide target that the
// shell walks the pointer toward, and an immediate move.
#pragma once

#include <cstdint>
#include <functional>

// PointerGlideTarget: client pixels the shell glides the pointer to while
// "CursorAutoMove" is on.
#include "app/cursor/cursor.h"

namespace menu2 {

// Moves the system pointer to a point of the main window's client area at
// once. The default converts to screen coordinates in windowed mode and moves
// the system pointer; tests install their own.
std::function<void(int32_t x, int32_t y)>& PointerMover();
void ResetPointerMover();

}  // namespace menu2
