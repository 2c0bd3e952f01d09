/*
 * Scatters leaves that rise from around a point and settle on a given ground height. Update turns
 * elapsed time into a batch of leaves, gives each a random upward direction, and writes the toss
 * straight into the new primitive's position and size channels. The running count of leaves, not a
 * duration, ends the effect.
 */
#include <algorithm>
#include <cmath>

#include "effect/catalogue/area_healing/area_healing.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/primitive.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/tweens.h"
#include "plib/xorshift_int.h"

namespace sakura_local {

namespace draw = efEffect::smoke_random;

constexpr float kPi = 3.14159265f;

// trunc(10 r), bounded: no leaves for r below 0.1 or no number, at most a
// million.
int32_t leaf_limit(float r) {
  const float n = 10.0f * r;
  // The negated comparison also sends NaN here, which n < 1 would let through to the cast.
  if (!(n >= 1.0f)) return 0;
  // Bounded before the cast, because converting a float outside the integer's range is undefined;
  // r = 0.25 gives 2.5 and so 2 leaves.
  return static_cast<int32_t>(std::min(n, 1.0e6f));
}

}  // namespace sakura_local

namespace efEffect {

CSakura::CSakura(const D3DXVECTOR3& p, float r, float y)
    : CEffect(16), position(p), spread(1.4f * r), leaf_limit(sakura_local::leaf_limit(r)), ground(y) {
  Register(kRegisterFreeSlot);
}

bool CSakura::Update(double step) {
  using namespace sakura_local;
  // The inner bound limits the tick count before it is multiplied by ten, the outer one the leaves
  // made in one update.
  const unsigned ticks =
      std::min(10u * std::min(CountTicks(0.01, elapsed, step), kMaxTicksPerUpdate), kMaxTicksPerUpdate);
  for (unsigned i = 0; i < ticks; ++i) {
    const double lifetime = (0.9 + 0.2 * draw::T()) * leaf_lifetime;
    const float a = draw::kTwoPi * draw::R();
    const float b = draw::kTwoPi * draw::R();
    // The absolute value keeps every leaf heading level or upwards. The horizontal part has length
    // 0.7, so the vector is never zero when it is normalised.
    D3DXVECTOR3 way(0.7f * std::cos(a), std::fabs(std::sin(b)), 0.7f * std::sin(a));
    D3DXVec3Normalize(&way, &way);
    const D3DXVECTOR3 start = position + way;
    const float s = leaf_size * (0.75f + 0.5f * draw::R());
    BillboardParams params = ItemParams(start, s, s, colour);
    params.rotation = draw::kTwoPi * draw::R();
    a_primitive(lifetime, params, 2)
        .texture(texture)
        .then([&](CPrimitive& leaf) {
          // The landing point is 1.3 q along the horizontal direction, the top at 0.7 of that
          // distance. With q = 1 and way = (0.6, 0.8, 0) the top is 0.546 out and 0.56 up, and the
          // leaf lands 0.78 out.
          const float q = spread * (0.6f + 0.3f * draw::R());
          const D3DXVECTOR3 top =
              start + D3DXVECTOR3(0.7f * 1.3f * q * way.x, 0.7f * q * way.y, 0.7f * 1.3f * q * way.z);
          const D3DXVECTOR3 land(start.x + 1.3f * q * way.x, ground, start.z + 1.3f * q * way.z);
          leaf.position_channel.set(TweenToss, EaseSlotPhase(plovik::Xorshift::random_int() % 100));
          for (int k = 0; k < 3; ++k) {
            leaf.position_channel.a[k] = top[k];
            leaf.position_channel.b[k] = land[k];
          }
          // Up to four full turns either way, from a start angle within 54 degrees of zero.
          const float turn = (16.0f * draw::R() - 8.0f) * kPi;
          const float angle = (0.6f * draw::R() - 0.3f) * kPi;
          leaf.size_channel.set(TweenTossPair, EaseLinear);
          leaf.size_channel.a[0] = 0.0f;
          leaf.size_channel.a[1] = s;
          leaf.size_channel.b[0] = angle;
          leaf.size_channel.b[1] = turn;
        })
        .envelope(0.0f, 0.9f);
    // Counted after the leaf is made, and the rest of the batch is dropped at the limit: with a
    // limit of 25, the third group of ten stops after five.
    if (++leaves >= leaf_limit) return false;
  }
  return true;
}

}  // namespace efEffect
