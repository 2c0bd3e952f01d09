/*
 * Plays the revival in stages on one clock. The constructor registers the effect and hangs up two
 * light columns; updates then rain crosses until 1.0 s, wait until 1.2 s, fire the burst once and
 * send out a pair of ground winds every 0.1 s. Spawned pieces carry their own lifetimes and may
 * outlast the effect, which ends on its count of winds and not at a set time.
 */
#include <algorithm>
#include <cmath>

#include "effect/catalogue/cures/cures.h"
#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace revival_local {

namespace draw = efEffect::smoke_random;

constexpr float kPi = 3.14159265f;
constexpr double kRainEnd = 1.0;

// One column of light hanging from its pivot 9.6 sizes up, growing its
// length; `scroll` is the rate its texture rectangle moves along u.
void light_beam(const D3DXVECTOR3& p, float size, uint32_t colour, float scroll) {
  BillboardParams params = ItemParams(D3DXVECTOR3(p.x, p.y + 9.6f * size, p.z), 0.5f * size, 0.0f, colour);
  params.pivot[0] = 0.0f;
  params.pivot[1] = 1.0f;
  params.uv[1] = 0.01f;
  a_primitive(1.8, params, 5)
      .stand_on(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
      .depth(false)
      .texture("effect01")
      .size_to(EaseRoot4, 1.2f * size, -6.0f * size)
      .then([&](CPrimitive& beam) {
        // Both u edges move at the same rate, so the texture slides without stretching.
        beam.uv_channel.set(TweenVec4Rate, EaseLinear);
        beam.uv_channel.a[0] = scroll;
        beam.uv_channel.a[1] = 0.0f;
        beam.uv_channel.a[2] = scroll;
        beam.uv_channel.a[3] = 0.0f;
      })
      .envelope(0.2f, 0.8f);
}

}  // namespace revival_local

namespace efEffect {

CRevival::CRevival(const D3DXVECTOR3& p, int32_t n, float radius, bool w, float s)
    : CEffect(16), position(p), size(s), bursts(n), cross_radius(radius), white(w) {
  Register(kRegisterFreeSlot);
  const uint32_t beam = white ? 0x50FFFFFFu : 0x505A5AE6u;
  // The two columns stand in the same place and differ only in the direction of their scroll.
  revival_local::light_beam(position, size, beam, 0.5f);
  revival_local::light_beam(position, size, beam, -0.5f);
  PlaySoundEffect("ef107", 100, 0.0);
}

void CRevival::FallingCrosses(double step) {
  using namespace revival_local;
  ForEachTick(0.02, elapsed, step, [&](unsigned) {
    const float w = (0.15f * draw::R() + 0.15f) * size;
    const float r0 = draw::kTwoPi * draw::R();
    // Runs from 0.6 sizes at a draw of 0 in to 0.1 sizes at a draw of 1; a draw of 0.5 gives 0.35.
    const float d = 0.6f * size + draw::R() * (0.1f * size - 0.6f * size);
    const float a = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 start(position.x + d * std::cos(a), position.y + (5.0f + draw::R()) * size,
                            position.z + d * std::sin(a));
    const double lifetime = 1.2 + 0.6 * draw::T();
    BillboardParams params = ItemParams(start, w, w, white ? 0xC86464C8u : 0xC83232C8u);
    params.rotation = r0;
    a_billboard(lifetime, params, 5)
        .texture("cross_00")
        .move_to(EaseSquare, [&] { return start - D3DXVECTOR3(0.0f, (draw::R() + 5.0f) * size, 0.0f); })
        .rotate_to(EaseLinear,
                   [&] {
                     // Turns either way by between half a turn and a full one, counted from the
                     // starting angle.
                     const float sign = (draw::W() & 1u) ? -1.0f : 1.0f;
                     return r0 + sign * (draw::kTwoPi - kPi * draw::R());
                   })
        .then([](CBillboard& cross) {
          cross.opacity_channel.set(TweenFloat, EaseAbsSin10);
          // The target opacity lies between 100 / 255 and 199 / 255, about 0.39 to 0.78.
          cross.opacity_channel.a[0] = static_cast<float>(draw::W() % 100u + 100u) / 255.0f;
        })
        .depth(true);
    return true;
  });
}

void CRevival::Burst() {
  using namespace revival_local;
  if (cross_radius > 0.0f)
    SpawnIceCross(D3DXVECTOR3(position.x, position.y + 0.5f * size, position.z), 0xC8FFFFFFu,
                  4.0f * cross_radius, 0.0f, 1.5, 0.0);
  // A negative count makes no pairs, yet it still passes the non-zero test for the sounds below.
  for (int32_t j = 0; j < std::min(bursts, kMaxBursts); ++j) {
    for (const float scale : {2.0f, 4.0f}) {
      const double lifetime = 0.5 * draw::R() + 1.0;
      const float a = draw::kTwoPi * draw::R();
      const float b = draw::kTwoPi * draw::R();
      // From 3 to 6 world units, not scaled by size, unlike the crosses themselves.
      const float r = (draw::R() + 1.0f) * 3.0f;
      const D3DXVECTOR3 at(position.x + r * std::cos(b) * std::cos(a), position.y + 2.5f + r * std::sin(a),
                           position.z + r * std::sin(b) * std::cos(a));
      SpawnIceCross(at, 0xFF6464C8u, (0.40000004f * draw::R() + 0.8f) * scale * size * 0.3f, draw::kQuarterPi,
                    lifetime, 0.05 * j);
    }
  }
  if (bursts != 0) {
    PlaySoundEffect("ef108", 100, 0.0);
    PlaySoundEffect("ef112", 100, 0.0);
  }
}

bool CRevival::Update(double step) {
  using namespace revival_local;
  if (elapsed <= kRainEnd) FallingCrosses(step);
  if (elapsed < kBurstTime) return true;
  // Relies on elapsed already including step: at 1.21 s after a step of 0.02 s the previous time
  // was 1.19 s, so the burst fires in this update and in no later one.
  if (elapsed - step < kBurstTime) Burst();
  bool going = true;
  ForEachTick(0.1, elapsed, step, [&](unsigned) {
    const double lifetime = 0.7 + 0.2 * draw::T();
    const float s = (0.40000004f * draw::R() + 0.8f) * 2.5f * size;
    const uint32_t colour = white ? 0x506464C8u : 0x503232C8u;
    const D3DXVECTOR3 ground(position.x, position.y + 0.1f, position.z);
    SpawnWindPrimitive(ground, colour, 0.4f * s, s, 5, lifetime);
    SpawnWindPrimitive(ground, colour, 0.2f * s, 0.7f * s, 5, lifetime);
    // Returning false stops the tick loop at the tenth pair, so a long step cannot make an
    // eleventh.
    going = ++winds < kWindPairs;
    return going;
  });
  return going;
}

}  // namespace efEffect
