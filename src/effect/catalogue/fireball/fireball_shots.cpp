/*
 * Stages a complete fireball shot in one call. The flash, puffs and ball are created to start at
 * once, while the fires and sounds are created now but wait out the flight time.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/catalogue/fireball/fireball.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace fireball_shots_local {

constexpr int kThrownPuffs = 8;
constexpr int kFireRows = 3;
constexpr float kFireSpacing = 7.0f;
constexpr double kFireStagger = 0.15;

// Eight puffs thrown forward out of p along `way` (a unit vector, or none).
void ThrowPuffs(const D3DXVECTOR3& p, const D3DXVECTOR3& way, uint32_t colour, float s) {
  for (int i = 0; i < kThrownPuffs; ++i) {
    const float a = draw::kTwoPi * draw::R();
    const float b = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 u(std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b));
    // u has length 1, so with a unit `way` the sum is never zero and leans at most about 19.5° off
    // course. With a zero `way` the puffs scatter in all directions.
    D3DXVECTOR3 v = 3.0f * way + u;
    D3DXVec3Normalize(&v, &v);
    v *= 2.0f + draw::R();
    SpawnFireSmoke(p, colour, s * (0.3f + 0.1f * draw::R()), &v, 0.4);
  }
}

void SetFire(const D3DXVECTOR3& at, int32_t flames, const fireball_colours_t& k, float size, double delay) {
  if (auto* fire = new (std::nothrow)
          efEffect::CFire(at, 0.5f, 12.0f, flames, k.fire_smoke, k.fire_flame, 0, 0.03, 1.6, size, size))
    fire->elapsed = -delay;
}

}  // namespace fireball_shots_local

void SpawnFireballShot(const D3DXVECTOR3& p, const D3DXVECTOR3& p2, float s, int32_t kind, double f) {
  using namespace fireball_shots_local;
  const fireball_colours_t& k = kFireballColours[kind];
  // Cleaned here as well as in CFireball because the fire and sound delays use it too; an unusable
  // time sets the fires off at once.
  const double flight = f > 0 && std::isfinite(f) ? f : 0.0;
  SpawnShineBall(p, k.flash_start, 2.0f * s, k.flash_end, 0.5, 0.0);
  D3DXVECTOR3 way = p2 - p;
  if (D3DXVec3Length(&way) > 0.0f) D3DXVec3Normalize(&way, &way);
  ThrowPuffs(p, way, k.smoke, s);
  new (std::nothrow) efEffect::CFireball(p, p2, k.smoke, flight, s);
  // Row 0 is one fire and rows 1 and 2 are pairs, at z offsets 0, ±7 and ±14. For a flight of 1 s
  // they light at 1, 1.15 and 1.3 s; for s = 3 their sizes are 4, 3 and 3.
  for (int i = 0; i < kFireRows; ++i) {
    const float size = (i == 0 ? 4.0f : 3.0f) * s / 3.0f;
    const double delay = flight + kFireStagger * i;
    const D3DXVECTOR3 along(0.0f, 0.0f, kFireSpacing * static_cast<float>(i));
    SetFire(p2 + along, i == 0 ? 18 : 0, k, size, delay);
    if (i > 0) SetFire(p2 - along, 0, k, size, delay);
  }
  for (const char* sound : {"ef063", "ef064", "ef704", "ef703"}) PlaySoundEffect(sound, 100, flight);
}
