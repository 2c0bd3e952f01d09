// The skill hit burst: two counter-spinning rings facing the camera, a
// flash, ten sparks and five rays, all made in the effect's one step.
#pragma once

#include "effect/shapes/one_shot.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

class CSkillHit1 : public COneShot {
 public:
  static constexpr float kRingSpin = 0.3141593f;  // radians a second
  static constexpr float kFacingRingFrom = 2.5f;  // the size argument that adds the facing ring

  // Registers itself; from kFacingRingFrom on also spawns the facing ring.
  CSkillHit1(const D3DXVECTOR3& position, float size);

  D3DXVECTOR3 position;
  float size;  // 7 × the size argument
  uint32_t colour = 0xC8C83232;
  uint32_t spark_colour = 0x00C86432;

 protected:
  void Fire(double step) override;
};

// Shards, the burst at 0.15 s and its sounds.
void SpawnSkillHit1(const D3DXVECTOR3& p, float s);

}  // namespace efEffect
