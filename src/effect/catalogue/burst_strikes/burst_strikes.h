// Burst strikes: heavy blows that explode at a point with rings, a gathering
// flash, a ball of glowing sparks and, for the strike family, crossed streaks
// opening in three waves.
#pragma once

#include <cstdint>

#include "effect/shapes/one_shot.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16; after its start delay (the elapsed time starts at
// −delay) its one update makes the whole burst: rings, flashes, a ring of
// pale balls, inward streaks and a sphere of 32 sparks, with four sounds.
class CReppa : public COneShot {
 public:
  // Size and delay are bounded (NaN, infinite, negative).
  CReppa(const D3DXVECTOR3& position, float size, double delay);

  D3DXVECTOR3 position;
  float size;

 protected:
  void Fire(double step) override;
};

}  // namespace efEffect

// The flash rings of a burst of size s at p, in pass 5 for 0.4 s:
// "circle_11" of half-size 2.2 s in 0x50644BC8 at 0, 0.05 and 0.1 s, then
// white "circle_04" of half-size 2.6 s at 0 and 0.08 s.
void SpawnBurstFlashRings(const D3DXVECTOR3& p, float s);

// The strike of size s: flashes, a gathering of streaks, a ring of pale
// balls, "circle_30" waves, sparks and three waves of streaks, horizontal
// or (vertical set) upright; `strong` doubles the waves and the sparks and
// lengthens the streaks.
void SpawnBurstStrike(const D3DXVECTOR3& p, bool strong, float s, uint8_t vertical);

// The five forms, by the request's position and size (7 for a size of 0).
enum class burst_strike_t : uint8_t { light, strong, strong_vertical, quake, quake_strong };
void SpawnBurstStrikeOf(burst_strike_t form, const D3DXVECTOR3& p, float s);
void SpawnBurstStrikeLight(const D3DXVECTOR3& p, float s);
void SpawnBurstStrikeStrong(const D3DXVECTOR3& p, float s);
void SpawnBurstStrikeStrongVertical(const D3DXVECTOR3& p, float s);
void SpawnBurstStrikeQuake(const D3DXVECTOR3& p, float s);
void SpawnBurstStrikeQuakeStrong(const D3DXVECTOR3& p, float s);
