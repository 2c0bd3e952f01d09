/*
 * Runs the energy ball: each update turns the time passed into spark ticks and disc ticks, both
 * spawned at the ball's current position.
 */
#include "effect/catalogue/energy_ball/energy_ball.h"

#include <new>

#include "effect/shapes/tick_emitter.h"

namespace efEffect {

CEnergyBall::CEnergyBall(const D3DXVECTOR3& at, int32_t type, float s)
    : CResident<CEffect>(5), size(s), colour_type(type) {
  position = at;
  endless = true;
}

bool CEnergyBall::Update(double step) {
  // Looked up afresh on each update, so a colour type changed by the owner shows from the next
  // tick on; discs already out keep theirs.
  const energy_scheme_t& scheme = kEnergySchemes[colour_type];
  ForEachTick(kSparkInterval, elapsed, step, [&](unsigned) {
    GatherSpark(position, size * 0.3f, 4.0f, 2.0f, scheme.spark, 0.4, 5);
    return true;
  });
  ForEachTick(kDiscInterval, elapsed, step, [&](unsigned) {
    SpawnGalaxyDiscs(position, scheme.discs, {0.5, size, 0.45f, 0.55f}, 0.0);
    return true;
  });
  return true;
}

}  // namespace efEffect

efEffect::CEnergyBall* SpawnEnergyBall(const D3DXVECTOR3& position, int32_t colour_type, float size) {
  return new (std::nothrow) efEffect::CEnergyBall(position, colour_type, size);
}
