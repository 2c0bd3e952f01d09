// Moving a world point toward the eye so that it draws in front of what
// stands near it, at the size it showed before.
#pragma once

#include "platform/d3dx9/d3dx9math.h"

namespace plovik::graphic {

// With L the point's distance from the camera's eye (as last drawn), moves
// `point` along the line to the eye to the distance max(L − d, min(L, 5))
// and scales `size` by the same ratio. False, and nothing changed, when d or
// L is 0.
bool project_to_screen(D3DXVECTOR3& point, float& size, float d);
// The same from a given eye.
bool project_to_screen(const D3DXVECTOR3& eye, D3DXVECTOR3& point, float& size, float d);

}  // namespace plovik::graphic
