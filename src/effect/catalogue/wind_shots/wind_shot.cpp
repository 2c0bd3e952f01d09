#include <algorithm>
#include <new>

#include "effect/catalogue/burst_strikes/burst_strikes.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/knife_skill/knife_skill.h"
#include "effect/catalogue/slash_hits/slash_hits.h"
#include "effect/catalogue/wind_shots/wind_shots.h"
#include "effect/factory/effect_bounds.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace wind_shot_local {

constexpr float kPi = 3.1415927f;
constexpr float kThreeTurnsBack = -15.707963f;

// A travel time as a start delay: not negative, not beyond the start limit,
// and 0 for one that is no number.
double Travel(double d) { return std::max(0.0, BoundEffectValue(d, effect_bound_t::kStartTime)); }

// The hit of a blue or purple shot.
void ColouredHit(const D3DXVECTOR3& p2, float s, bool blue, double d) {
  const uint32_t rgb = blue ? 0x5A5AE6u : 0xC86496u;
  const uint32_t hit2 = blue ? 0xF03232C8u : 0xF0643296u;
  SpawnHitSparks(p2, WithAlpha(rgb, 0xC8), s, efEffect::smoke_random::kTwoPi * efEffect::smoke_random::R(),
                 1.0f, true, WithAlpha(rgb, 0x8C), d);
  SpawnBall03Primitives(8, 0.6f, d, p2, 0x8C6464C8u, 0.15f, 1.1f * s);
  SpawnHit2Primitives1(12, 0.5f, 0.8f, d, p2, hit2, 1.2f * s);
  // Two shine balls and two pairs of rings in the streaks' colour.
  SpawnCircleFlash(2, 1.0f, d, p2, hit2, s);
  for (const char* name : {"ef061", "ef044", "sb020"}) PlaySoundEffect(name, 100, d);
}

}  // namespace wind_shot_local

CPrimitive* SpawnFlyingWindSwirl(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float s, uint32_t colour,
                                 double lifetime, double delay) {
  BillboardParams params = ItemParams(from, s, s, colour);
  params.rotation = wind_shot_local::kPi;
  return a_primitive(lifetime, params, 5)
      .texture("wind_00")
      .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
      .rotate_to(EaseLinear, wind_shot_local::kThreeTurnsBack)
      .move_to(EaseLinear, to)
      .then([](CPrimitive& item) {
        // Pivot angles 0 to 0 at radius one half: it orbits its centre.
        item.pivot_channel.set(TweenPivotOrbit, EaseLinear);
        item.pivot_channel.a[0] = 0.5f;
        item.pivot_channel.a[1] = 0.5f;
      })
      .envelope(0.1f, 0.9f)
      .depth(false)
      .delay(delay)
      .item();
}

void SpawnWindShot(const D3DXVECTOR3& p, const D3DXVECTOR3& p2, float s, bool blue, bool spark,
                   double travel) {
  const double d = wind_shot_local::Travel(travel);
  uint32_t swirl = 0;
  if (spark) {
    SpawnSparkHit(p2, true, s, kNoStrokeAngle, kNoStrokeAngle, 3.0f, 2.0f * s, true, 4, d);
    swirl = 0xC8969632u;
  } else {
    wind_shot_local::ColouredHit(p2, s, blue, d);
    swirl = blue ? 0xC86464C8u : 0xC8C86496u;
  }
  SpawnFlyingWindSwirl(p, p2, 3.0f, swirl, d, 0.0);
  PlaySoundEffect("ef907", 100, 0);
}

void SpawnReppaShot(const D3DXVECTOR3& p, const D3DXVECTOR3& p2, float s, double travel) {
  const double d = wind_shot_local::Travel(travel);
  new (std::nothrow) efEffect::CReppa(p2, s, d);
  for (int i = 0; i < 3; ++i) {
    SpawnFlyingWindSwirl(p, p2, 0.8f * s, 0xC86464C8u, d, 0.1 * i);
    PlaySoundEffect("ef907", 100, 0.1 * i);
  }
}
