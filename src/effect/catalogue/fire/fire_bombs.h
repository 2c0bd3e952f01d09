// Fire bombs: a fire that flares up on the spot for half a second (rising
// smoke, fire blobs hopping outward along the ground and, for larger fires,
// a glowing ground circle and a flame crown), in a plain form and a molotov
// form that differ only in where their colours come from and in depth
// testing; and a fireball that travels from one point to another trailing
// afterimages and smoke. Their sizes are variant rows of one spawner each.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/recipes/variant_table.h"
#include "effect/resources/effect_assets.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// The one shape of both fires: registered in pass 16 when made, it lives
// 0.5 s of elapsed time and draws nothing itself. Each update it makes a
// burning smoke puff per 0.01 s (drift 5, 0.6 s, of (0.8 … 1.2) × the smoke
// size, in the smoke colour); a "ball_03" flame per flame interval in the
// flame colour until the flame limit; and, when the ring size is positive,
// a ground circle and a flame crown per 0.1 s, twice in all. The smoke,
// circles and crowns go to pass 3 with the pass flag set, else to pass 5;
// flames always to pass 5. Draws: per puff its size and its own; per flame
// the lifetime, the size, then (when its manager took it) the reach, the
// angle and the height (reach and height only for a non-zero spread); per
// ring the crown's rotation.
class CFireBomb : public CEffect {
 public:
  static constexpr int32_t kRingLimit = 2;
  static constexpr double kLife = 0.5;

  bool Update(double step) override;

  EffectAssets assets;
  D3DXVECTOR3 position;
  float smoke_size;
  float ring_size;
  int32_t rings = 0;
  double flame_interval;
  double flame_lifetime;
  float flame_size;
  float flame_spread;
  int32_t flames = 0;
  int32_t flame_limit;
  uint32_t smoke_colour;
  uint32_t flame_colour;
  uint8_t pass_flag;
  // Smoke, ground circles and crowns test depth (the flames always do).
  const uint8_t depth_test;

 protected:
  CFireBomb(const D3DXVECTOR3& p, float f, float spread, int32_t limit, uint32_t smoke, uint32_t flame,
            uint8_t pass3, double interval, double lifetime, float z, float c, uint8_t depth);

 private:
  void SpawnFlame();
  void SpawnRing(int32_t pass);
};

// The fire in the colours it is given, drawn with depth test.
class CFire : public CFireBomb {
 public:
  CFire(const D3DXVECTOR3& p, float f, float spread, int32_t limit, uint32_t smoke, uint32_t flame,
        uint8_t pass3, double interval, double lifetime, float z, float c);
};

// The fire in fixed colours, in pass 5, drawn over everything.
class CMolotov : public CFireBomb {
 public:
  static constexpr uint32_t kSmokeColour = 0xA0C85032u;
  static constexpr uint32_t kFlameColour = 0xC8F0321Fu;

  CMolotov(const D3DXVECTOR3& p, float f, float spread, int32_t limit, double interval, double lifetime,
           float z, float c);
};

// A "smoke" afterimage head flying from A to B in T seconds while it shrinks
// to nothing, and three burning puffs per 0.01 s along its way; it ends in
// the update whose tick reaches B. Registered in pass 16; "ef044" when made.
// A travel time that is not a positive number ends it at its first tick.
// Draws: per tick the puff size, then the puffs' own.
class CMoveFire : public CEffect {
 public:
  CMoveFire(const D3DXVECTOR3& start, const D3DXVECTOR3& end, uint32_t colour, double travel_time,
            float size);
  bool Update(double step) override;

  EffectAssets assets;
  double travel_time;
  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
  float size;
  uint32_t colour;
};

}  // namespace efEffect

// The sizes of the fires. Each size plays the first `sounds` of "ef063",
// "ef064", "ef704" and "ef703" at once, at volume 100.
enum class fire_grade_t : uint8_t { small, medium, large };

struct fire_grade_row_t {
  float flame_size;
  float flame_spread;
  int32_t flame_limit;
  double flame_interval;
  double flame_lifetime;
  float smoke_size;
  float ring_size;
  int32_t sounds;
};

inline constexpr variant_table_t<fire_grade_row_t, 3> kFireGrades{{{
    {0.4f, 6.0f, 8, 0.04, 1.2, 2.0f, 0.0f, 2},     // small: no ground rings
    {0.45f, 9.0f, 13, 0.035, 1.4, 3.0f, 3.0f, 3},  // medium
    {0.5f, 12.0f, 18, 0.03, 1.6, 4.0f, 4.0f, 4},   // large
}}};

// The fires of the factory: a size and a pair of colours each.
enum class fire_t : uint8_t { small, medium, large, blue_small, blue_medium, blue_large };

struct fire_row_t {
  fire_grade_t grade;
  uint32_t smoke_colour;
  uint32_t flame_colour;
};

inline constexpr variant_table_t<fire_row_t, 6> kFires{{{
    {fire_grade_t::small, 0xA0C85032u, 0xC8F0321Fu},
    {fire_grade_t::medium, 0xA0C85032u, 0xC8F0321Fu},
    {fire_grade_t::large, 0xA0C85032u, 0xC8F0321Fu},
    {fire_grade_t::small, 0x786464C8u, 0xC83232C8u},
    {fire_grade_t::medium, 0x786464C8u, 0xC83232C8u},
    {fire_grade_t::large, 0x786464C8u, 0xC83232C8u},
}}};

// The sounds of the fire's size, then a CFire of its row at p with the pass
// flag clear. The fire, or null when it could not be made.
efEffect::CFire* SpawnFireOf(fire_t fire, const D3DXVECTOR3& p);

template <fire_t Fire>
efEffect::CFire* SpawnFireVariant(const D3DXVECTOR3& p) {
  return SpawnFireOf(Fire, p);
}
// The names the effect id rows give the family.
inline constexpr auto SpawnFireSmall = SpawnFireVariant<fire_t::small>;
inline constexpr auto SpawnFireMedium = SpawnFireVariant<fire_t::medium>;
inline constexpr auto SpawnFireLarge = SpawnFireVariant<fire_t::large>;
inline constexpr auto SpawnBlueFireSmall = SpawnFireVariant<fire_t::blue_small>;
inline constexpr auto SpawnBlueFireMedium = SpawnFireVariant<fire_t::blue_medium>;
inline constexpr auto SpawnBlueFireLarge = SpawnFireVariant<fire_t::blue_large>;

// A molotov of size s: flames of s / 20 + 0.3 spreading 3 s, smoke of s, and
// ground rings of s from the medium size on; the count, pace and life of the
// flames and the sounds are the grade's. The large one first flashes two
// "circle_11" (4.2 s, after 0.1 and 0.18 s) and one "circle_04" (6 s, after
// 0.1 s) on the ground. The molotov, or null.
efEffect::CMolotov* SpawnMolotovOf(fire_grade_t grade, const D3DXVECTOR3& p, float s);

template <fire_grade_t Grade>
efEffect::CMolotov* SpawnMolotovVariant(const D3DXVECTOR3& p, float s) {
  return SpawnMolotovOf(Grade, p, s);
}
inline constexpr auto SpawnMolotovSmall = SpawnMolotovVariant<fire_grade_t::small>;
inline constexpr auto SpawnMolotovMedium = SpawnMolotovVariant<fire_grade_t::medium>;
inline constexpr auto SpawnMolotovLarge = SpawnMolotovVariant<fire_grade_t::large>;
