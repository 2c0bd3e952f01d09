// The fire burst: a fire ball that drops to the ground and splits there
// into eight smaller balls flying outward, in the shape of the fire
// projectiles (head quad, "smoke" trail, fire smoke at each head).
#pragma once

#include <cstdint>
#include <vector>

#include "effect/shapes/projectile_head.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
struct EffectRequest;

// A fire projectile's head and trail from `start` along the angle θ in the
// x-y plane for L units in T s: the head quad (held by the caller; null
// when it could not be made).
CBillboard* SpawnFireBurstShot(const D3DXVECTOR3& start, uint32_t colour, float angle, float length,
                               double lifetime, float size);

namespace efEffect {

// Made unregistered in pass 5 with the start time as its elapsed time. The
// head leaves (Px, Py, Pz − 1) at θ = −π u (π − θ for a negative facing)
// and flies |Py| / 18 s; where it stops it bursts (a ring, eight shards
// 30 units out over 1.5 s, the fan turned by π/8 on about half of the
// bursts, four sounds). It ends when the last shard has.
class CFireBurst : public CHeadQuadEffect {
 public:
  static constexpr int32_t kShards = 8;

  CFireBurst(const D3DXVECTOR3& p, uint32_t colour, float u, double start_time, float facing, float size);
  ~CFireBurst() override;

  bool Update(double step) override;
  void AddBounds(std::vector<EffectBounds>& bounds) override;

  float angle;
  // The shards' heads, owned; only those that could be made.
  std::vector<CBillboard*> shards;

 private:
  void Burst();
};

}  // namespace efEffect

enum class fire_burst_t : uint8_t { green, red, blue, yellow, purple };
// A fire burst from a request (angle factor parameter 2, start time, facing,
// size), in the time group of its own when parameter 3 is not 0; handed
// back unregistered.
efEffect::CFireBurst* SpawnFireBurstOf(fire_burst_t burst, const EffectRequest& request);
