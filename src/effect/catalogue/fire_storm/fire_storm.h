// The fire storm: a whirling column of flame with smoke puffs rising round
// its foot and flame tongues licking up around it; and the rising smoke puff
// and flame tongue it is made of, which the sword skills share.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
struct EffectRequest;

// A "smoke_00" puff of (0.4 … 0.6) × size that rises by `rise` over its
// life while it swells to 2.4 times its width and 2.4 × height_factor times
// its height, fading in over the first fifth and out after 60 %. Draws: the
// size. The puff, or null when it was refused.
CBillboard* SpawnRisingSmokePuff(const D3DXVECTOR3& position, uint32_t colour, float size, float rise,
                                 float height_factor, double lifetime);

// A "ball_05" tongue standing on `position` that grows to `height` while it
// narrows from 2 × width to nothing, and eight "ball_02" sparks flying off
// it. Draws per spark: the size, a word for its alpha, the lifetime, then
// (when its manager took it) the speed, two angles and two spreads.
void SpawnFlameTongue(const D3DXVECTOR3& position, float width, float height, double lifetime);

namespace efEffect {

// Registered in pass 16. Spirals trunc(36 x) rings of orange wind up a column
// 12 x high (three rings per step, five steps per 0.02 s), lifts three smoke
// puffs per 0.02 s round its foot and up to six flame tongues, one per
// 0.1 s; three fire rings spread on the ground as it starts. Ends 0.4 s
// after its last spiral.
class CFireStorm : public CEffect {
 public:
  // Spirals beyond this from a huge scale are not made.
  static constexpr uint32_t kMaxSpirals = 1u << 16;
  static constexpr uint32_t kTongues = 6;

  CFireStorm(const D3DXVECTOR3& position, float scale);

  bool Update(double step) override;

  D3DXVECTOR3 position;
  float scale;
  float radius;
  float height;
  uint32_t spirals_made = 0;
  uint32_t spiral_count;
  uint32_t tongues_made = 0;

 private:
  void Spiral();
  void Smoke();
  void Tongue();
};

}  // namespace efEffect

// A fire storm at the request's position with scale size / 7; null when it
// could not be made.
efEffect::CFireStorm* SpawnRequestFireStorm(const EffectRequest& request);
