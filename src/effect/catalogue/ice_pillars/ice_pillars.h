// Ice pillars: spikes of ice raised out of the ground or dropped from the
// sky, each with gusts of wind at its foot, a soft ball, two glows and a
// glint; the marching rows of efEffect::CIce and the factory's clusters,
// drops, rains and crystals. Random values come from the program-wide engine
// in the order the comments give.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/resources/effect_assets.h"
#include "platform/d3dx9/d3dx9math.h"

// The spike shapes beside the glaciation's (kIceSpikeCrystal): a falling
// five-sided spike whose rows stay opaque, and a finer dome crystal of five
// rows on a (0, 0)-(3, 3) texture that does not slide.
extern const ice_crystal_shape_t kIceDropCrystal;
extern const ice_crystal_shape_t kIceDomeCrystal;

namespace efEffect {

// Registered in pass 16: per tick of 0.01 s one rank of three pillars
// 5 n ahead along U (at most six ranks), each pillar living until the
// effect's 0.8 s; at 0.8 s with all ranks made it plays "ef095" and "ef376",
// "ef806" from size 0.6, "ef803" from size 0.8, and ends.
class CIce : public CEffect {
 public:
  static constexpr uint32_t kRanks = 6;

  CIce(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float size);

  bool Update(double step) override;

  EffectAssets assets;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  D3DXVECTOR3 side;  // the direction turned a quarter about y
  float size;
  uint32_t ranks_made = 0;

 private:
  void Rank();
};

}  // namespace efEffect

// A row of ice toward the facing angle f (U = (sin f, 0, cos f)) of size
// 0.5, 0.7 or 0.9; null when allocation fails.
efEffect::CIce* SpawnIceSmall(const D3DXVECTOR3& p, float facing);
efEffect::CIce* SpawnIceMedium(const D3DXVECTOR3& p, float facing);
efEffect::CIce* SpawnIceLarge(const D3DXVECTOR3& p, float facing);

// The first n (at most 9) pillars of a tight cluster of size s, and the
// sounds of level l (0, 1 or 2: how many of "ef806", "ef803" close it).
void SpawnIceCluster(const D3DXVECTOR3& p, int32_t count, float size, int32_t level);
// Five spikes falling from above around p, landing at half their life.
void SpawnIceDrop(const D3DXVECTOR3& p, float size, int32_t level);
// 24 ice drops scattered over a disc of 18 s, then a glaciation after 1 s.
void SpawnIceRain(const D3DXVECTOR3& p, float size);
// A glaciation of size s / 5, T = 1.3 s, no delay.
void SpawnGlaciationFifth(const D3DXVECTOR3& p, float size);

namespace ice_pillars {
// Two dome crystals at p living 1 s, with glows and glints around them.
void SpawnIceCrystals(const D3DXVECTOR3& p, float size);
}  // namespace ice_pillars

// (2x)² below one half, then 1: a fall that lands at half the life.
float EaseFallIn(double x);
