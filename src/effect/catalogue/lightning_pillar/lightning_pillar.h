// Lightning pillars: a scrolling beam standing between four vertical volts
// with glows at its foot, flashes on the ground and widening rings climbing
// round it, in a blue and an orange set, optionally waiting out a start
// delay behind a glowing ground marker; and the ring of eight pillars. The
// pieces are shared with the lightning column.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "effect/shapes/milestone_effect.h"
#include "platform/d3dx9/d3dx9math.h"

// The pictures and colours of one pillar set.
struct pillar_set_t {
  const char* beam_texture;
  uint32_t glow;
  uint32_t marker;
  uint32_t flash;
  uint32_t ring;
  const char* bolt_texture;  // null: the volt's own
};

// Flag 0 is the orange set; any other flag the blue one.
const pillar_set_t& PillarSet(uint8_t flag);

// The turn of a pillar ring over its life: π/10 to seven places.
inline constexpr float kPillarTurn = 0.3141593f;

// A size taken as given when finite, else 0.
float FinitePillarSize(float size);
// A start delay taken as given when positive and finite, else none.
double PillarStartDelay(double delay);

// The beam: a CPrimitive in pass 5 rising from its foot, standing on the
// vertical and turning to face the camera, swelling to `width` (half) and
// back (EaseRiseHoldFall) while its picture, `v_repeat` times along it,
// scrolls at 5 a second. Starts after `delay`; `depth` its depth test.
void SpawnPillarBeam(const D3DXVECTOR3& foot, const char* texture, double lifetime, float width,
                     float v_repeat, double delay, bool depth);
// Flat "ball_02" glows on the ground, one per half size, swelling and
// falling back like the beam.
void SpawnPillarGlows(const D3DXVECTOR3& foot, uint32_t colour, double lifetime,
                      std::initializer_list<float> sizes, double delay, bool depth);
// Four vertical volts 40 high with tapered ends, at ±`offset` along x then
// along z; rebound to `texture` when given.
void SpawnPillarVolts(const D3DXVECTOR3& foot, float offset, float width, double lifetime, double delay,
                      bool depth, const char* texture);
// A widening ring of 0.4 s: a 12-segment "effect09" tube clear at its top,
// turned by a fresh angle (one draw), growing from (0.3, 1.2, 0.3) q to
// (q, 0.3 q, q) while it turns by `turn` (π/10, rounded as the caller's
// table has it) and fades in and out; `depth` its depth test. Not made when
// its mesh cannot be built.
void SpawnPillarRing(const D3DXVECTOR3& foot, float q, uint32_t colour, bool depth, float turn = kPillarTurn);
// Two "circle_11" flashes in `colour` of end size `small`, the second
// `second_delay` later, then a white "circle_04" flash of end size `large`.
void SpawnGroundFlashes(const D3DXVECTOR3& at, uint32_t colour, float small, float large,
                        double second_delay);

namespace efEffect {

// Registered in pass 16. Makes its beam, glows, volts, marker (only for a
// positive start delay) and six sounds at once, all held back by the start
// delay; then flashes at 0.01 s and a ring per 0.1 s (draws: its angle);
// ends in the update of its ninth ring. A size of 0 (or not finite) draws
// the beam's picture once along it.
class COlwynSkill7 : public CMilestoneEffect {
 public:
  static constexpr uint32_t kRings = 9;

  COlwynSkill7(const D3DXVECTOR3& position, uint8_t colour_flag, double delay, float size);

  double piece_lifetime = 1.3;
  D3DXVECTOR3 position;
  float size;
  uint8_t colour_flag;
  uint32_t rings_made = 0;
  uint8_t depth_test = 0;

 protected:
  bool Run(double step) override;
};

}  // namespace efEffect

// Seven blue pillars on a circle of radius 15 about the position and one at
// it, all starting after 1 s, with their sounds.
void SpawnOlwynSkill7Ring(const D3DXVECTOR3& position, float size);
