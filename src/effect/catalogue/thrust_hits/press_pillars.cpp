/*
 * Builds two hits from ready-made rings, smoke and billboards, making all the items of a hit in
 * one call and leaving the timing to their delays and a clock set forward.
 */
#include <new>
#include <numbers>

#include "effect/catalogue/thrust_hits/thrust_hits.h"
#include "effect/factory/effect_request.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace press_pillars_local {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kPillars = 20;

}  // namespace press_pillars_local

void SpawnPressHit(const D3DXVECTOR3& p, float s) {
  const float ring_at[3] = {p.x, p.y + 0.3f, p.z};
  SpawnRingModel(ring_at, 0xA06464C8u, 3 * s, 0xC8C85032u, 1.0f, 0.7);
  // Setting the clock forward skips the start of the smoke; when the allocation fails, the ring
  // and the sound still come.
  if (auto* smoke = new (std::nothrow)
          efEffect::CSmoke(D3DXVECTOR3(p.x, p.y + 3, p.z), 1.0f, s, 0xA0C8C8C8u, nullptr, 0.012, 0.0f))
    smoke->elapsed = 0.2;
  PlaySoundEffect("sb006", 100, 0);
}

void SpawnRisingPillars(const EffectRequest& request) {
  using namespace press_pillars_local;
  const D3DXVECTOR3 p(request.position[0], request.position[1], request.position[2]);
  const float s = request.size;
  for (int j = 0; j < kPillars; ++j) {
    // Later pillars are larger: with s = 1, b goes from 1 at j = 0 to 1.95 at j = 19, and c strays
    // up to a tenth either side of it.
    const float b = s + 0.05f * static_cast<float>(j);
    const double lifetime = RandomRange({0.4, 0.5});
    const float c = (0.9f + 0.2f * RandomFraction()) * b;
    BillboardParams params = ItemParams(D3DXVECTOR3(p.x, p.y - s, p.z), 0.5f * c, 0.0f, 0xC86464C8u);
    params.pivot[1] = -1.0f;  // hangs from its top edge at the position
    // The height starts at 0, so at c = 1 the pillar grows from 0.5 wide and 0 high to 1.25 wide
    // and 5 high.
    a_billboard(lifetime, params, 5)
        .texture("ball_02")
        .size_to(EaseLinear, 1.25f * c, 5 * c)
        .rotate_to(EaseSqrt, j % 2 ? kPi : -kPi)
        .envelope(0.4f, 0.9f)
        .depth(false)
        .delay(0.05 * j);
  }
  for (const float g : {2.5f * s, 5 * s})
    a_billboard(1.5, ItemParams(p, 0.0f, 0.0f, 0xFF6464C8u), 5)
        .texture("ball_03")
        .size_to(EaseSqrt, g, 2 * g)
        .envelope(0.1f, 0.8f)
        .depth(false);
  PlaySoundEffect("ef104", 100, 0);
}
