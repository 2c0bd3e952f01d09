/*
 * Scatters one-shot billboards around a centre and throws them outward and up, each with its own
 * random reach, size, alpha and rotation.
 */
#include "effect/catalogue/particles/particle_burst.h"

#include <algorithm>
#include <cmath>

#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/random_points.h"

namespace draw = efEffect::smoke_random;

void SpawnParticleBurst(const particle_burst_t& burst, const D3DXVECTOR3& centre, int32_t count,
                        bool depth_test, double delay) {
  const int32_t n = std::clamp(count, 0, kMaxBurstParticles);
  const uint32_t alpha = burst.colour >> 24;
  for (int32_t i = 0; i < n; ++i) {
    const D3DXVECTOR3 way = RandomDirection();
    const D3DXVECTOR3 out = (0.2f + 0.8f * draw::R()) * burst.spread * way;
    const float half = (0.3f + 1.2f * draw::R()) * burst.particle_size;
    const float scaled = static_cast<float>(alpha) * (0.7f + 0.6f * draw::R());
    // The cap keeps the alpha within its byte: 200 × 1.3 = 260 becomes 255.
    const uint32_t a = scaled >= 255.0f ? 255u : scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0u;
    BillboardParams params = ItemParams(centre + out, half, half, WithAlpha(burst.colour, a));
    params.rotation = draw::kTwoPi * draw::R();
    // The starting offset doubles as the velocity, so particles that start further out also fly
    // faster. Over the 1 s life a gravity of 2 × lift takes back one lift of height, so an upward
    // speed of 1 to 2 lifts never ends in a net drop by itself.
    a_billboard(kBurstParticleLifetime, params, burst.pass)
        .texture(burst.texture)
        .fly(
            EaseLinear, [&] { return out + D3DXVECTOR3(0.0f, (1.0f + draw::R()) * burst.lift, 0.0f); },
            D3DXVECTOR3(0.0f, -2.0f * burst.lift, 0.0f))
        .envelope(0.0f, 0.7f)
        .delay(delay)
        .depth(depth_test);
  }
}
