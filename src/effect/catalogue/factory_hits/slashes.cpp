// Slash streaks and the cross slash laid across the camera's view.
#include <cmath>

#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/recipes/item_builder.h"
#include "field/geometry.h"
#include "framework/graphics/d3d_application.h"

namespace slashes_parts {

constexpr float kPi = 3.1415927f;

}  // namespace slashes_parts

// Turns +z onto the view direction laid flat in the horizontal plane, so tilting the camera does
// not tilt the result. Without an application it stays the identity.
D3DXMATRIX CameraFacingRotation() {
  D3DXMATRIX r;
  D3DXMatrixIdentity(&r);
  if (!g_D3DApp) return r;
  D3DXVECTOR3 n = g_D3DApp->view_direction;
  n.y = 0.0f;
  // A view straight up or down leaves no length to normalise. Written as a negated test, it also
  // catches NaN.
  if (!(D3DXVec3Length(&n) > 1e-6f)) return r;
  D3DXVec3Normalize(&n, &n);
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  GetRotationAxisAngle(&axis, &angle, D3DXVECTOR3(0, 0, 1), n);
  if (angle != 0.0f) D3DXMatrixRotationAxis(&r, &axis, angle);
  return r;
}

// With s = 1 and k = 1.2 a streak goes from 0.12 by 1.5 to 0.36 by 0.15: it widens as it shortens.
void SpawnSlashStreakPair(const D3DXVECTOR3& p, float s, float angle, float k, double lifetime) {
  const float long_s = 1.5f * s;
  const float w = 0.2f * long_s * k;
  for (int i = 0; i < 2; ++i) {
    BillboardParams params = ItemParams(p, w / 3.0f, long_s, 0xC8C85032);
    params.pivot[1] = -2.0f - 0.1f * static_cast<float>(i);
    params.rotation = angle;
    a_billboard(lifetime, params, 5)
        .texture("hit2")
        .size_to(EaseLinear, w, 0.1f * long_s)
        .envelope(0.1f, 0.9f)
        .delay(0.02 * i)
        .depth(false);
  }
}

void SpawnCrossSlashHit(const D3DXVECTOR3& p, float s, float angle) {
  using namespace slashes_parts;
  const D3DXMATRIX r = CameraFacingRotation();
  const float b = angle - 1.2566371f;
  const D3DXVECTOR3 across(std::sin(b), std::cos(b), 0.0f);
  D3DXVECTOR3 o;
  // Turns the direction only, with no translation; p is added later.
  D3DXVec3TransformNormal(&o, &across, &r);
  o *= 0.6f * s;
  // Two opposite angles at three points, with a pair at each, make twelve streaks.
  for (const float a : {angle, angle + kPi})
    for (const D3DXVECTOR3& at : {p - o, p, p + o}) SpawnSlashStreakPair(at, s, a, 1.2f, 0.2);
  SpawnBall03Primitives(8, 0.6f, 0.2, p, 0x8CC86432, 0.15f, 1.1f * s);
  SpawnCircleFlash(1, 1.1f, 0.2, p, 0xDCC85032, s);
  // The outer points get two shine balls each; the flash and shards belong to the centre.
  for (const D3DXVECTOR3& at : {p - o, p + o})
    for (const float size : {1.65f * s, 2.2f * s}) SpawnShineBall(at, 0xC86432, size, 0xC83232, 0.2, 0.2);
}
