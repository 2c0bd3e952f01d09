/*
 * Creates an explosion's smoke cloud in a single call: a smoke ball, then puffs whose start delays
 * make the disc spread from its centre. The camera rotation is worked out once and shared by all
 * puffs, so the disc does not turn if the camera moves later.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/fireball/fireball.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke.h"
#include "effect/smoke/smoke_random.h"
#include "field/geometry.h"
#include "framework/graphics/d3d_application.h"

namespace draw = efEffect::smoke_random;

namespace smoke_disc_local {

constexpr int kRings = 200;
constexpr int kPuffsPerRing = 3;
constexpr float kRadius = 30.0f;
constexpr float kLift = 10.0f;
constexpr float kPi = 3.1415927f;

// The rotation that turns the up axis onto the direction toward the camera;
// the identity without a camera or a view direction.
D3DXMATRIX FacingCamera() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  if (!g_D3DApp) return m;
  D3DXVECTOR3 toward = -g_D3DApp->view_direction;
  // Written as a negated test so that a NaN length also falls back to the identity.
  if (!(D3DXVec3Length(&toward) > 1e-6f)) return m;
  D3DXVec3Normalize(&toward, &toward);
  RotateOnto(&m, D3DXVECTOR3(0, 1, 0), toward);
  return m;
}

void SpawnPuff(const D3DXVECTOR3& p, const D3DXMATRIX& facing, int c) {
  const float t = 1.0f + static_cast<float>(c) / kRings;
  // The square root gives equal steps in area: ring 50 reaches 15, ring 100 about 21.2. The random
  // factor below then places each puff anywhere from the centre out to that reach.
  const float reach = kRadius * std::sqrt(static_cast<float>(c) / kRings);
  const float rho = reach * draw::R();
  const float theta = draw::kTwoPi * draw::R();
  // kLift lies along y, the axis the rotation turns toward the camera, so it becomes distance
  // toward the viewer.
  const D3DXVECTOR3 flat(rho * std::cos(theta), kLift, rho * std::sin(theta));
  D3DXVECTOR3 offset;
  D3DXVec3TransformNormal(&offset, &flat, &facing);
  const uint32_t alpha = 140u + draw::W() % 60u;
  const uint32_t colour = WithAlpha(c % 2 ? 0xF0F0F0u : 0xB4B4B4u, alpha);
  const float s = (0.4f + 0.2f * draw::R()) * 5.0f * t;
  const float phi = draw::kTwoPi * draw::R();
  // Dividing by 0.7 matches the envelope's fade-out point, so fading begins 0.8 to 1.2 s into the
  // puff's life.
  const double lifetime = RandomRange({0.8, 1.2}) / 0.7;
  BillboardParams params = ItemParams(p + offset, s, s, colour);
  params.rotation = phi;
  // The drift is in the world's horizontal plane, not the disc's, and the turn ends within 45°
  // either side of phi.
  a_billboard(lifetime, params, 2)
      .texture("smoke_00")
      .fly(
          EaseLinear,
          [] {
            const float k = 0.75f + 0.5f * draw::R();
            const float psi = draw::kTwoPi * draw::R();
            return D3DXVECTOR3(5.0f * k * std::cos(psi), 0.0f, 5.0f * k * std::sin(psi));
          },
          [] { return D3DXVECTOR3(0.0f, 15.0f * draw::R(), 0.0f); })
      .size_to(EaseLinear, 2.4f * s)
      .rotate_to(EaseLinear, [phi] { return phi + kPi * draw::R() / 2.0f - kPi / 4.0f; })
      .envelope(0.2f, 0.7f)
      .current_alpha(0u)
      .depth(false)
      .delay(0.5 + 0.005 * c);
}

}  // namespace smoke_disc_local

void SpawnSmokeDisc(const D3DXVECTOR3& p) {
  using namespace smoke_disc_local;
  new (std::nothrow) efEffect::CSmokeBall(p, 1.0);
  const D3DXMATRIX facing = FacingCamera();
  // The last ring, c = 199, starts at 0.5 + 0.995 = 1.495 s.
  for (int c = 0; c < kRings; ++c)
    for (int i = 0; i < kPuffsPerRing; ++i) SpawnPuff(p, facing, c);
}
