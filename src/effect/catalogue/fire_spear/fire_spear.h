// The fire spear: one spear or sword, an animated sprite-sheet quad the
// effect owns and draws alone, that rises from a start point to a hovering
// point, holds there and is thrown at an end point, trailing smoke, throwing
// wind rings at the throw and setting a fire on arrival; the volleys of such
// spears the skills cast (rows of one volley recipe) and the spear's impact
// burst.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/shapes/held_item.h"
#include "platform/d3dx9/d3dx9math.h"

class CPRSprite;

namespace efEffect {

// Appended in pass 2. Its timeline, with phases p1 (rise), p2 (hold) and p3
// (throw) and total T = p1 + p2 + p3, is fixed at construction. With a trail
// (trail start ≥ 0): "ef063" and "ef064" at the trail start, burning smoke
// along the spear from then on (every 0.15 s, every 0.025 s once thrown),
// rings in 0x78C85032 at the throw and, on arrival with a fire size, a fire,
// a ground glow and the four fire sounds. Without: rings in 0x786464C8 at the
// throw and, on arrival with a fire size, a red shine hit and "sb020". The
// throw always plays "ef037", and "ef044" after rings. The effect ends in
// the update that reaches T. Draws: per ring burst one per ring, per smoke
// puff its own.
class CFireSpear : public CEffect {
 public:
  static constexpr uint32_t kTrailRingColour = 0x78C85032u;
  static constexpr uint32_t kPlainRingColour = 0x786464C8u;

  CFireSpear(const char* texture, const D3DXVECTOR3& start, const D3DXVECTOR3& middle, const D3DXVECTOR3& end,
             float size, float fire_size, int32_t ring_count, double rise, double hold, double flight,
             double trail_start);

  bool Update(double step) override;
  bool Draw() override;

  // The spear's position at own time t: on the way up until the rise end,
  // at the middle point until the throw, then on the way to the end point.
  D3DXVECTOR3 GetPositionAt(double t) const;
  // One burst of wind rings at the middle point facing along the direction,
  // `delay` seconds late, in `colour`.
  void SpawnWindRings(double delay, uint32_t colour) const;

  // The owned spear quad, or null.
  CPRSprite* spear() const;

  double total;
  double trail_start;
  float rise_end;
  float throw_start;
  D3DXVECTOR3 start;
  D3DXVECTOR3 middle;
  D3DXVECTOR3 end;
  D3DXVECTOR3 direction;
  float size;
  float fire_size;
  int32_t ring_count;
  bool trail_on;

 private:
  void Trail(double e, double step, float f) const;
  void Throw(uint32_t ring_colour) const;
  void Arrive() const;

  held_item_t spear_;
};

}  // namespace efEffect

// ---- the volleys: rows of one recipe ----

// Where spear i of a volley starts, hovers and lands, for caster (or centre)
// a, target b and a direction h along the ground from a to b; draws what the
// placement needs from the program-wide engine.
struct spear_path_t {
  D3DXVECTOR3 start, middle, end;
};
using spear_place_fn = spear_path_t (*)(int32_t i, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                                        const D3DXVECTOR3& h);

// A sound played at the volley's start after `delay` seconds.
struct volley_sound_t {
  const char* name;
  double delay;
};

struct spear_volley_row_t {
  int32_t count;
  spear_place_fn place;
  // Even spears, odd spears; the thrown spear takes the caller's.
  const char* textures[2];
  float spear_size;
  // Whether even and odd spears set a fire of the volley's size on arrival.
  bool fire[2];
  int32_t rings[2];
  double phases[3];
  // Start delay of spear i: i × spacing, or the fan's table when set.
  double spacing;
  const double* delays;
  // The trail start (negative: no trail), less the spear's start delay
  // with `trail_by_delay`.
  double trail_start;
  bool trail_by_delay;
  volley_sound_t sounds[10];
};

enum class spear_volley_t : uint8_t { fan, thrown, piercing, rain, volley };

// A volley of `kind` from a to b with fire size s; `texture`, when given,
// stands for the row's (the thrown spear's row has none: without one the
// spear is untextured). Spears that cannot be made are skipped.
void SpawnSpearVolleyOf(spear_volley_t kind, const D3DXVECTOR3& a, const D3DXVECTOR3& b, float s,
                        const char* texture = nullptr);

// The names the effect id rows give them.
void SpawnFireSpearFan(const D3DXVECTOR3& caster, const D3DXVECTOR3& target, float s);
void SpawnThrownSpear(const char* texture, const D3DXVECTOR3& caster, const D3DXVECTOR3& target);
void SpawnPiercingSpear(const D3DXVECTOR3& caster, const D3DXVECTOR3& target);
void SpawnSpearRain(const D3DXVECTOR3& centre, float s);
void SpawnSpearVolley(const D3DXVECTOR3& caster, const D3DXVECTOR3& target, float s);

// The spear's hit: inward "hit2" shards, two shine balls, an upright "hit2"
// ring and a two-ring circle flash at p of size s, `delay` seconds late.
void SpawnSpearImpactBurst(const D3DXVECTOR3& p, float s, double delay);
