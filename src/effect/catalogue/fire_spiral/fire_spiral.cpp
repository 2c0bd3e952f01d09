/*
 * Schedules a whole spell at once: effects are made immediately with a negative elapsed time or a
 * delay, and start when that has run out. SpawnFireSpiral divides the start times by the speed m,
 * so a higher speed closes the spiral sooner while each fire lasts as long as before.
 * SpawnFireSpiralRings adds rings timed for its fixed speed of 2.
 */
#include "effect/catalogue/fire_spiral/fire_spiral.h"

#include <cmath>
#include <new>

#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/concentrate.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace fire_spiral_local {

constexpr uint32_t kSmoke = 0xA0C85032u;
constexpr uint32_t kFlame = 0xC8F0321Fu;
constexpr int kSteps = 50;  // the pairs i = 0 … 49 and the big fire at 50
// A twenty-fifth of a full turn, so the fifty pairs go round twice.
constexpr float kStepAngle = 0.25132743f;
constexpr float kPi = 3.1415927f;

// A fire column or the big fire at `at`, starting after `delay`.
void Fire(const D3DXVECTOR3& at, float spread, float reach, int32_t count, double lifetime, float size,
          float crown, double delay) {
  if (auto* fire = new (std::nothrow)
          efEffect::CFire(at, spread, reach, count, kSmoke, kFlame, 0, 0.04, lifetime, size, crown))
    fire->elapsed = -delay;
}

void Sounds(std::initializer_list<const char*> names, double delay) {
  for (const char* name : names) PlaySoundEffect(name, 100, delay);
}

void FloorSwirl(const D3DXVECTOR3& p, float s, double m) {
  // Between 2 and 2.2 s at speed 1, so the swirls begin with the big fire or shortly after it.
  const double delay = (2.0 + 0.2 * draw::T()) / m;
  const float height = (2.5f * draw::R() + 0.5f) * s;
  const float g = (3.0f * draw::R() + 9.0f) * s;
  BillboardParams params = ItemParams(p + D3DXVECTOR3(0.0f, height, 0.0f), g, g, 0x64C85032u);
  params.rotation = draw::kTwoPi * draw::R();
  a_primitive(0.7, params, 5)
      .then([](CPrimitive& swirl) { swirl.align_to_axis = 1; })
      .delay(delay)
      .depth(true)
      .texture("wind_00")
      .size_to(EaseSqrt, 3.0f * g)
      .then(SpinAtRandomRate)
      .envelope(0.2f, 0.6f);
}

}  // namespace fire_spiral_local

void SpinAtRandomRate(CBillboard& ring) {
  const float rate = 0.5f * draw::R() + 0.5f;
  ring.rotation_channel.set(TweenFloatRate, EaseLinear);
  // The low bit of the word picks the direction: a draw of 0.5 with an even word gives -0.75
  // radians a second.
  ring.rotation_channel.a[0] = (draw::W() & 1u) != 0 ? rate : -rate;
}

void SpawnFireSpiral(const D3DXVECTOR3& p, float s, double m) {
  using namespace fire_spiral_local;
  // The negated test also catches a NaN, which m <= 0 would let through; m is a divisor below.
  if (!(m > 0.0) || !std::isfinite(m)) m = 1.0;
  // The bound is inclusive: step 50 is the big fire, whose tau of 0.04 × 50 / m is the 2 / m its
  // sounds use.
  for (int i = 0; i <= kSteps; ++i) {
    const double tau = 0.04 * i / m;
    if (i < kSteps) {
      const float phi = kPi / 2.0f + static_cast<float>(i) * kStepAngle;
      // The radius falls slowly at first and faster towards the centre: 23 × s at i = 0, about
      // 16.3 × s at 25 and 3.3 × s at 49.
      const float rho = std::sqrt(1.0f - static_cast<float>(i) / kSteps) * 23.0f * s;
      const D3DXVECTOR3 o(rho * std::cos(phi), 0.0f, rho * std::sin(phi));
      Fire(p + o, 0.0f, 0.0f, 0, 0.7, 1.2f * s, 1.5f * s, tau);
      // The mirrored point makes the second arm, half a turn from the first.
      Fire(p - o, 0.0f, 0.0f, 0, 0.7, 1.2f * s, 1.5f * s, tau);
    } else {
      for (int k = 0; k < 2; ++k) Fire(p, 0.6f, 13.5f, 36, 1.6, 5.0f * s, 5.0f * s, tau);
      Sounds({"ef063", "ef064", "ef704", "ef703", "ef077b", "ef078b", "ef929b", "ef082"}, 2.0 / m);
    }
  }
  for (int n = 0; n < 20; ++n) FloorSwirl(p, s, m);
  const D3DXVECTOR3 b = p + D3DXVECTOR3(0.0f, 3.0f * s, 0.0f);
  for (int j = 0; j < 3; ++j)
    if (CEffectModel* ring = SpawnRingModelEx(&b.x, 0xC8C85032u, 32.0f * s, 0xC8C86432u, 0.3f, 0.5))
      ring->elapsed = -(2.2 + 0.05 * j) / m;
  for (const uint32_t colour : {0x78FFFFFFu, 0x78C85032u})
    if (auto* light = new (std::nothrow) efEffect::CConcentrate(b, colour, 5, 0.15, 0.005, 24.0f * s, 0.2f))
      light->elapsed = -2.2 / m;
  for (const double delay : {0.0, 0.8 / m}) Sounds({"ef077", "ef147", "ef148"}, delay);
}

void SpawnFireSpiralRings(const D3DXVECTOR3& p, float s) {
  using namespace fire_spiral_local;
  SpawnFireSpiral(p, s, 2.0);
  for (int r = 1; r <= 3; ++r) {
    // Half of the π/4 between columns, so the middle ring's columns stand in the gaps of the other
    // two.
    const float turn = r == 2 ? kPi / 8.0f : 0.0f;
    for (int k = 0; k < 8; ++k) {
      const float psi = static_cast<float>(k) * kPi / 4.0f + turn;
      const float radius = 6.0f * static_cast<float>(r) * s;
      // These delays of 1.35, 1.5 and 1.65 s are not divided by a speed. They follow the big fire
      // at 2 / 2 = 1 s, so another speed above would need them and the sounds below changed too.
      Fire(p + D3DXVECTOR3(radius * std::cos(psi), 0.0f, radius * std::sin(psi)), 0.0f, 0.0f, 24, 0.8,
           2.4f * s, 3.0f * s, 1.2 + 0.15 * r);
    }
  }
  Sounds({"ef078b", "ef079"}, 1.0);
}
