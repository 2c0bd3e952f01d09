/*
 * Moves the system mouse pointer through one replaceable function, which callers reach by
 * reference and can reset to the default.
 */
#include "menu2/menu2_pointer.h"

#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "platform/win32/system_cursor.h"

namespace menu2 {

namespace {

void MoveSystemPointer(int32_t x, int32_t y) {
  // A failed conversion leaves the pointer alone, as client coordinates would name another screen
  // point.
  POINT point{x, y};
  // A full-screen client area is the screen itself.
  if (PresentParameters.Windowed && g_MainWindow && !ClientToScreen(g_MainWindow, &point)) return;
  SetCursorPos(point.x, point.y);
}

}  // namespace

std::function<void(int32_t, int32_t)>& PointerMover() {
  static std::function<void(int32_t, int32_t)> mover = MoveSystemPointer;
  return mover;
}

void ResetPointerMover() { PointerMover() = MoveSystemPointer; }

}  // namespace menu2
