/*
 * Turns a point, a size and a start delay into one shot of an element. Each function derives its
 * effect's dimensions from the size by a linear formula, then passes the same delay to the effect
 * and to any sounds it plays, so that they stay together. Nothing is returned, so a caller cannot
 * reach a shot afterwards.
 */
#include <initializer_list>
#include <new>

#include "effect/catalogue/earth_bursts/earth_bursts.h"
#include "effect/catalogue/element_rows/element_rows.h"
#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/catalogue/ice_crystals/ice_crystals.h"
#include "effect/catalogue/laser/laser.h"
#include "effect/catalogue/thunder_grid/thunder_grid.h"
#include "effect/catalogue/wind/wind.h"
#include "framework/sound/play_sound_effect.h"

namespace {

void play_at(double delay, std::initializer_list<const char*> names) {
  for (const char* name : names) PlaySoundEffect(name, 100, delay);
}

}  // namespace

void SpawnFireShot(const D3DXVECTOR3& p, float s, double delay) {
  const float x = 0.8f * s + 0.1f;
  // The constructor call carries no delay, so the wait is written as negative elapsed time: a
  // delay of 0.2 starts the clock at -0.2. If the allocation fails, the sounds still play.
  if (auto* fire = new (std::nothrow)
          efEffect::CFire(p, x / 7.0f, 3.0f * x, 10, 0xA0C85032u, 0xC8F0321Fu, 1, 0.035, 1.4, x, x))
    fire->elapsed = -delay;
  play_at(delay, {"ef063", "ef064"});
}

void SpawnBallBurstShot(const D3DXVECTOR3& p, float s, double delay) {
  for (int i = 0; i < 3; ++i) {
    // With a delay of 1.0 the bursts and their sounds start at 1.0, 1.09 and 1.18 s.
    const double start = delay + 0.09 * i;
    SpawnBall03Burst(p, s + 0.1f, start);
    PlaySoundEffect("ef105", 100, start);
  }
}

void SpawnIceShot(const D3DXVECTOR3& p, float s, double delay) {
  const float x = 0.2f * s + 0.1f;
  ice_crystals::SpawnIceCrystals(p, 0.6f * x, 0.9f * x, 0.0f, 1.0f, 4.0f * x, delay);
}

void SpawnThunderShot(const D3DXVECTOR3& p, float s, double delay) {
  const float x = 0.28f * s + 0.1f;
  SpawnThunderGrid(p, 2, x, 0, true, 1.0f, 2.0f * x, true, delay);
  play_at(delay, {"ef153", "ef931"});
}

void SpawnEarthShot(const D3DXVECTOR3& p, float s, double delay) {
  SpawnRockSpikeCross(p, 1.5f * s + 3.0f, delay);
  play_at(delay, {"ef060", "ef061"});
}

void SpawnWindSonicShot(const D3DXVECTOR3& p, float s, double delay) {
  new (std::nothrow) efEffect::CWindSonic(p, 1.1f * s + 0.3f, 1, 0.6f, delay);
  play_at(delay, {"ef933", "ef810"});
}
