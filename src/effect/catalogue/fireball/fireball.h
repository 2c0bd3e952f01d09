// Fire magic at a point and between two points: a column of fire where it is
// cast (SpawnBigFire); a smoke-trailing fireball that flies from the caster
// to the target and sets the target area ablaze (efEffect::CFireball and the
// fireball shots, one spawner over a colour-kind table); and the big smoke
// cloud of an explosion, a camera-facing disc of 600 puffs (SpawnSmokeDisc).
//
// Not to be confused with efEffect::CFireBall of the fire shots
// (fire_shots/): that one is a ball falling along a line to the ground under
// a head quad; this CFireball flies a straight path for a set flight time.
#pragma once

#include <array>
#include <cstdint>

#include "effect/recipes/kind_table.h"
#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

// "ef063", "ef064", "ef704", then a fire at p: 15 flames of 0.5 spreading 10
// (one per 0.03 s, 1.5 s each), smoke and ground rings of 3.5, in the orange
// fire colours.
void SpawnBigFire(const D3DXVECTOR3& p);

namespace efEffect {

// A fireball of size S flying from P to P2 in F seconds: registered in pass
// 16, it hands over a "smoke" afterimage head (pass 5, F seconds, half size
// S shrinking to nothing, fading in over the first tenth) and plays "ef064",
// "ef063". Each 0.025 s tick it leaves a fire-smoke puff of S × (0.7 … 0.8)
// where the ball is at that tick; it ends in the update that reaches F. A
// flight time that is not a positive finite number ends it at its first
// update. Draws: per tick the puff's size, then the puff's own.
class CFireball : public CTickEmitter {
 public:
  static constexpr double kPuffInterval = 0.025;

  CFireball(const D3DXVECTOR3& start, const D3DXVECTOR3& target, uint32_t colour, double flight_time,
            float size);

  double flight_time;
  D3DXVECTOR3 start;
  D3DXVECTOR3 target;
  float size;
  uint32_t colour;

 protected:
  bool Prepare(double step) override;
  void Emit(unsigned tick, double step) override;
};

}  // namespace efEffect

// The colours of a fireball shot: the flash's start and end RGB, the smoke
// and ball colour, and the two colours of the fires it sets.
struct fireball_colours_t {
  uint32_t flash_start;
  uint32_t flash_end;
  uint32_t smoke;
  uint32_t fire_smoke;
  uint32_t fire_flame;
};

// Kinds 1 (red), 4 (yellow), 5 (purple) and 7 (blue); every other kind is
// white.
inline constexpr fireball_colours_t kWhiteFireball{0xFFFFFF, 0xFFFFFF, 0x96FFFFFFu, 0x78FFFFFFu, 0xC8FFFFFFu};
inline constexpr kind_table_t<fireball_colours_t, 7> kFireballColours{
    std::array<fireball_colours_t, 7>{{
        {0xC86432, 0xC83232, 0xC8C85032u, 0xA0C85032u, 0xC8F0321Fu},
        kWhiteFireball,
        kWhiteFireball,
        {0x969632, 0xC86432, 0x96969632u, 0x78969632u, 0xC8FFD700u},
        {0xC86496, 0x643296, 0x96C86496u, 0x78C86496u, 0xC8C86496u},
        kWhiteFireball,
        {0x6464C8, 0x3232C8, 0x966464C8u, 0x786464C8u, 0xC81F32F0u},
    }},
    kWhiteFireball};

// A fireball shot of size S and colour kind `kind` from P to P2 taking F
// seconds: a shine flash at P, eight smoke puffs thrown forward out of it, the
// fireball, five fires in a line along z at P2 from when the ball arrives
// (0.15 s apart from the middle outward) and the fire sounds on arrival.
// Draws: per puff the two angles, the speed and the size, then the puff's
// own; then the ball's; then the fires' as they burn.
void SpawnFireballShot(const D3DXVECTOR3& p, const D3DXVECTOR3& p2, float s, int32_t kind, double f);

// The fixed shots of the id table: a kind and the size 3.
struct fireball_shot_row_t {
  int32_t kind;
  float size;
};
enum class fireball_shot_t : uint8_t { red, blue };
inline constexpr std::array<fireball_shot_row_t, 2> kFireballShots{{{1, 3.0f}, {7, 3.0f}}};

template <fireball_shot_t Shot>
void SpawnFireballShotVariant(const D3DXVECTOR3& p, const D3DXVECTOR3& p2, double f) {
  const fireball_shot_row_t& row = kFireballShots[static_cast<size_t>(Shot)];
  SpawnFireballShot(p, p2, row.size, row.kind, f);
}
inline constexpr auto SpawnFireballShotRed = SpawnFireballShotVariant<fireball_shot_t::red>;
inline constexpr auto SpawnFireballShotBlue = SpawnFireballShotVariant<fireball_shot_t::blue>;

// The smoke cloud of an explosion at p: a smoke ball, then 600 "smoke_00"
// puffs (pass 2, no depth test) in a disc of radius 30 that faces the camera
// 10 units in front of p, rings of three from the centre out, each starting
// 0.005 s after the one before from 0.5 s, drifting outward and rising as
// they grow to 2.4 times their size. Draws per puff: radius, angle, alpha
// word, size, rotation, lifetime; then (when taken) the speed, heading,
// rise and turn.
void SpawnSmokeDisc(const D3DXVECTOR3& p);
