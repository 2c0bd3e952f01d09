/*
 * Makes a quad that swings once around the target and, beside it, a delayed one-shot that runs a
 * knife row. SpawnKnifeSkill04 sets up both; the quad's path comes from TweenPivotOrbit, which
 * reads its angles from the pivot slot and its radii from the channel. The one-shot waits out its
 * own delay, so its row runs in a scene with none.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/knife_hits/knife_recipe.h"
#include "effect/catalogue/knife_skill/knife_skill.h"
#include "effect/recipes/item_builder.h"
#include "framework/sound/play_sound_effect.h"

namespace knife_skill04_local {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

using namespace knife_steps;

constexpr knife_step_t kSkill04Row[] = {
    row(kSlashHead),
    kBurstRing,
    kBurstCircles,
    burst_streaks(fixed_colour(0x646464C8u)),
    sparks(fixed_colour(0xC86464C8u), spark_delay_t::double_draw),
};

}  // namespace knife_skill04_local

// Here the angle runs from π/2 to 5π/2 at radius 0.5: the pivot starts at (0.5, 0), is at (-0.5,
// 0) halfway and returns to its start. The lifetime must not be 0, since elapsed is divided by it.
bool TweenPivotOrbit(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                     const float* a, const float*) {
  const float e = easing(elapsed / lifetime);
  const float angle = base[0] + e * (base[1] - base[0]);
  const float radius = a[0] + e * (a[1] - a[0]);
  out[0] = radius * std::sin(angle);
  out[1] = -radius * std::cos(angle);
  return true;
}

namespace efEffect {

CKnifeSkill04::CKnifeSkill04(const D3DXVECTOR3& at, double delay, float s)
    : COneShot(16, -delay), position(at), size(s) {
  Register(kRegisterFreeSlot);
  // Plays at construction with no delay of its own, so it is heard before the burst.
  PlaySoundEffect("ef907", 100, 0);
}

void CKnifeSkill04::Fire(double) {
  RunKnifeRow(knife_skill04_local::kSkill04Row, {.p = position, .s = size});
}

}  // namespace efEffect

void SpawnKnifeSkill04(const D3DXVECTOR3& position, float s, float swing) {
  BillboardParams params = ItemParams(position, 0.3f * s, 0.3f * s, 0xC86464C8u);
  // The pivot slot holds the orbit's start and end angles.
  params.pivot[0] = knife_skill04_local::kHalfPi;
  // 5π/2, one full turn past the start angle; a whole turn brings the pivot back to where it
  // began.
  params.pivot[1] = 7.853982f;
  params.rotation = swing + knife_skill04_local::kHalfPi;
  a_primitive(0.3, params, 5)
      .texture("wind_00")
      .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
      .depth(false)
      .size_to(EaseLinear, s)
      .rotate_to(EaseLinear, swing + knife_skill04_local::kHalfPi - knife_skill04_local::kTwoPi)
      .then([](CPrimitive& item) {
        item.pivot_channel.set(TweenPivotOrbit, EaseLinear);
        // Equal start and end radii keep the orbit a circle.
        item.pivot_channel.a[0] = 0.5f;
        item.pivot_channel.a[1] = 0.5f;
      })
      .envelope(0.1f, 0.7f);
  const D3DXVECTOR3 beside = position + 0.8f * s * D3DXVECTOR3(std::sin(swing), 0.0f, std::cos(swing));
  // 0.15 s is half the swing's 0.3 s life, so the burst comes while the quad is still turning.
  new (std::nothrow) efEffect::CKnifeSkill04(beside, 0.15, s);
}
