// Cures and revival: crosses and sparks spiralling up from a unit in the
// colour of the condition it is cured of, a fall of light streaks before a
// white cure, and the revival's two scrolling light columns, rain of
// twinkling crosses, ice-cross bursts and ground swirls.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/resources/effect_assets.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16; its timeline runs 1.7 times as fast as its base
// values and ends after 0.7 / 1.7 s.
class CCureBadStatus : public CEffect {
 public:
  static constexpr double kSpeed = 1.7;

  // A spread radius above 1 spreads the particles flat over that radius with
  // three times as many ticks; otherwise they fill a ball of 4 size units.
  CCureBadStatus(const D3DXVECTOR3& position, uint32_t colour, float spread, float size);
  ~CCureBadStatus() override;

  // Draws per tick: lifetime, particle size; per particle: the point's draws
  // (flat: distance, angle, two for the height; ball: distance, two angles),
  // then the rise.
  bool Update(double step) override;

  EffectAssets assets;  // "ball_03", "cross_00"
  D3DXVECTOR3 position;
  float unit;  // a quarter of the size
  float spread;
  uint32_t colour;
  bool tinted;  // RGB not 0: the particles go to pass 5, else pass 2
};

// Registered in pass 16; ends with the tenth wind pair.
class CRevival : public CEffect {
 public:
  static constexpr double kBurstTime = 1.2;
  static constexpr int32_t kWindPairs = 10;
  // Request data sets the burst count: more pairs than this are not made.
  static constexpr int32_t kMaxBursts = 256;

  CRevival(const D3DXVECTOR3& position, int32_t bursts, float cross_radius, bool white, float size);

  bool Update(double step) override;

  D3DXVECTOR3 position;
  float size;
  int32_t winds = 0;
  int32_t bursts;  // ice-cross pairs at 1.2 s; any non-zero count plays the burst sounds
  float cross_radius;
  bool white;

 private:
  void FallingCrosses(double step);
  void Burst();
};

}  // namespace efEffect

class CPrimitive;

// CCureBadStatus(p, 0x78FFFFFF, 1, size), registered; null when it cannot be
// made.
efEffect::CCureBadStatus* SpawnCureBadStatusWhite(const D3DXVECTOR3& p, float size);
// Sixty falling light streaks over a disc of radius `size`, then a white
// cure spread over that radius starting 0.6 s later.
void SpawnCureFall(const D3DXVECTOR3& p, float size);
