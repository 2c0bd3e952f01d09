/*
 * Flies a fireball as two independent parts: an afterimage head launched by the constructor, and
 * smoke puffs left by the emitter's ticks. Nothing links them; they stay together because both
 * move linearly from start to target over the same flight time.
 */
#include "effect/catalogue/fireball/fireball.h"

#include <cmath>

#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/afterimage.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace fireball_local {

constexpr double kAfterimageInterval = 0.033;
constexpr double kAfterimageLifetime = 0.3;
constexpr double kPuffLifetime = 0.4;

// NaN fails the comparison and infinity fails isfinite, so both become 0, as negative times do.
double UsableFlightTime(double f) { return f > 0 && std::isfinite(f) ? f : 0.0; }

}  // namespace fireball_local

CFireball::CFireball(const D3DXVECTOR3& p, const D3DXVECTOR3& p2, uint32_t c, double f, float s)
    : CTickEmitter(16, kPuffInterval, fireball_local::UsableFlightTime(f)),
      flight_time(end_time),
      start(p),
      target(p2),
      size(s),
      colour(c) {
  Register(kRegisterFreeSlot);
  an_item<CBBAfter>(flight_time, ItemParams(start, size, size, colour), 5)
      .texture("smoke")
      .move_to(EaseLinear, target)
      .size_to(EaseLinear, 0.0f)
      .envelope(0.1f, 1.0f)
      .then([](CBBAfter& head) {
        head.interval = fireball_local::kAfterimageInterval;
        head.afterimage_lifetime = fireball_local::kAfterimageLifetime;
      });
  PlaySoundEffect("ef064", 100, 0);
  PlaySoundEffect("ef063", 100, 0);
}

// Refusing a zero flight time here keeps Emit from dividing by it.
bool CFireball::Prepare(double) { return flight_time > 0; }

void CFireball::Emit(unsigned tick, double step) {
  // Tick time counted from the start of this step: with a 1 s flight, elapsed 0.5, step 0.05 and
  // tick 1, f is 0.025 + 0.45 = 0.475.
  const double f = (kPuffInterval * tick + elapsed - step) / flight_time;
  const D3DXVECTOR3 at = start + static_cast<float>(f) * (target - start);
  SpawnFireSmoke(at, colour, size * (0.7f + 0.1f * draw::R()), nullptr, fireball_local::kPuffLifetime);
}

}  // namespace efEffect
