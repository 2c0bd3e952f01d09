/*
 * Scales the vector from eye to point and the size by one ratio, which keeps the apparent size;
 * the shorter overload takes its eye from the camera snapshot.
 */
#include "core/graphic/projection.h"

#include <algorithm>

#include "core/view/camera_snapshot.h"

namespace plovik::graphic {

namespace {

// Points nearer the eye than this are not pulled in further.
constexpr float kNearest = 5.0f;

}  // namespace

bool project_to_screen(D3DXVECTOR3& point, float& size, float d) {
  return project_to_screen(camera_snapshot.eye, point, size, d);
}

bool project_to_screen(const D3DXVECTOR3& eye, D3DXVECTOR3& point, float& size, float d) {
  const D3DXVECTOR3 from_eye = point - eye;
  const float length = D3DXVec3Length(&from_eye);
  if (d == 0.0f || !(length > 0.0f)) return false;
  // L = 20 and d = 8 give 12 / 20 = 0.6. L = 3 gives 3 / 3 = 1, so a point already within 5 stays
  // put. A negative d pushes the point away.
  const float ratio = std::max(length - d, std::min(length, kNearest)) / length;
  point = eye + from_eye * ratio;
  size *= ratio;
  return true;
}

}  // namespace plovik::graphic
