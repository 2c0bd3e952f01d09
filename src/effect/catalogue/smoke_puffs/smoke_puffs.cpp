/*
 * Turns a position and a size into short-lived smoke and fire items made by the shared smoke,
 * explosion and fire code. Each spawner first passes its size through FiniteOrZero, so a NaN or an
 * infinity cannot reach the geometry. The flame bursts also take their colours and sounds from
 * kFlameBursts, and a row that is not found returns before anything is made or played.
 */
#include "effect/catalogue/smoke_puffs/smoke_puffs.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/smoke/explode.h"
#include "effect/smoke/smoke.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace smoke_puffs_local {

constexpr uint32_t kPaleSmoke = 0xA0F0F0F0u;

float FiniteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace smoke_puffs_local

using smoke_puffs_local::FiniteOrZero;
using smoke_puffs_local::kPaleSmoke;

CBillboard* SpawnSmokePuff(const D3DXVECTOR3& p, float size) {
  const float z = FiniteOrZero(size);
  const D3DXVECTOR3 centre = p + D3DXVECTOR3(0.0f, z * 0.25f, 0.0f);
  SpawnSmokeBillboard(centre, kPaleSmoke, z, nullptr);
  // Each draw sits in a statement of its own, which fixes the order in the random stream. A draw
  // of 0.5 at size 4 gives (0.5 + 0.1) × 4 = 2.4.
  const float reach = (0.5f + 0.2f * draw::R()) * z;
  const float theta = draw::kTwoPi * draw::R();
  const float second_size = (0.5f + 0.2f * draw::R()) * z;
  // The offset is horizontal, so both puffs keep the same height.
  const D3DXVECTOR3 beside = centre + reach * D3DXVECTOR3(std::cos(theta), 0.0f, std::sin(theta));
  return SpawnSmokeBillboard(beside, kPaleSmoke, second_size, nullptr);
}

efEffect::CSmoke* SpawnSmoke(const D3DXVECTOR3& p, float size) {
  const float z = FiniteOrZero(size);
  auto* smoke = new (std::nothrow)
      efEffect::CSmoke(p + D3DXVECTOR3(0.0f, z * 0.25f, 0.0f), 1.0f, z, kPaleSmoke, nullptr, 0.015, 0.0f);
  // Only the last 0.2 s of the 0.6-s column run.
  if (smoke) smoke->elapsed = 0.4;
  return smoke;
}

void SpawnExplodeSmall(const D3DXVECTOR3& p, float size) {
  const float z = FiniteOrZero(size);
  // The puff size has a floor: size 4 would give 1.2 and is raised to 1.3, while size 10 gives 3.
  efEffect::SpawnExplode(p, 1, std::max(1.3f, 0.3f * z), 0.0f, z, 0x8CC85032u, 0, 0.5);
}

void SpawnFlameBurstOf(int32_t row, const D3DXVECTOR3& p, float size) {
  const flame_burst_row_t* look = kFlameBursts.find(row);
  if (!look) return;
  const float z = FiniteOrZero(size);
  // Size 6 gives r = 1, so the fire gets 0.45, 9 and 3 unscaled.
  const float r = z / 6.0f;
  // Registers itself and ends on its own.
  (void)new (std::nothrow) efEffect::CFire(p, 0.45f * r, 9.0f * r, 13, look->smoke_colour, look->flame_colour, 1,
                                           0.035, 1.4, 3.0f * r, 3.0f * r);
  // The sounds do not depend on the fire having been allocated.
  for (const char* name : look->sounds) PlaySoundEffect(name, 100, 0);
  // The two thresholds add up: size 5 plays one extra sound, size 7 plays both.
  if (z >= 5.0f) PlaySoundEffect("ef704", 100, 0);
  if (z >= 7.0f) PlaySoundEffect("ef703", 100, 0);
}
