// A world-space item that flies along a line stands along it: its axis is
// the line's direction, and it turns about that line toward the viewer.
#pragma once

#include "effect/render/primitive.h"
#include "platform/d3dx9/d3dx9math.h"

// For item_builder_t::then, once the end of the flight is known.
inline void StandAlong(CPrimitive& item, const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  D3DXVECTOR3 axis = to - from;
  D3DXVec3Normalize(&axis, &axis);
  item.set_axis(axis);
  item.align_to_axis = 1;
  item.face_camera = 1;
}
