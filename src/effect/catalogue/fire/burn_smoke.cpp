/*
 * Builds one smoke puff as a billboard whose path is set by a start velocity and a constant
 * acceleration, both worked out from the distances it should cover in its lifetime. The molotov
 * form passes its arguments on to the same builder without a push.
 */
#include "effect/catalogue/fire/burn_smoke.h"

#include <cmath>

#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

CBillboard* SpawnBurnSmoke(const D3DXVECTOR3* push, bool depth_test, float drift, int32_t pass,
                           double lifetime, double start_elapsed, const D3DXVECTOR3& p, uint32_t colour,
                           float size) {
  // The motion divides by the lifetime.
  if (!(lifetime > 0) || !std::isfinite(lifetime)) return nullptr;
  // The half-size drawn here is also the base of the growth below: size 2 with a draw of 0.5 gives
  // 1.0, ending at 2.4.
  const float k = (0.4f + 0.2f * draw::R()) * size;
  BillboardParams params = ItemParams(p, k, k, colour);
  params.rotation = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 b = push ? *push : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  const auto d = static_cast<float>(lifetime);
  float q = 0, theta = 0, tau = 0;
  return a_billboard(lifetime, params, pass)
      .texture("smoke_00")
      .fly(
          EaseLinear,
          [&] {
            // Sets q, theta and tau for the second lambda too, so this one has to run first;
            // otherwise the braking would be worked out from zeros.
            q = drift * draw::R();
            theta = draw::kTwoPi * draw::R();
            tau = -(1.3f + 0.3f * draw::R());
            return D3DXVECTOR3((q * size * std::cos(theta) + 2 * b.x) / d, (size + 2 * b.y) / d,
                               (q * size * std::sin(theta) + 2 * b.z) / d);
          },
          [&] {
            // Over the lifetime the rise is size × (1 + c / 2), so c = 6 lifts a puff of size 2 by
            // 8.
            const float c = 5.0f + 3.0f * draw::R();
            return D3DXVECTOR3((tau * q * size * std::cos(theta) - 0.8f * b.x) / (d * d),
                               (c * size - 0.8f * b.y) / (d * d),
                               (tau * q * size * std::sin(theta) - 0.8f * b.z) / (d * d));
          })
      .size_to(EaseLinear, 2.4f * k)
      .envelope(0.2f, 0.6f)
      .depth(depth_test)
      .then([&](CBillboard& item) { item.elapsed = start_elapsed; })
      .masks(1, 1)
      .item();
}

CBillboard* SpawnMolotovSmoke(float drift, int32_t pass, double lifetime, double start_elapsed,
                              const D3DXVECTOR3& p, uint32_t colour, float size) {
  return SpawnBurnSmoke(nullptr, false, drift, pass, lifetime, start_elapsed, p, colour, size);
}
