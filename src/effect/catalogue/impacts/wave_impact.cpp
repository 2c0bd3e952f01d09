#include <cmath>
#include <limits>
#include <new>

#include "effect/catalogue/impacts/impacts.h"
#include "effect/meshes/mesh_recipe.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace wave_impact_local {

// Rings go on until the limit; an interval that never ticks ends the effect
// at once instead of never.
double WaveEnd(double interval) {
  return interval > 0 && std::isfinite(interval) ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace wave_impact_local

CWaveImpact::CWaveImpact(const D3DXVECTOR3& p, double lifetime, double interval, float s)
    : CTickEmitter(16, interval, wave_impact_local::WaveEnd(interval)),
      ring_lifetime(lifetime),
      position(p),
      size(s) {
  count_limit = kRingLimit - 2;
  Register(kRegisterFreeSlot);
  SpawnRing();
  ++rings;
}

void CWaveImpact::Emit(unsigned, double) {
  SpawnRing();
  ++rings;
}

void CWaveImpact::SpawnRing() {
  const float at[3] = {position.x, position.y, position.z};
  SpawnRingModel(at, kFirstColour, size, kLastColour, 1.0f, ring_lifetime);
}

}  // namespace efEffect

efEffect::CWaveImpact* SpawnWaveImpact(const D3DXVECTOR3& p, float s) {
  PlaySoundEffect("ef073", 100, 0);
  return new (std::nothrow) efEffect::CWaveImpact(p, 0.4, 0.1, s);
}
