// Hits that strike along a direction: the thrust (funnel rings at the point
// of contact, rings pushed forward along the direction, spikes shot out of
// the target), the poison bubbles blown along a direction, the invisible
// flare marker that lends its extent to the bounds, and their spawners. The
// effects are made in pass 16 and draw nothing themselves.
#pragma once

#include <cstdint>

#include "effect/resources/effect_assets.h"
#include "effect/shapes/milestone_effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// A thrust of size s at P along the unit direction D, warm or cool. At
// 0.005 s two funnel rings; one pushed ring per 0.045 s, further along D and
// narrower as the thrust goes on; while fewer than four spikes were made
// (tested once per update), one spike and one disc per 0.035 s. Ends at
// 0.35 s, or when a ring's mesh cannot be built. Draws: one per ring, one
// per spike.
class CHitThrust2 : public CMilestoneEffect {
 public:
  static constexpr double kFunnelAt = 0.005;
  static constexpr double kPushInterval = 0.045;
  static constexpr double kSpikeInterval = 0.035;
  static constexpr double kLife = 0.35;
  static constexpr int32_t kSpikeLimit = 4;

  CHitThrust2(const D3DXVECTOR3& p, const D3DXVECTOR3& d, uint8_t cool, float s);

  EffectAssets assets;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float size;
  int32_t spikes = 0;
  uint8_t cool;

 protected:
  bool Run(double step) override;

 private:
  bool SpawnFunnel(float turn);
  bool SpawnPushedRing();
  bool SpawnSpike();
};

}  // namespace efEffect
