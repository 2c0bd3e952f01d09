/*
 * Plays a blow that shoots forward along a direction: one cone at construction, then a train of
 * ring cones made on timed ticks. The ring count drives both the placing and shrinking of the next
 * ring and the end of the effect. Positions are multiples of the direction, so its length scales
 * the reach.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/impacts/cone_model.h"
#include "effect/catalogue/impacts/impacts.h"
#include "effect/meshes/mesh_effect.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace dir_impact_local {

constexpr double kDirRingInterval = 0.04;

}  // namespace dir_impact_local

CDirImpact::CDirImpact(float s, const D3DXVECTOR3& p, const D3DXVECTOR3& d)
    : CEffect(16), position(p), direction(d), size(s) {
  Register(kRegisterFreeSlot);
  // A cone that cannot be built is simply left out.
  SpawnImpactCone(0.56, 0.0f,
                  {p + 0.5f * s * d, D3DXVECTOR3(0.3f * s, -0.5f * s, 0.3f * s), p + 2.0f * s * d,
                   D3DXVECTOR3(0.0f, -2.0f * s, 0.0f)},
                  d);
  PlaySoundEffect("ef073", 100, 0);
  PlaySoundEffect("ef044", 100, 0);
}

bool CDirImpact::SpawnRing() {
  const float s = size;
  // Falls from 1 for the first ring to 5/12 for the eighth, while the centre moves from 0.25 s to
  // 1.125 s ahead.
  const float o = static_cast<float>(12 - rings) / 12.0f;
  const D3DXVECTOR3 centre = position + static_cast<float>(rings + 2) * 0.125f * s * direction;
  // The ring starts 0.4 s beyond its centre and draws back to it, widening as it flattens.
  return SpawnImpactCone(0.4, 0.6f,
                         {centre + 0.4f * s * direction, D3DXVECTOR3(0.2f * s * o, -8.0f * o, 0.2f * s * o),
                          centre, D3DXVECTOR3(1.2f * s * o, -2.0f * o, 1.2f * s * o)},
                         direction) != nullptr;
}

bool CDirImpact::Update(double step) {
  bool going = true;
  ForEachTick(dir_impact_local::kDirRingInterval, elapsed, step, [&](unsigned) {
    // A failed ring short-circuits the count. The eighth success raises `rings` to 8, which also
    // yields false; either way the ticks stop and the effect ends.
    going = SpawnRing() && ++rings < kRingCount;
    return going;
  });
  return going;
}

}  // namespace efEffect

efEffect::CDirImpact* SpawnDirImpact(const D3DXVECTOR3& p, float angle) {
  return new (std::nothrow)
      efEffect::CDirImpact(15.0f, p, D3DXVECTOR3(std::sin(angle), 0.0f, std::cos(angle)));
}
