// The one shape of the thrust hits: two funnel rings opening against the
// direction once the thrust's clock crosses 0.005 s, a ring pushed forward
// along the direction (and narrower as the thrust goes on) each 0.045 s, and
// while fewer than four spikes were made (tested once per update) a spike
// tube with a disc facing along the direction each 0.035 s; it ends at
// 0.35 s, or at once when a ring's mesh cannot be built. Warm (flag 0) or
// cool; a row gives what sets one thrust apart from another.
#pragma once

#include <cstdint>
#include <span>

#include "effect/resources/effect_assets.h"
#include "effect/shapes/milestone_effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

struct thrust_shape_row_t {
  // The pushed rings' last-row colour, warm and cool.
  uint32_t pushed_rows[2];
  // The funnels grow to 2s along the direction as across it; else to 3.
  bool funnel_grows_evenly;
  // Played when the thrust is made.
  std::span<const char* const> sounds;
};

// Made in pass 16 and registered. Draws: one per funnel (its turn), one per
// pushed ring and per spike (its rotation).
class CThrustShape : public CMilestoneEffect {
 public:
  static constexpr double kFunnelAt = 0.005;
  static constexpr double kPushInterval = 0.045;
  static constexpr double kSpikeInterval = 0.035;
  static constexpr double kLife = 0.35;
  static constexpr int32_t kSpikeLimit = 4;

  EffectAssets assets;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float size;
  int32_t spike_count = 0;
  uint8_t cool;
  bool funnelled = false;  // the funnel rings were made

 protected:
  CThrustShape(const thrust_shape_row_t& row, const D3DXVECTOR3& p, const D3DXVECTOR3& d, uint8_t cool_flag,
               float s);
  bool Run(double step) final;

 private:
  bool SpawnFunnel(float turn);
  bool SpawnPushedRing();
  bool SpawnSpike();

  const thrust_shape_row_t& row_;
};

}  // namespace efEffect
