/*
 * Builds a pillar from ring levels and strands of crosses, then adds two cure effects and the
 * sounds. Nothing moves the pillar upward as a whole: each piece is created at its own height with
 * a start delay that grows with it, and the staggered starts read as a climb. Random numbers are
 * drawn while building, so the order of calls decides which piece gets which value.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/cures/cures.h"
#include "effect/catalogue/magic_circle/magic_circle.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/xorshift_int.h"

namespace draw = efEffect::smoke_random;

namespace wind_pillar_local {

constexpr int kRingLevels = 100;
// Not multiplied by the spell's size, so a larger spell gets wider rings but no more height.
// Strand has the same 12 as a literal, which must follow any change here.
constexpr float kHeight = 12.0f;
constexpr int kStrands = 30;
constexpr int kCrossesPerStrand = 50;
// The crosses' whole timeline, start delay included, runs this much faster.
constexpr double kCrossTimeScale = 1.5;

// +1 for an odd word, −1 for an even one.
float OddPlus(uint32_t word) { return (word & 1u) != 0 ? 1.0f : -1.0f; }

void RingLevel(const D3DXVECTOR3& p, float s, int i) {
  // Runs from 0 to 0.99, so the top level sits at 11.88; the same number is the level's start
  // delay in seconds.
  const float f = static_cast<float>(i) / kRingLevels;
  const float w = static_cast<float>(draw::T() * 2.0 + 4.0) * s;
  for (int k = 0; k < 2; ++k) {
    BillboardParams params = ItemParams(p + D3DXVECTOR3(0.0f, kHeight * f, 0.0f), w, w, 0x3CFFFFFFu);
    params.rotation = static_cast<float>(draw::T()) * draw::kTwoPi;
    // Carries the drawn rate from one step of the chain to a later one. Both lambdas hold it by
    // reference, so they must run before this iteration ends.
    float rate = 0.0f;
    a_primitive(0.5, params, 2)
        .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
        .then([](CPrimitive& ring) { ring.align_to_axis = 1; })
        .texture("wind_00")
        .then([&rate](CPrimitive&) {
          const float a = static_cast<float>(draw::T() * 0.5 + 0.5);
          rate = OddPlus(draw::W()) * a;
        })
        .size_to(EaseSqrt, 4.0f * w)
        .then([&rate](CPrimitive& ring) {
          ring.rotation_channel.set(TweenFloatRate, EaseLinear);
          ring.rotation_channel.a[0] = rate;
        })
        .envelope(0.2f, 0.6f)
        .depth(true)
        .delay(f + 0.3 * k);
  }
}

void Strand(const D3DXVECTOR3& p, int j) {
  const double t0 = 0.05 * j;
  const float theta = static_cast<float>(draw::T()) * draw::kTwoPi;
  const float radius = static_cast<float>(draw::T() * 0.40000004 + 0.8) * 11.0f;
  for (int m = 0; m < kCrossesPerStrand; ++m) {
    // The start time also sets the height, 12 units per 1.7 s. The last cross of the last strand
    // has t = 0.343 + 1.45 = 1.793 and sits about 12.66 up.
    const double t = 0.007 * m + t0;
    // The factor is 3π; at m = 49 the strand has turned only about 0.81 radians from its base
    // angle.
    const float angle = theta + static_cast<float>(0.003 * m / 1.7) * 9.424778f;
    D3DXVECTOR3 o(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
    // The offset has no height, so negating it moves the cross straight across the axis at the
    // same level.
    if (plovik::Xorshift::random_int() % 2 == 0) o = -o;  // the other strand of the pair
    const D3DXVECTOR3 q(p.x + o.x, p.y + static_cast<float>(12.0 * t / 1.7), p.z + o.z);
    const double lifetime = (draw::T() * 0.3 + 0.5) * 2.0;
    const float h = static_cast<float>(draw::T() * 0.6 + 0.4) * 0.6f;
    BillboardParams params = ItemParams(q, h, h, 0xC86464C8u);
    params.rotation = static_cast<float>(draw::T()) * draw::kTwoPi;
    const float rho = params.rotation;
    a_billboard(lifetime, params, 5)
        .texture("cross_00")
        .move_to(EaseSquare,
                 [&] { return q + D3DXVECTOR3(0.0f, -1.0f - static_cast<float>(draw::T()), 0.0f); })
        .rotate_to(EaseLinear,
                   [&] {
                     const float sign = -OddPlus(draw::W());
                     // Measured from the cross's own starting angle: a draw of 0 gives a whole
                     // turn, a draw of 1 half a turn.
                     return rho + sign * (draw::kTwoPi - 3.1415927f * static_cast<float>(draw::T()));
                   })
        .twinkle(200u)
        .then([](CBillboard& cross) { cross.time_scale = kCrossTimeScale; })
        .depth(true)
        .delay(t);
  }
}

}  // namespace wind_pillar_local

void SpawnWindPillar(const D3DXVECTOR3& p, float s) {
  using namespace wind_pillar_local;
  for (int i = 0; i < kRingLevels; ++i) RingLevel(p, s, i);
  for (int j = 0; j < kStrands; ++j) Strand(p, j);
  for (int n = 0; n < 2; ++n)
    if (auto* cure = new (std::nothrow)
            efEffect::CCureBadStatus(p + D3DXVECTOR3(0.0f, 3.6f * n, 0.0f), 0x78FFFFFFu, 16.0f * s, 2.0f * s))
      cure->elapsed = -0.5 * n;
  for (const char* sound : {"ef048", "ef071", "ef075"}) PlaySoundEffect(sound, 100, 0);
  for (const char* sound : {"ef108", "ef112"}) PlaySoundEffect(sound, 100, 0.3);
  PlaySoundEffect("ef121", 100, 0);
}
