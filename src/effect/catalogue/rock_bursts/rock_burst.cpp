/*
 * Throws two groups of stones, one along a horizontal aim and one in a plane that ignores the aim,
 * then adds flashes, a spark star and a thrust hit. SpawnRockBurst turns the angle into a unit aim
 * vector and a matching rotation, and both groups go through ThrowStone with a callable that works
 * out the end point. The callables make random draws of their own, so the order of the calls is
 * part of the result.
 */
#include <cmath>
#include <new>
#include <utility>

#include "effect/catalogue/rock_bursts/rock_bursts.h"
#include "effect/catalogue/spark_thrusts/spark_thrusts.h"
#include "effect/catalogue/thrust_hits/thrust_hits.h"
#include "effect/catalogue/whirling_blow/whirling_blow.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "field/geometry.h"
#include "framework/sound/play_sound_effect.h"

namespace rock_burst_parts {

namespace draw = efEffect::smoke_random;

constexpr uint32_t kStone = 0xC8F08C46u;

// A stone of half-size h at `from` flying to where `to` says (eased by the
// square root of time), after up to 0.2 s.
template <class To>
void ThrowStone(const D3DXVECTOR3& from, float h, double lifetime, float rotation, To&& to) {
  BillboardParams params = ItemParams(from, h, h, kStone);
  params.rotation = rotation;
  a_billboard(lifetime, params, 5)
      .texture("stone_01")
      .depth(false)
      .move_to(EaseSqrt, std::forward<To>(to))
      .envelope(0.1f, 0.7f)
      .delay([] { return 0.2 * draw::T(); });
}

// The rotation turning +y onto the aim (the identity when none is found).
D3DXMATRIX AimRotation(const D3DXVECTOR3& aim) {
  D3DXMATRIX turn;
  D3DXMatrixIdentity(&turn);
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  // The axis has no value until the call succeeds, so it is read only behind this test; otherwise
  // the identity set above stands.
  if (GetRotationAxisAngle(&axis, &angle, D3DXVECTOR3(0.0f, 1.0f, 0.0f), aim) && angle != 0.0f)
    D3DXMatrixRotationAxis(&turn, &axis, angle);
  return turn;
}

}  // namespace rock_burst_parts

void SpawnRockBurst(const D3DXVECTOR3& position, float s, float angle) {
  using namespace rock_burst_parts;
  // The sine and cosine of an infinite or NaN angle are NaN, which would spread into the aim and
  // the positions built from it.
  const float a = std::isfinite(angle) ? angle : 0.0f;
  const D3DXVECTOR3 aim(std::sin(a), 0.0f, std::cos(a));
  const D3DXMATRIX turn = AimRotation(aim);
  for (int i = 0; i < 12; ++i) {
    const float h = (0.05f - 0.03f * draw::R()) * s;
    const double lifetime = 0.4 + 0.1 * draw::T();
    const float theta = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 ring(0.6f * s * std::cos(theta), 0.0f, 0.6f * s * std::sin(theta));
    D3DXVECTOR3 offset;
    // The ring is laid out flat around +y, and the turn stands it upright across the aim. With the
    // aim along +z it ends up in the x-y plane. Transforming it as a normal applies the rotation
    // without any translation.
    D3DXVec3TransformNormal(&offset, &ring, &turn);
    const D3DXVECTOR3 from = position + offset;
    // The rotation draw is an argument, so it happens before ThrowStone's body and the draws
    // inside it. Stones travel 1.2 to 2.4 s along the aim.
    ThrowStone(from, h, lifetime, draw::kTwoPi * draw::R(),
               [&] { return from + aim * s * (1.2f * draw::R() + 1.2f); });
  }
  for (int i = 0; i < 12; ++i) {
    const float h = (0.13f * draw::R() + 0.07f) * s;
    const double lifetime = 0.4 + 0.1 * draw::T();
    ThrowStone(position, h, lifetime, draw::kTwoPi * draw::R(), [&] {
      const float reach = (0.4f * draw::R() + 0.8f) * s;
      const float phi = draw::kTwoPi * draw::R();
      // A phi of 0 points straight up, and the x-y plane stays the same whichever way the burst is
      // aimed.
      return position + reach * D3DXVECTOR3(std::sin(phi), std::cos(phi), 0.0f);
    });
  }
  const float axis[3] = {aim.x, aim.y, aim.z};
  SpawnBlowFlashes(position, 0x64C86432u, 2.0f * s, axis);
  SpawnSparkStar(position, 0, s);
  // The thrust registers itself; the table owns it.
  new (std::nothrow) efEffect::CHitThrust2(position, aim, 0, 0.5f * s);
  for (const char* name : {"ef703", "ef095", "ef704", "ef933", "ef061", "ef806", "ef060", "ef073", "ef803"})
    PlaySoundEffect(name, 100, 0);
}
