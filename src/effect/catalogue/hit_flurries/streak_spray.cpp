/*
 * Layers several short effects at one point: circle glows in two rounds, two gatherings of
 * streaks, and a spray of single "hit2" streaks. The caller's delay reaches every piece, as a
 * negative elapsed time on the glows and gatherings and through the item builder's delay on the
 * streaks. Nothing is returned or kept.
 */
#include <cmath>
#include <new>
#include <utility>

#include "effect/catalogue/hit_flurries/hit_flurries.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/concentrate.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"

namespace streak_spray_parts {

namespace draw = efEffect::smoke_random;

constexpr float kPi = 3.1415927f;

float Between(float low, float high) { return low + (high - low) * draw::R(); }

void SpawnSprayStreak(const D3DXVECTOR3& p, float s, double delay) {
  // One angle drives both the direction and the sprite's rotation, so the streak lies along its
  // path.
  const float theta = kPi * draw::R();
  const float reach = s * Between(1.5f, 2.1f);
  const float w = reach * Between(0.8f, 1.2f);
  const D3DXVECTOR3 way(std::sin(theta), std::cos(theta), 0.0f);
  // The streak starts wide with no length, then narrows while it lengthens. With w = 10 it goes
  // from 1.47 by 0 to 0.49 by 10.
  BillboardParams params = ItemParams(p, 0.21f * 0.7f * w, 0.0f, 0xF03232C8u);
  params.rotation = theta;
  a_primitive(0.28, params, 5)
      .texture("hit2")
      .size_to(EaseLinear, 0.07f * 0.7f * w, w)
      .move_to(EaseLinear, [&] { return p + way * (-reach * Between(1.2f, 1.8f)); })
      .envelope(0.0f, 0.7f)
      .depth(false)
      .stand_on(way)
      .delay([&] { return Between(0.0f, 0.04f) + delay; });
}

}  // namespace streak_spray_parts

void SpawnStreakSpray(const D3DXVECTOR3& p, float s, double delay) {
  using namespace streak_spray_parts;
  const float at[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 2; ++i) {
    for (const auto& [size, colour] : {std::pair{3.8f, 0x5087CDEBu}, std::pair{5.2f, 0x50FFFFFFu}})
      if (CBillboard* glow = SpawnBillboard("circle_04", at, size * s, colour, 5, 0.4))
        glow->elapsed = -(0.08 * i + delay);
  }
  for (const auto& [colour, length] : {std::pair{0x783232C8u, 7.0f}, std::pair{0x78FFFFFFu, 9.0f}}) {
    // The gathering registers itself; the table owns it.
    if (auto* burst = new (std::nothrow) efEffect::CConcentrate(p, colour, 5, 0.15, 0.005, length * s, 0.2f))
      burst->elapsed = -delay;
  }
  for (int i = 0; i < 16; ++i) SpawnSprayStreak(p, s, delay);
}
