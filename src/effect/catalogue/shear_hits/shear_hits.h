// Heavy cutting impacts: the shear hit, a one-shot flash of three quarters
// of "recite_0" with a spark spray, announced by five sounds when it is made;
// and the bursts around it of explosion puffs, spark streaks, gathering
// light and explosion sprites.
#pragma once

#include <cstdint>

#include "effect/shapes/one_shot.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered; plays "ef073", "ef060", "ef061", "ef704" and "ef803" when made.
// Its first update makes the three flashes (7.5 to 12 × size) and a
// "ball_03" spray of 8 × size, and ends it. The direction is kept, unused.
class CShearHit : public COneShot {
 public:
  CShearHit(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float size);

  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float size;

 protected:
  void Fire(double step) override;
};

}  // namespace efEffect

// The bursts: a facing ring, two balls of explosion puffs, a spark star, a
// shard burst and a shear hit of a fifth of the size; red or green.
enum class shear_burst_t : uint8_t { red, green, count };
void SpawnShearBurstOf(shear_burst_t kind, const D3DXVECTOR3& p, float s);
void SpawnShearBurst(const D3DXVECTOR3& p, float s);
void SpawnShearBurstGreen(const D3DXVECTOR3& p, float s);

// The impact: shards, a shine ball, upright streaks, gathering light (a
// second, orange one when big), twenty explosion sprites marching out to
// 19/20 of 0.5s, three balls of puffs, circle flashes and seven sounds. Big
// scales the shine, streaks, sprites and puffs by 1.2; the shards and the
// circles keep their sizes. Draws: the shards', the streaks', the gathering
// lights', two angles and a size per sprite, the puffs'.
void SpawnShearImpact(const D3DXVECTOR3& p, uint8_t big, float s);
// The impact's sprites (marching to 19/20 of 0.8s) and puffs, unscaled, and
// "ef073", "ef060", "ef061".
void SpawnShearExplosion(const D3DXVECTOR3& p, float s);
