/*
 * Creates a complete violet hit mark in a single call: shards, four sets of rings in quick
 * succession, and sparks moving outwards. No object stays behind to run it; the items are
 * staggered by giving them a negative elapsed time when they are made.
 */
#include <cmath>

#include "effect/catalogue/dark_magic/dark_magic.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"

namespace violet_burst_local {

// Holds the ring back by `delay` when the spawn returned one. For the first set, i = 5 starts at
// 0.25 s and, living 0.4 s, is over at 0.65 s.
void Ring(const char* texture, const float at[3], float size, uint32_t colour, int32_t pass, double lifetime,
          double delay) {
  if (CBillboard* ring = SpawnBillboard(texture, at, size, colour, pass, lifetime)) ring->elapsed = -delay;
}

}  // namespace violet_burst_local

void SpawnVioletBurst(const D3DXVECTOR3& position, float size) {
  namespace draw = efEffect::smoke_random;
  using violet_burst_local::Ring;
  constexpr uint32_t kViolet = 0xC8643296u;
  SpawnHit2Primitives2(position, kViolet, 0.1f, 0.7f * size, 1.0f, 0.1);
  const float at[3] = {position.x, position.y, position.z};
  for (int i = 0; i < 6; ++i) {
    Ring("circle_11", at, 1.54f * size, 0x50644BC8u, 5, 0.4, 0.05 * i);
    Ring("circle_02", at, 1.54f * size, 0x80808080u, 6, 0.4, 0.05 * i);
  }
  for (int j = 0; j < 4; ++j) Ring("circle_04", at, 1.82f * size, 0x50FFFFFFu, 5, 0.4, 0.08 * j);
  for (int k = 0; k < 3; ++k) Ring("circle_30", at, 1.6f * size, 0x64C86496u, 5, 0.3, 0.05 * k);
  for (int n = 0; n < 32; ++n) {
    const float a = draw::kTwoPi * draw::R();
    const float b = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 way(std::cos(b) * std::cos(a), std::sin(a), std::sin(b) * std::cos(a));
    // The square root favours the larger distances. A spark travels from 0.5 to 0.9 of `d`, so it
    // ends no further out than 0.72 of `size`.
    const float d = std::sqrt(draw::R()) * size * 0.8f;
    const float w = 0.15f + 1.05f * draw::R();
    a_billboard(0.4, ItemParams(position + 0.5f * d * way, w / 2, w / 2, kViolet), 5)
        .texture("ball_02")
        .move_to(EaseLinear, position + 0.9f * d * way)
        .size_to(EaseSqrt, w)
        .envelope(0.1f, 0.7f)
        .depth(false)
        .then([](CBillboard& spark) { spark.elapsed = 0.2 * draw::R() - 0.2; });
  }
}
