// The rotating hit: two rings turning opposite ways around the target and a
// stream of wind swirls under it, and the wind swirl itself; the skill strike
// line; and the factory spawners around them (flashes, glow rings, sphere
// bursts of sparks, dust bursts on fixed grids, rushing cones).
#pragma once

#include <cstdint>

#include "effect/shapes/tick_emitter.h"
#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

class CPrimitive;

namespace efEffect {

// Registered in pass 16. When made: two "effect01" rings (0.6 s) that widen
// from nothing to 1.4 s across and turn 0.3π per second, one each way. Then,
// per 0.025 s until its elapsed time reaches the duration, one wind swirl
// 1 above P growing from 1 to [0.8, 1.7) s. A duration that is not a finite
// number ends it at its first update. Draws per swirl: the alpha word, the
// lifetime, the end size, the rotation.
class CRotateHit : public CTickEmitter {
 public:
  static constexpr double kInterval = 0.025;
  static constexpr double kRingLife = 0.6;

  CRotateHit(const D3DXVECTOR3& p, uint32_t colour, double duration, float s);

  D3DXVECTOR3 position;
  float size;
  uint32_t colour;
  double duration;

 protected:
  void Emit(unsigned tick, double step) override;
};

// The skill strike: registered in pass 16, per 0.04 s one thin "ball_03"
// line (0.2 s) at P turned by ρ that widens to w while it thins away; it
// ends in the update that makes its third line, however long the step. No
// draws.
class CKaspenSkill1 : public CTickEmitter {
 public:
  static constexpr uint32_t kLines = 3;
  CKaspenSkill1(float w, const D3DXVECTOR3& p, uint32_t colour, float rotation);

  D3DXVECTOR3 position;
  float width;
  uint32_t colour;
  float rotation;

 protected:
  void Emit(unsigned tick, double step) override;
};

}  // namespace efEffect

// The packed colour of four channel values in [0, 1]: 255 from 1 up, 0 from
// 0 down, else the nearest byte (a NaN gives 0).
uint32_t RotateHitColour(float red, float green, float blue, float alpha);

// A rotating hit at `position` in the colour of the four channels; null when
// it could not be made.
efEffect::CRotateHit* SpawnRotateHitRGBA(const D3DXVECTOR3& position, float size, double duration, float red,
                                         float green, float blue, float alpha);

// Another family has a wind swirl of its own under the same name; this one
// lives in the namespace of the rotating hits.
namespace rotate_hits {

// A "wind_00" primitive in pass 5 turned by `rotation`, standing on `axis`
// (the align flag set) or lying flat without one, growing from z0 to z1
// (square easing) under an envelope (0.3, 0.7), depth test on. The item, or
// null when its manager refused it. No draws.
CPrimitive* SpawnWindSwirl(float rotation, uint32_t colour, const D3DXVECTOR3* axis, double lifetime,
                           const D3DXVECTOR3& position, float z0, float z1);

// A "ball_03" line in pass 5 (0.2 s) at P turned by `rotation`: from the
// half-extents (w0, h0) it stretches to `length` along its turned x axis as
// it flattens to nothing, under an envelope (0.1, 0.7), depth test off. No
// draws.
void SpawnStrikeLine(const D3DXVECTOR3& position, float w0, float h0, uint32_t colour, float rotation,
                     float length);

// Two "effect01" bands in pass 5 (0.6 s) around P: 32-segment rings of
// radius 1.2 at the top row and 0.65 at the bottom, 0.15 r high, that widen
// from nothing to `width` × r across while they fade in at once and out from
// 0.35, turning `turn_rate` per second, the first one way, the second the
// other. The rows run from `colour` at alpha 255 to alpha 50 with
// `row_colours`; null leaves the model colour.
void SpawnTurningBands(const D3DXVECTOR3& position, float r, float width, uint32_t colour, float turn_rate,
                       EaseFunc row_colours);

}  // namespace rotate_hits

// Two "hit1" flashes growing to 12, a ball ring, and a skill strike 70 wide.
void SpawnKaspenSkill1Flash(const D3DXVECTOR3& p);
// A ball ring; with `cool` a spark hit, else three "circle_30" rings and 16
// flat streaks; a sphere burst of sparks; then the skill strike (width W,
// rotation ρ) in the warm or cool colour, which it returns (null when it
// could not be made).
efEffect::CKaspenSkill1* SpawnKaspenSkill1Burst(const D3DXVECTOR3& p, bool cool, float s, float w, float rotation);
// 24 spark streaks, two "circle_11" and a "circle_04" flash, two sounds,
// then the burst with width 80. A size of 0 is taken as 12.
void SpawnKaspenSkill1Strike(const D3DXVECTOR3& p, bool cool, float s);
// Flashes, a ball ring, three "circle_30" rings, streaks, a sphere burst,
// two facing rings and three sounds.
void SpawnSkillHitBurst(const D3DXVECTOR3& p, float s);
// 32 "ball_02" sparks (0.4 s) bursting out on random directions within
// 0.8 s of P. Draws per spark: θ, φ, the reach, the size, then (when its
// manager took it) the delay.
void SpawnSphereBurst(const D3DXVECTOR3& p, float s, uint32_t colour);

// Sounds and a rotating hit (0.3 s) in the colour and size of each.
void SpawnRotateHitSmall(const D3DXVECTOR3& p);
void SpawnRotateHitLarge(const D3DXVECTOR3& p);
void SpawnRotateHitBlue(const D3DXVECTOR3& p);
// Sixteen dust bursts on a ring of eight points 5 out, 0.02 s apart, then
// as the blue hit with size 12.
void SpawnDustRingHit(const D3DXVECTOR3& p);
// 32 dust bursts around a square of sixteen points 10 out, then the ring hit.
void SpawnDustSquareHit(const D3DXVECTOR3& p);
// Two dust bursts at P, 0.02 s apart.
void SpawnDustPair(const D3DXVECTOR3& p);

// Two cones rushing along V from P after `delay`, and "ef044". A direction
// that has no length (or is not finite) makes no cones.
void SpawnThrustCones(const D3DXVECTOR3& p, const D3DXVECTOR3& v, double delay);
// Four cones rushing in along the heading a, three sounds, "ef044", and the
// rotating hit (0.3 s, size 12) it returns (null when it could not be made).
efEffect::CRotateHit* SpawnConeRushHit(const D3DXVECTOR3& p, float a);
