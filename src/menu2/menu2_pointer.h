// The mouse pointer as the grid menu moves it: the glide target that the
// shell walks the pointer toward, and an immediate move.
#pragma once

#include <cstdint>
#include <functional>

// Client pixels the pointer glides to while "CursorAutoMove" is on; x = -1
// means none.
struct pointer_glide_target_t {
  int32_t x = -1;
  int32_t y = -1;
  bool set() const { return x >= 0; }
};
extern pointer_glide_target_t PointerGlideTarget;

namespace menu2 {

// Moves the system pointer to a point of the main window's client area at
// once. The default converts to screen coordinates in windowed mode and moves
// the system pointer; tests install their own.
std::function<void(int32_t x, int32_t y)>& PointerMover();
void ResetPointerMover();

}  // namespace menu2
