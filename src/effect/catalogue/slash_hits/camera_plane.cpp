// The stroke's angle and its direction in the plane facing the camera.
#include <cmath>

#include "effect/catalogue/slash_hits/slash_hits.h"
#include "field/geometry.h"
#include "framework/graphics/d3d_application.h"

namespace camera_plane_parts {

// Degrees to radians as a float.
constexpr float kRadiansPerDegree = 0.01745329f;
// Angles this large stand for kNoStrokeAngle (the table rounds it).
constexpr float kNoStrokeFrom = 3.4e38f;

}  // namespace camera_plane_parts

std::optional<float> StrokeAngle(float b, float m) {
  using namespace camera_plane_parts;
  if (!(std::fabs(b) < kNoStrokeFrom)) return std::nullopt;
  if (b < 0.0f) b += 360.0f;
  if (m < 0.0f) b = 360.0f - b;
  return b * kRadiansPerDegree;
}

D3DXMATRIX CameraPlaneFrame() {
  D3DXMATRIX frame;
  D3DXMatrixIdentity(&frame);
  if (!g_D3DApp) return frame;
  D3DXVECTOR3 view = g_D3DApp->view_direction;
  D3DXVECTOR3 up = g_D3DApp->up;
  D3DXVec3Normalize(&view, &view);
  D3DXVec3Normalize(&up, &up);
  return *RotateBetweenVectors(&frame, D3DXVECTOR3(0, 0, 1), view, D3DXVECTOR3(0, 1, 0), up);
}

D3DXVECTOR3 CameraPlaneDirection(float theta) {
  const D3DXMATRIX frame = CameraPlaneFrame();
  const D3DXVECTOR3 local(std::sin(theta), std::cos(theta), 0.0f);
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &local, &frame);
  return out;
}
