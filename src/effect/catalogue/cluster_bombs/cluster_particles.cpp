/*
 * Supplies easing curves and the makers of single sparks, streaks and flashes. A maker sets up one
 * item through a builder chain and returns the pointer the chain ends in. Where a motion needs
 * random values, callbacks inside the chain draw them, and a local variable carries the result
 * from one callback to the next, so the order of the chain matters.
 */
#include <algorithm>
#include <cmath>

#include "effect/catalogue/cluster_bombs/cluster_bomb.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

float EaseDelayedRamp(double t) {
  constexpr double kStart = 0.3 - 0.1;
  // The negated test also sends NaN to 0. For t = 0.35 the ramp gives 0.15 / 0.3 = 0.5.
  if (!(t >= kStart)) return 0.0f;
  return static_cast<float>(std::min(1.0, (t - kStart) / 0.3));
}

float EaseSqrtFast(double t) {
  if (!(t > 0.0)) return 0.0f;
  // For t = 0.05 this is the root of 0.25, or 0.5.
  return static_cast<float>(std::sqrt(std::min(1.0, t / 0.2)));
}

CBillboard* SpawnSparkParticle(const D3DXVECTOR3& p, uint32_t colour, float size, double lifetime,
                               double start) {
  // Leaves before the first draw, so a refused lifetime does not shift the random sequence.
  if (!(lifetime > 0.0)) return nullptr;
  const float s = (0.20000002f * draw::R() + 0.4f) * size;
  BillboardParams params = ItemParams(p, s, s, colour);
  params.rotation = draw::kTwoPi * draw::R();
  const auto l = static_cast<float>(lifetime);
  D3DXVECTOR3 v;
  return a_billboard(lifetime, params, 5)
      .texture("ball_02")
      .fly(
          EaseLinear,
          [&] {
            const float d = 5.0f * draw::R();
            const float a = draw::kTwoPi * draw::R();
            v = D3DXVECTOR3(d * std::cos(a) * size, size, d * std::sin(a) * size);
            return v / l;
          },
          [&] {
            // k lies between -1.6 and -1.3, so the sideways acceleration opposes v, which the
            // callback before must already have set.
            const float k = -0.30000007f * draw::R() - 1.3f;
            return D3DXVECTOR3(k * v.x, (3.0f * draw::R() + 5.0f) * size, k * v.z) / (l * l);
          })
      .size_to(EaseLinear, 2.4f * s)
      .envelope(0.2f, 0.6f)
      .depth(false)
      .then([&](CBillboard& spark) {
        spark.elapsed = start;
        spark.time_mask = 1;
      })
      .item();
}

CPrimitive* SpawnFlameStreak(const D3DXVECTOR3& p, float size, double lifetime_scale) {
  const double lifetime = (0.4 + (0.6 - 0.4) * draw::T()) * lifetime_scale;
  const float w = (0.04f * draw::R() + 0.02f) * size;
  const float h = (0.8f * draw::R() + 0.8f) * size;
  const float radius = (0.19999999f * draw::R() + 0.7f) * size;
  const float a = draw::kTwoPi * draw::R();
  const float q = 0.39999998f * draw::R() + 0.6f;
  // An opacity of 0.8 gives alpha 204; the outer cases clamp to 255 and 0.
  const uint32_t alpha = q >= 1.0f ? 255u : q > 0.0f ? static_cast<uint32_t>(std::lround(q * 255.0f)) : 0u;
  const D3DXVECTOR3 way(std::cos(a), 0.0f, std::sin(a));
  const D3DXVECTOR3 start = p + radius * way;
  D3DXVECTOR3 end;
  return a_primitive(lifetime, ItemParams(start, w, h, WithAlpha(0xFF5032u, alpha)), 5)
      .texture("effect06")
      .move_to(EaseLinear,
               [&] {
                 // Ends at 1.25 times the starting radius. stand_along reads this value, so
                 // move_to must come before it.
                 end = p + 1.25f * radius * way;
                 end.y = p.y + (2.0f * draw::R() + 4.0f) * size / 2.0f;
                 return end;
               })
      .envelope(0.2f, 0.8f)
      .stand_along(start, [&] { return end; })
      .item();
}

CPrimitive* SpawnGroundFlash(const D3DXVECTOR3& p, float half, uint32_t colour, double lifetime, float rise,
                             float fall) {
  return a_primitive(lifetime, ItemParams(p, half, half, colour), 5)
      .texture("ball_03")
      .envelope(rise, fall)
      .item();
}
