// The spark spray of the critical and shear hits.
#include "effect/catalogue/critical_hit/critical_hit.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

void SpawnBall03Spray(const D3DXVECTOR3& p, uint32_t colour, float r) {
  for (int i = 0; i < 24; ++i) {
    const double lifetime = 0.3 + 0.2 * static_cast<double>(draw::R());
    // The half size runs from 0.3 × 0.7 = 0.21 to 0.7 × 0.7 = 0.49 whatever r is; r scales only
    // the distance flown.
    const float half = (0.3f + 0.4f * draw::R()) * 0.7f;
    const uint32_t argb = WithAlpha(colour, 128u + draw::W() % 127u);
    a_billboard(lifetime, ItemParams(p, half, half, argb), 5)
        .texture("ball_03")
        .move_to(EaseSqrt,
                 [&] {
                   // The direction is drawn in a statement of its own so that its random numbers
                   // come before the one for the reach.
                   const D3DXVECTOR3 d = RandomDirection();
                   return p + d * ((0.6f + 0.6f * draw::R()) * r * 1.5f);
                 })
        .envelope(0.2f, 0.8f)
        .depth(false);
  }
}
