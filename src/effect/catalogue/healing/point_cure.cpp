/*
 * Gathers tilted swirls at a point, then releases everything else in one burst and ends. The
 * update emits swirls early on, pauses, and calls the burst in the step that crosses 0.4 s,
 * returning false so that it cannot fire twice. The table-driven spawner at the end supplies
 * colour, ring and cross factor, and the ring flag decides how much of the burst is played.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/healing/healing.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace point_cure_local {

namespace draw = efEffect::smoke_random;

// Each swirl lives 0.5 s, so those already out are still turning when the burst comes at 0.4 s.
constexpr double kSwirlsUntil = 0.3;
constexpr double kBurstAt = 0.4;
constexpr int kBalls = 32;

// D(θ, φ) for two fresh angles 2π r.
D3DXVECTOR3 random_direction() {
  const float theta = draw::kTwoPi * draw::R();
  const float phi = draw::kTwoPi * draw::R();
  return D3DXVECTOR3(std::cos(phi) * std::cos(theta), std::sin(theta), std::sin(phi) * std::cos(theta));
}

// A "cross_01" flash at p turned by `rotation`, growing to `size` and back.
void cross_flash(const D3DXVECTOR3& p, float rotation, float size, uint32_t colour) {
  BillboardParams params = ItemParams(p, 0.0f, 0.0f, colour | 0xFF000000u);
  params.rotation = rotation;
  a_billboard(0.7, params, 5)
      .texture("cross_01")
      .size_to(EaseSineBump, size)
      .envelope(0.1f, 0.6f)
      .depth(false);
}

}  // namespace point_cure_local

namespace efEffect {

CPointCure::CPointCure(float s, const D3DXVECTOR3& p, uint32_t c, bool with_ring, float v)
    : CResident<CEffect>(16), size(s), ring(with_ring), cross_factor(v) {
  position = p;
  colour = c;
  Register(kRegisterFreeSlot);
  PlaySoundEffect("ef70z", 100, 0.0);
}

// A value of 0 does not end this effect, unlike CHealing: Update never tests it, and the cross
// flashes force their alpha to 255.
void CPointCure::SetVisible(int32_t value) { colour = WithAlpha(colour, static_cast<uint32_t>(value)); }

void CPointCure::Burst() {
  using namespace point_cure_local;
  const uint32_t half = HalfAlpha(colour);
  for (int i = 0; i < kBalls; ++i) {
    const double lifetime = 0.6 + 0.1 * draw::T();
    const float ball = (0.03f + 0.07f * draw::R()) * size;
    a_billboard(lifetime, ItemParams(position, ball, ball, half), 5)
        .texture("ball_03")
        .move_to(EaseSqrt,
                 [&] {
                   // Balls travel 0.7 to 1.5 sizes from the centre.
                   const float rho = 1.5f * size - 0.8f * size * draw::R();
                   return position + rho * random_direction();
                 })
        .envelope(0.1f, 0.7f);
  }
  // For size 3 and factor 1.2 the crosses reach 7.2 and the ring 9.
  const float reach = 2.0f * size * cross_factor;
  cross_flash(position, draw::kQuarterPi, reach, colour);
  // Without a ring only the diagonal cross is shown; the ring form adds an upright one.
  if (!ring) {
    PlaySoundEffect("ef228", 100, 0.1);
    return;
  }
  cross_flash(position, 0.0f, reach, colour);
  a_billboard(0.7, ItemParams(position, 0.0f, 0.0f, colour), 5)
      .texture("circle_30")
      .size_to(EaseSqrt, 2.5f * size * cross_factor)
      .envelope(0.0f, 0.7f)
      .depth(false);
  PlaySoundEffect("ef014", 100, 0.1);
}

bool CPointCure::Update(double step) {
  using namespace point_cure_local;
  // elapsed is the age at the end of the step, so the step that reaches 0.3 s emits no swirls.
  if (elapsed < kSwirlsUntil)
    ForEachTick(0.03, elapsed, step, [&](unsigned) {
      // Camera facing is switched off so that each swirl can lie along its own random axis.
      a_primitive(0.5, ItemParams(position, 0.0f, 0.0f, colour), 5)
          .texture("wind_00")
          .then([](CPrimitive& swirl) { swirl.face_camera = 0; })
          .axis(random_direction)
          .then([](CPrimitive& swirl) { swirl.align_to_axis = 1; })
          .size_to(EaseLinear, 1.4f * size)
          .rotate_to(EaseLinear, draw::kTwoPi)
          .envelope(0.1f, 0.8f);
      return true;
    });
  if (elapsed >= kBurstAt && elapsed - step < kBurstAt) {
    Burst();
    return false;
  }
  return true;
}

}  // namespace efEffect

efEffect::CPointCure* SpawnPointCure(int32_t row, const D3DXVECTOR3& p, float s) {
  const point_cure_row_t* cure = kPointCures.find(row);
  if (!cure) return nullptr;
  // A raised row lifts the centre by the size: p at height 1 with s = 2 puts it at 3.
  const D3DXVECTOR3 at = cure->raised ? p + D3DXVECTOR3(0.0f, s, 0.0f) : p;
  return new (std::nothrow) efEffect::CPointCure(s, at, cure->colour, cure->ring, cure->cross_factor);
}
