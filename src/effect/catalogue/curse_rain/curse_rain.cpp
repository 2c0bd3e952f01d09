/*
 * Lets drops fall at random points of a disc and ends on their count, not on time. The constructor
 * queues all the sounds of this effect in advance, so a change to the rate, the count or the fall
 * time means retiming them too.
 */
#include "effect/catalogue/curse_rain/curse_rain.h"

#include <cmath>

#include "effect/catalogue/debris_bursts/debris_bursts.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace curse_rain_local {

namespace draw = efEffect::smoke_random;

// How far a drop starts from where it lands, and the slant it falls along.
constexpr float kApproach = 30.0f;
constexpr float kSlant = 4.3982296f;
constexpr double kFall = 0.75;

}  // namespace curse_rain_local

namespace efEffect {

CCurseRain::CCurseRain(const D3DXVECTOR3& at, float s) : CEffect(16), position(at), size(s) {
  namespace draw = curse_rain_local::draw;
  Register(kRegisterFreeSlot);
  PlaySoundEffect("ef940", 100, 0.0);
  for (double t : {0.0, 1.0, 2.0}) PlaySoundEffect("ef077", 100, t);
  // 700 drops at 350 a second take 2 s to start and 0.75 s to fall, which gives the span from 0.75
  // to 2.75 s.
  for (double t : {0.75, 1.25, 1.75, 2.25, 2.75}) PlaySoundEffect("ef807z", 100, t);
  for (int i = 0; i < 40; ++i) {
    PlaySoundEffect("ef703", 100, 0.75 + 2.0 * draw::T());
    PlaySoundEffect("ef704", 100, 0.75 + 2.0 * draw::T());
  }
}

bool CCurseRain::Update(double step) {
  using namespace curse_rain_local;
  const unsigned drops = BoundedTicks(kDropInterval, elapsed, step);
  for (unsigned i = 0; i < drops; ++i) {
    const float theta = static_cast<float>(draw::T()) * draw::kTwoPi;
    // The square root keeps the drops even over the disc: a draw of 0.25 gives 11, and the circle
    // within 11 holds a quarter of the area.
    const float rho = std::sqrt(static_cast<float>(draw::T())) * kRadius;
    const D3DXVECTOR3 ground = position + D3DXVECTOR3(rho * std::cos(theta), 0.0f, rho * std::sin(theta));
    SpawnDarkSlashImpact(ground, kApproach, size * 10.0f, kSlant, kFall, 0.0);
    if (++count >= kDrops) return false;
  }
  return true;
}

}  // namespace efEffect
