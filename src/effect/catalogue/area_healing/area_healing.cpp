/*
 * Spawns crosses over a disc around the position until kCrossTime, then rings the place with ice
 * crosses. Update chooses the phase by comparing the clock after the step (elapsed) with the clock
 * before it (elapsed - step), so a long step can run both phases in one call. Crosses keeps no
 * state between calls, while Glints continues from glint_time and pairs_done. Position, visible
 * and the size fields are read afresh for each spawn, so a change affects only later items.
 */
#include "effect/catalogue/area_healing/area_healing.h"

#include <algorithm>
#include <cmath>

#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace area_healing_local {

namespace draw = efEffect::smoke_random;

constexpr float kPi = 3.14159265f;
constexpr uint32_t kGlintColour = 0xFF6464C8u;

}  // namespace area_healing_local

namespace efEffect {

// The crosses keep the scale f up to a radius of 3 and grow by f / 6 for each unit beyond it: s =
// 6 gives 1.5 f.
CAreaHealing::CAreaHealing(const D3DXVECTOR3& p, float f, float g, float s, float h)
    : CResident<CEffect>(16),
      size(s),
      height(h),
      cross_size((1.0f + std::max(s - 3.0f, 0.0f) / 6.0f) * f),
      glint_size(g) {
  position = p;
  visible = 0xC8;
  Register(kRegisterFreeSlot);
  for (const char* name : {"cross_00", "cross_01", "circle_01"}) assets.AddTexture(name);
  PlaySoundEffect("ef071", 100, 0.0);
}

CAreaHealing::~CAreaHealing() = default;

void CAreaHealing::Crosses(double step) {
  using namespace area_healing_local;
  // Two crosses fall due per 1/150 s; the cap applies to the doubled number, so it bounds crosses
  // rather than ticks.
  const unsigned ticks = std::min(2u * CountTicks(1.0 / 150.0, elapsed, step), kMaxTicksPerUpdate);
  for (unsigned i = 0; i < ticks; ++i) {
    const double lifetime = (0.5 + 0.3 * draw::R()) * 2.0;
    const float h = (0.4f + 0.6f * draw::R()) * cross_size;
    const float a = draw::kTwoPi * draw::R();
    // The square root spreads the crosses evenly over the disc's area; a plain draw would crowd
    // them at the centre.
    const float d = std::sqrt(draw::R()) * size;
    const float b = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 start =
        position + D3DXVECTOR3(d * std::cos(b), draw::R() * height / 2.0f, d * std::sin(b));
    BillboardParams params = ItemParams(start, h, h, 0x006464C8u);
    params.rotation = a;
    a_billboard(lifetime, params, 5)
        .texture("cross_00")
        .move_to(EaseSquare,
                 [&] { return start + D3DXVECTOR3(0.0f, (0.5f + 0.5f * draw::R()) * height, 0.0f); })
        .rotate_to(EaseLinear,
                   [&] {
                     // The low bit of the word picks the direction, and the amount lies between
                     // half a turn and a full turn.
                     const float sign = (draw::W() & 1u) ? -1.0f : 1.0f;
                     return a + (draw::kTwoPi - kPi * draw::R()) * sign;
                   })
        .twinkle(static_cast<uint32_t>(std::clamp(visible, 0, 255)))
        .depth(true)
        .then([](CBillboard& cross) { cross.time_scale = 1.5; });
  }
}

bool CAreaHealing::Glints(double step) {
  using namespace area_healing_local;
  glint_time += step;
  // Each tick makes a small and a large cross. With six pairs the sixth tick makes 6 < 6 false,
  // and the result after the loop then ends the effect.
  ForEachTick(0.05, glint_time, step, [&](unsigned) {
    for (const float scale : {2.6f, 4.0f}) {
      const double lifetime = (1.0 + 0.5 * draw::T()) / 1.5;
      const float b = draw::kTwoPi * draw::R();
      const float dist = (0.6f + 0.7f * draw::R()) * size;
      const D3DXVECTOR3 at = position + D3DXVECTOR3(dist * std::cos(b), height / 2.0f, dist * std::sin(b));
      SpawnIceCross(at, kGlintColour, (0.8f + 0.4f * draw::R()) * scale * cross_size, draw::kQuarterPi,
                    lifetime, 0.0);
    }
    return ++pairs_done < glint_pairs;
  });
  return pairs_done < glint_pairs;
}

bool CAreaHealing::Update(double step) {
  using namespace area_healing_local;
  if (elapsed - step < kCrossTime) Crosses(step);
  if (elapsed < kCrossTime) return true;
  // True only in the update that passes kCrossTime, so the big glint and its sound come once. With
  // a step of 0.1 that reaches 0.5, the clock before was 0.4: the last crosses, the big glint and
  // the first call of Glints share that update.
  if (elapsed - step < kCrossTime) {
    if (glint_pairs == 0) return false;
    if (glint_size > 0) {
      SpawnIceCross(position + D3DXVECTOR3(0.0f, height / 2.0f, 0.0f), kGlintColour, glint_size,
                    draw::kQuarterPi, 0.8333333333333334, 0.0);
      PlaySoundEffect("ef112", 100, 0.0);
    } else {
      PlaySoundEffect("ef108", 100, 0.0);
    }
  }
  return Glints(step);
}

}  // namespace efEffect
