// The ice cluster bomb: a chant circle and three rings that converge and
// turn violet, then 32 sparking fuses on two rings and seven ice bursts that
// erupt one after another around and at the centre; and the ice burst (a
// shard of ice, wind swirls, sparks and ice crosses).
#pragma once

#include <array>
#include <cstdint>

#include "effect/catalogue/cluster_bombs/cluster_bomb.h"
#include "effect/resources/effect_assets.h"
#include "effect/shapes/milestone_effect.h"
#include "platform/d3dx9/d3dx9math.h"

extern const cluster_bomb_row_t kIceClusterBomb;

// One of the bomb's ice bursts: when it starts (a fraction of the bomb's
// time), where (half the bomb's size back from the centre along the angle,
// or the centre), how big (a fraction of the bomb's size) and whether it
// closes the sequence.
struct ice_burst_row_t {
  double start;
  float angle;
  uint8_t centre;
  float size_factor;
  uint8_t closing;
};
extern const std::array<ice_burst_row_t, 7> kIceBursts;

namespace efEffect {

// Its fuses each draw their own colour (a fresh word: odd 0xC83232C8, else
// 0xC85032C8) before their time; the finale is the seven ice bursts, each
// waiting for its start.
class CBriselBomb : public CClusterBomb {
 public:
  CBriselBomb(const D3DXVECTOR3& position, float size, double time);

 protected:
  void LightFuse(const D3DXVECTOR3& at, bool outer) override;
  void Finale() override;
};

// A fuse that only sparks, and ends at its time.
class CBriselBombFire : public CClusterFuse {
 public:
  CBriselBombFire(const D3DXVECTOR3& position, uint32_t colour, double fuse_time, float size);

 protected:
  bool Burn(double step) override;
};

// Registered in pass 16. "ef376" and "ef051" at 0.01 s; on its first tick
// of 0.01 s the burst, once, living what is left of its duration; it ends at
// its duration, the closing one with "ef095", "ef376" and, by size, "ef806"
// (from 0.6) and "ef803" (from 0.8). A duration that is no number or below 0
// counts as 0.
class CCrushIce : public CMilestoneEffect {
 public:
  static constexpr double kTick = 0.01;

  CCrushIce(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, bool closing, double duration,
            float size);

  EffectAssets assets;
  double duration;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;  // unit
  D3DXVECTOR3 side;       // the direction turned by π/2 about the vertical
  float size;
  int32_t bursts = 0;
  uint8_t closing;

 protected:
  bool Run(double step) override;

 private:
  // Draws: the shard's segment word and drift (two), two gusts' (lifetime
  // first), then per spark round the two glows' reaches and the cross's
  // reach, size and lifetime.
  void Burst();
};

}  // namespace efEffect

// The bomb at p: the aria, then a CBriselBomb of size 17 and 3 s.
void SpawnBriselBomb(const D3DXVECTOR3& p);
