// What the effect-test scene reads of the input devices: whether each device
// is idle, the stick and arrow keys as a direction on the ground, the cursor
// as a direction from a point, and the mouse and key orbit of the live field
// camera. Callers hold the input lock.
#pragma once

#include <optional>

#include "platform/base/win_types.h"
#include "platform/d3dx9/d3dx9math.h"

namespace dravel {

bool IsMouseIdle();
bool IsKeyboardIdle();
bool IsPadIdle();
// Both of the step's mouse movements are non-zero.
bool MouseMoved();

struct StickInput {
  int32_t x, y;
};
// The pad stick (0 inside ±500) plus ±1000 per arrow and keypad key; none
// for (0, 0).
std::optional<StickInput> GetStickInput();
// The stick turned into a direction on the ground as the view sees it.
std::optional<D3DXVECTOR3> StickToGroundDirection(int32_t x, int32_t y);
// The direction on the ground from `point` toward the cursor on the screen.
D3DXVECTOR3 GetCursorDirection(const D3DXVECTOR3& point);

// A camera drag in progress and the wheel zoom still to be applied.
struct SCameraMouse {
  bool dragging = false;
  POINT last{0, 0};
  float pending_zoom = 0.0f;
};
// Right drag orbits, middle or left+right drag zooms, the wheel zooms by 5 a
// notch at 100 units a second; whether the live camera changed.
bool UpdateCameraByMouse(SCameraMouse& state, double dt);
// Up/Down the angle at 25° a second and Left/Right the axis at 90° a second
// (with `rotate`), Page Up/Down the zoom at 100 a second (with `zoom`);
// whether the live camera changed.
bool UpdateCameraByKeys(bool rotate, bool zoom, double dt);

// The cursor in screen coordinates; the system pointer unless a test put a
// source of its own here.
using cursor_source_t = POINT (*)();
cursor_source_t& ScreenCursorSource();
POINT ScreenCursor();
// The cursor in client pixels scaled to the back buffer.
POINT CursorInBackBuffer();

}  // namespace dravel
