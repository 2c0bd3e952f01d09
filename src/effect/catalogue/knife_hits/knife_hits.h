// Knife and dagger hits: the knife flash line (at most three quick lines
// stretching at a screen rotation) and the spawners that surround it with
// circle flashes, "hit1" flashes, streak bursts and sparks, each a row of
// the knife recipe (knife_recipe.h).
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16. Per 0.04-s tick one "ball_03" spot (pass 5, 0.2 s,
// no depth test) at half size size / 20 × stretch that stretches to (size,
// 0) along its rotated x axis; ends on the step that makes its third line,
// however many ticks the step crossed.
class CKnifeSkill : public CEffect {
 public:
  static constexpr int32_t kLines = 3;
  static constexpr double kInterval = 0.04;

  CKnifeSkill(const D3DXVECTOR3& position, float size, uint32_t colour, float rotation, float stretch);

  bool Update(double step) override;

  D3DXVECTOR3 position;
  float size;
  uint32_t colour;
  float rotation;
  float stretch;
  int32_t flash_count = 0;
};

}  // namespace efEffect

// Circle and "hit1" flashes in alphas taken from C's alpha A (A/2, 4⌊A/5⌋),
// shards, a flash line (alpha 3⌊A/5⌋) and two sounds.
void SpawnKnifeHit(const D3DXVECTOR3& position, uint32_t colour, float size);
// A ball ring, "circle_30" flashes, upright streaks (alpha ⌊A/2⌋), 32
// sparks whose size does not follow the size, and a flash line of length
// `flash_size` at `rotation`, which is returned (null when it could not be
// made).
efEffect::CKnifeSkill* SpawnKnifeBurst(const D3DXVECTOR3& position, uint32_t colour, float size,
                                       float flash_size, float rotation);
// The burst in fixed colours without its flash line, everything `delay` late.
void SpawnKnifeBurstDelayed(const D3DXVECTOR3& position, float size, double delay);
// Circle flashes, four sounds and a burst at `rotation`.
void SpawnKnifeSlash(const D3DXVECTOR3& position, float size, float rotation);
// Three slashes 0.15 s apart, their bursts delayed and without flash lines.
void SpawnKnifeSlashTriple(const D3DXVECTOR3& position, float size);
// Six pairs of circles, two bursts at the same rotation, six sounds.
void SpawnKnifeCross(const D3DXVECTOR3& position, float size);
// The cross, a white flash and a gathering light.
void SpawnKnifeCrossGather(const D3DXVECTOR3& position, float size);
// The cross with four wider pairs of circles, bursts standing at −π/2, four
// sounds.
void SpawnKnifeCrossWide(const D3DXVECTOR3& position, float size);
