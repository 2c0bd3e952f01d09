/*
 * Builds one smoke puff that sets off in a random direction over the ground, is pulled back
 * against it while rising, and swells to 2.4 times its first size. The two public spawners differ
 * in reach, pass and drift, and return null for a lifetime that is zero, negative or not finite.
 */
#include <cmath>

#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

namespace fire_smoke_local {

// The one puff of both spawners: `spread` is the largest outward reach in
// sizes.
CBillboard* SpawnSmokePuff(int32_t pass, float spread, const D3DXVECTOR3& position, uint32_t colour, float s,
                           const D3DXVECTOR3* drift, double lifetime) {
  // The motion divides by the lifetime.
  if (!(lifetime > 0) || !std::isfinite(lifetime)) return nullptr;
  // The number drawn here is dropped, but it moves the random sequence on: without it the size,
  // direction and pull below would take different draws.
  draw::R();
  const float z = (0.4f + 0.2f * draw::R()) * s;
  const auto l = static_cast<float>(lifetime);
  D3DXVECTOR3 q(0.0f, 0.0f, 0.0f);
  return a_billboard(lifetime, ItemParams(position, z, z, colour), pass)
      .texture("smoke")
      .fly(
          EaseLinear,
          [&] {
            const float m = spread * draw::R();
            const float phi = draw::kTwoPi * draw::R();
            q = D3DXVECTOR3(m * s * std::cos(phi), 0.0f, m * s * std::sin(phi));
            return (drift ? q + *drift : q) / l;
          },
          [&] {
            // Reads the q that the lambda above fills, so that one has to run first. The pull
            // opposes q but not the drift: q.x = 2 and k = -1.5 give -3 / l².
            const float k = -(1.3f + 0.3f * draw::R());
            const float up = (1.5f + 0.5f * draw::R()) * s;
            return D3DXVECTOR3(k * q.x, up, k * q.z) / (l * l);
          })
      .size_to(EaseLinear, 2.4f * z)
      .envelope(0.2f, 0.6f)
      .item();
}

}  // namespace fire_smoke_local

CBillboard* SpawnFireSmoke(const D3DXVECTOR3& position, uint32_t colour, float size, const D3DXVECTOR3* drift,
                           double lifetime) {
  return fire_smoke_local::SpawnSmokePuff(5, 5.0f, position, colour, size, drift, lifetime);
}

CBillboard* SpawnBreathSmoke(const D3DXVECTOR3& position, uint32_t colour, float size, int32_t pass,
                             double lifetime) {
  return fire_smoke_local::SpawnSmokePuff(pass, 2.0f, position, colour, size, nullptr, lifetime);
}
