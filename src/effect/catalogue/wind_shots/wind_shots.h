// Effects that fly to a target or fall onto it: the flying wind swirl and the
// wind shots that burst where it lands, the frying pan dropped from above,
// and the white tiger: a coloured beam whose glowing head races to the
// target dropping sparks and ends in the coloured explosion.
#pragma once

#include <cstdint>

#include "effect/shapes/milestone_effect.h"
#include "effect/shapes/trail_owner.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
class CPrimitive;

// The colours of one white-tiger colour type (ARGB, or RGB where named so).
struct byako_colours_t {
  uint32_t beam;
  uint32_t head;
  uint32_t spark;  // its RGB; each spark draws its own alpha
  uint32_t streak;
  uint32_t flash_start, flash_end;  // RGB
  uint32_t ring;
};

// Types 1, 4, 5 and 7 have their own colours; every other type is green.
const byako_colours_t& ByakoColours(int32_t type);

// A "wind_00" swirl lying flat that flies from `from` to `to` over its
// lifetime in pass 5, turning three times about the vertical and orbiting its
// own centre, fading in and out; it starts after `delay`. Null when refused.
CPrimitive* SpawnFlyingWindSwirl(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float size, uint32_t colour,
                                 double lifetime, double delay);

// A swirl flown from P to P2 over d seconds and the hit it brings, at P2
// after d: with `spark` the yellow spark hit, else sparks, streaks, flashes
// and rings, blue with `blue` set, else purple.
void SpawnWindShot(const D3DXVECTOR3& p, const D3DXVECTOR3& p2, float size, bool blue, bool spark, double d);
// Three swirls 0.1 s apart flown from P to P2 and the burst strike at P2
// after d.
void SpawnReppaShot(const D3DXVECTOR3& p, const D3DXVECTOR3& p2, float size, double d);

// The white tiger's explosion: rings in the type's colour, a white flash ring
// and the big explosion of that type, after `delay`.
void SpawnTypedExplosion(const D3DXVECTOR3& p, int32_t type, float size, double delay);
// The same in red at once.
void SpawnFireExplosion(const D3DXVECTOR3& p, float size);

// Streaks and flashes three times at the start, two white tigers racing to
// the target in `travel` seconds and the explosion there when they arrive.
void SpawnByakoStrike(const D3DXVECTOR3& start, const D3DXVECTOR3& target, float size, int32_t type,
                      double travel);

namespace efEffect {

// Registered in pass 16. A frying pan falls 40 units onto P in 0.5 s; it
// lands with rings, the impact trio and seven sounds and strikes again at
// 0.62 s, when the effect ends.
class CMorningShot : public CMilestoneEffect {
 public:
  static constexpr double kFall = 0.5;
  static constexpr double kSecondImpact = 0.62;

  CMorningShot(const D3DXVECTOR3& position, float size);

  double fall_time = kFall;
  D3DXVECTOR3 position;
  float size;

 protected:
  bool Run(double step) override;

 private:
  void Impact() const;
};

// Registered in pass 16. Its first update makes its beam (tried again every
// step until one is made) with the glowing head on its newest point; the
// head runs from the start to the target in the travel time, dropping a
// spark per step that passes a 45th of a second, and the effect ends on
// the step that reaches the target. The beam and the head, fading over
// 0.3 s, go on by themselves until they have expired.
class CByako : public CTrailOwner {
 public:
  static constexpr double kPointLife = 0.3;

  CByako(const D3DXVECTOR3& start, const D3DXVECTOR3& target, int32_t type, double travel, float size);

  bool Update(double step) override;
  bool Draw() override;

  uint8_t arrived = 0;
  double point_lifetime = kPointLife;
  double travel_time;
  D3DXVECTOR3 head_position;
  D3DXVECTOR3 start;
  D3DXVECTOR3 target;
  float size;
  int32_t type;

 private:
  bool MakeBeam();
  void Arrive();
  void DropSpark() const;

  CBillboard* head_sprite_ = nullptr;  // held by the beam
};

}  // namespace efEffect
