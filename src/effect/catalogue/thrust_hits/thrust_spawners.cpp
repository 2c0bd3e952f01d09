/*
 * Assembles whole hits from smaller effects. SpawnThrustHitOf is the common path: it runs an
 * optional prelude, then the spark streaks, then makes the thrust, so the plain, ice and flare
 * hits differ in their prelude and colour flag. Thrusts register themselves, which lets the flare
 * drop its thrust pointer and return its marker instead. Random values are drawn in statement
 * order, so moving a draw changes what the same random sequence produces.
 */
#include <cmath>
#include <new>
#include <numbers>

#include "effect/catalogue/slash_hits/slash_hits.h"
#include "effect/catalogue/thrust_hits/thrust_hits.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_spawners.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/xorshift.h"

namespace thrust_spawners_local {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

float Between(float a, float b) { return a + (b - a) * RandomFraction(); }

D3DXVECTOR3 RequestPoint(const EffectRequest& request) {
  return D3DXVECTOR3(request.position[0], request.position[1], request.position[2]);
}

template <uint8_t Cool>
void SpawnHitThrust2Of(const D3DXVECTOR3& p, float s, float a) {
  D3DXVECTOR3 d(std::sin(a), 0.0f, std::cos(a));
  // Sine and cosine already give length 1 up to rounding; this takes out the remainder.
  D3DXVec3Normalize(&d, &d);
  new (std::nothrow) efEffect::CHitThrust2(p, d, Cool, s);
}

// Twelve ice shards of the request's size thrown out across the view.
void SpawnIceShardRing(const EffectRequest& request) {
  const D3DXVECTOR3 p = RequestPoint(request);
  const float s = request.size;
  for (int i = 0; i < 12; ++i) {
    const float k = Between(0.1f, 0.2f) * s;
    const double lifetime = RandomRange({0.4, 0.5});
    BillboardParams params = ItemParams(p, k, k, 0xC86464C8u);
    params.rotation = kTwoPi * RandomFraction();
    a_billboard(lifetime, params, 5)
        .texture("ice_01")
        .move_to(EaseSqrt,
                 [&] {
                   const float m = Between(0.8f, 1.2f);
                   const float theta = kTwoPi * RandomFraction();
                   // With size 2 a shard flies 1.6 to 2.4 from p in the xy plane, keeping its z.
                   return p + s * m * D3DXVECTOR3(std::sin(theta), std::cos(theta), 0.0f);
                 })
        .envelope(0.1f, 0.7f)
        .depth(false)
        .delay([] { return RandomRange({0.0, 0.2}); });
  }
  PlaySoundEffect("ef703", 100, 0);
  PlaySoundEffect("ef095", 100, 0);
}

// What a thrust hit makes before its sparks and thrust: nothing, the ice
// shards, or the slash.
using thrust_prelude_t = void (*)(const EffectRequest& request);

// The spark streaks and the thrust of half the request's size along
// (d, 0, 0) that every thrust hit ends with, after its prelude.
efEffect::CHitThrust2* SpawnThrustHitOf(const EffectRequest& request, thrust_prelude_t prelude, uint8_t cool) {
  if (prelude) prelude(request);
  SpawnSparkStreaks(request);
  // The direction is passed on as it stands, so it has the unit length the thrust expects only for
  // a facing value of 1 or −1.
  return new (std::nothrow)
      efEffect::CHitThrust2(RequestPoint(request), D3DXVECTOR3(request.facing[0], 0.0f, 0.0f), cool,
                            request.size / 2);
}

// The slash of the flare: the facing value d counts quarter turns, and the
// slash reads its angle in degrees, so it gets d × 90.
void SpawnFlareSlash(const EffectRequest& request) {
  const float s = request.size;
  // A facing value of 1 gives 90 degrees and −1 gives −90.
  SpawnSlashHit(RequestPoint(request), true, s, request.facing[0] * 90.0f, 1.0f, 1.4f, 1.5f * s, false, 0);
}

}  // namespace thrust_spawners_local

void SpawnHitThrust2Warm(const D3DXVECTOR3& p, float s, float a) { thrust_spawners_local::SpawnHitThrust2Of<0>(p, s, a); }
void SpawnHitThrust2Cool(const D3DXVECTOR3& p, float s, float a) { thrust_spawners_local::SpawnHitThrust2Of<1>(p, s, a); }

void SpawnSparkStreaks(const EffectRequest& request) {
  using namespace thrust_spawners_local;
  const D3DXVECTOR3 p = RequestPoint(request);
  const float s = request.size;
  for (int i = 0; i < 24; ++i) {
    const double lifetime = RandomRange({0.4, 0.5});
    // The factors come to 0.84 to 1.365 times s, and the width below is 0.2 to 2 percent of this
    // height.
    const float h = Between(1.6f, 2.6f) * 1.5f * 0.35f * s;
    const float angle = kTwoPi * RandomFraction();
    const float width = Between(0.002f, 0.02f) * h;
    // The remainder is 0 to 79, so the sum stays within one alpha byte.
    const uint32_t alpha = 160 + plovik::Xorshift::next_global() % 80;
    const float pivot_end = Between(2.7f, 3.2f);
    // A negative clock holds the streak back until it has counted up to zero. A streak that was
    // not made draws no delay, which shifts the draws of the streaks after it.
    if (CBillboard* spark = SpawnSparkBalls(p, WithAlpha(0xFFFFFFu, alpha), h, width, angle, pivot_end, lifetime))
      spark->elapsed = -RandomRange({0.0, 0.2});
  }
  PlaySoundEffect("ef061", 100, 0);
  PlaySoundEffect("sb006", 100, 0);
}

efEffect::CHitThrust2* SpawnThrustHit(const EffectRequest& request) {
  return thrust_spawners_local::SpawnThrustHitOf(request, nullptr, 0);
}

efEffect::CHitThrust2* SpawnIceThrustHit(const EffectRequest& request) {
  return thrust_spawners_local::SpawnThrustHitOf(request, thrust_spawners_local::SpawnIceShardRing, 1);
}

// The marker is allocated apart from the rest, so a null result does not mean that the slash, the
// sparks or the thrust are missing.
efEffect::CFlareBurst* SpawnFlareBurst(const EffectRequest& request) {
  using namespace thrust_spawners_local;
  SpawnThrustHitOf(request, SpawnFlareSlash, 0);
  return new (std::nothrow) efEffect::CFlareBurst(RequestPoint(request), 0.6, request.start_time,
                                                  request.facing[0], request.size);
}
