/*
 * Runs a fire storm as a self-registering effect. The constructor derives the column's size and
 * its spiral budget from one scale, then starts the ground rings and sounds. Update turns passing
 * time into ticks and spends them on spirals, smoke and tongues, and the spiral budget also sets
 * how long the storm lasts.
 */
#include "effect/catalogue/fire_storm/fire_storm.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/factory/effect_request.h"
#include "effect/catalogue/wind/wind.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace {

// trunc(36 x) for scales that are numbers, at most kMaxSpirals.
uint32_t spiral_count_of(float scale) {
  // A scale of 0.5 gives 18 and a scale of 1 gives 36. The negated test below also sends NaN to 0,
  // and the cap is applied before the cast because converting an out-of-range double to an integer
  // is undefined.
  const double n = std::trunc(12.0f * scale * 3.0f);
  if (!(n > 0)) return 0;
  return n >= CFireStorm::kMaxSpirals ? CFireStorm::kMaxSpirals : static_cast<uint32_t>(n);
}

}  // namespace

CFireStorm::CFireStorm(const D3DXVECTOR3& at, float x)
    : CEffect(16),
      position(at),
      scale(x),
      radius(6.0f * x),
      height(12.0f * x),
      spiral_count(spiral_count_of(x)) {
  Register(kRegisterFreeSlot);
  const float p[3] = {at.x, at.y, at.z};
  for (double delay : {0.0, 0.1, 0.2})
    if (CEffect* ring = SpawnRingModel(p, 0xC8C86432u, 15.0f * x, 0xC8C83232u, 1.0f, 0.4)) ring->elapsed = -delay;
  for (const char* sound : {"ef077", "ef933", "ef803", "ef063", "ef064", "ef072"}) PlaySoundEffect(sound, 100, 0);
}

// Needs spiral_count above zero, which Update's loop condition ensures. The start angle makes two
// full turns over the column: with 36 spirals, number 9 has f = 0.25, sits at a quarter of the
// height and starts at π.
void CFireStorm::Spiral() {
  const float f = static_cast<float>(spirals_made) / static_cast<float>(spiral_count);
  const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, height * f, 0.0f);
  const float start = 2.0f * draw::kTwoPi * f;
  const float d = (0.2f * draw::R() + 0.9f) * radius * 0.5f;
  const float k = 0.2f * draw::R() + 0.7f;
  const float orbit = radius / 20.0f;
  SpawnTornadoRing(at, 0x46C86432u, d, 2.0f * d, orbit, start, 5, 0.33 * k);
  SpawnTornadoRing(at, 0x55C85032u, d, 2.0f * d, orbit, start, 5, 0.66 * k);
  SpawnTornadoRing(at, 0x64C83232u, d, 2.0f * d, orbit, start, 5, k);
}

void CFireStorm::Smoke() {
  // At scale 1 the radius is 6, so f is 2.4 to 3 and the puff lands between f / 2 and f from the
  // axis.
  const float f = (0.1f * draw::R() + 0.4f) * radius;
  const float d = f / 2.0f + draw::R() * f / 2.0f;
  const float theta = draw::kTwoPi * draw::R();
  SpawnRisingSmokePuff(position + D3DXVECTOR3(d * std::cos(theta), 0.0f, d * std::sin(theta)), 0x64C85032u,
                       f / 3.0f, height, 4.0f, 0.4);
}

void CFireStorm::Tongue() {
  // Tongues stand at 1 to 1.4 radii, outside the smoke's ring.
  const float g = radius * (1.0f + 0.4f * draw::R());
  const float theta = draw::kTwoPi * draw::R();
  const float width = (0.2f * draw::R() + 0.2f) * height;
  const float tall = (0.4f * draw::R() + 0.4f) * height;
  SpawnFlameTongue(position + D3DXVECTOR3(g * std::cos(theta), 0.0f, g * std::sin(theta)), width, tall, 1.0);
}

bool CFireStorm::Update(double step) {
  if (spirals_made < spiral_count)
    for (unsigned k = 5 * BoundedTicks(0.02, elapsed, step); k > 0 && spirals_made < spiral_count; --k) {
      Spiral();
      // Counted after the call, because Spiral reads spirals_made as its zero-based index.
      ++spirals_made;
    }
  for (unsigned k = 3 * BoundedTicks(0.02, elapsed, step); k > 0; --k) Smoke();
  if (tongues_made < kTongues)
    for (unsigned k = BoundedTicks(0.1, elapsed, step); k > 0 && tongues_made < kTongues; --k) {
      Tongue();
      ++tongues_made;
    }
  // 36 spirals give 36 × 0.02 / 5 + 0.4 = 0.544 s.
  return elapsed < static_cast<double>(spiral_count) * 0.02 / 5.0 + 0.4;
}

}  // namespace efEffect

efEffect::CFireStorm* SpawnRequestFireStorm(const EffectRequest& request) {
  const D3DXVECTOR3 at(request.position[0], request.position[1], request.position[2]);
  return new (std::nothrow) efEffect::CFireStorm(at, request.size / 7.0f);
}
