// The shock hit: two facing rings, two flashes, a burst of streaks and a run
// of lightning, the lightning from the delay and the rest 0.1 s after it.
#include <cmath>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/hit_companions/hit_companions.h"
#include "effect/catalogue/resonance/resonance.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "framework/sound/play_sound_effect.h"

void SpawnShockHit(const D3DXVECTOR3& p, float size, double delay) {
  // A delay that is not a finite number would keep every piece waiting.
  const double start = (std::isfinite(delay) ? delay : 0.0) + 0.1;
  const float at[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 2; ++i)
    if (CEffectModel* ring = SpawnRingModelEx(at, 0x506464C8u, 2.0f * size, 0x64969632u, 1.0f, 0.4))
      ring->elapsed = -(start + 0.07 * i);
  for (int j = 0; j < 2; ++j)
    a_billboard(0.2, ItemParams(p, 0.0f, 0.0f, 0xC8A0A032u), 5)
        .texture("hit1")
        .depth(false)
        .delay(start + 0.05 * j)
        .size_to(EaseSqrt, 1.4f * size)
        .envelope(0.0f, 0.7f);
  SpawnHit2Primitives2(p, 0xC8FFD700u, 0.1f, 0.7f * size, 1.0f, start);
  SpawnLightningRun(p, 0.6f * size, start, 0.1);
  PlaySoundEffect("ef044", 100, start);
  PlaySoundEffect("ef048", 100, start);
}
