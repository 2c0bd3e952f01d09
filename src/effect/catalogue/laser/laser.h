// The laser, the last curse, the musical notes and the pale burst.
#pragma once

#include <cstdint>

#include "effect/shapes/milestone_effect.h"
#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
class CEffectModel;

namespace efEffect {

// A beam standing on the ground along the heading (sin a, 0, cos a), its
// "beam_02" texture scrolling along it, with a glow disc and a crown band
// pulsing at its foot every 0.05 s until 90 % of its duration. Registered in
// pass 16; ends at its duration. Draws per pulse: the band's angle.
class CLaser : public CTickEmitter {
 public:
  static constexpr double kPulseInterval = 0.05;
  static constexpr double kPulsesUntil = 0.9;  // of the duration

  // Width, duration, heading and length are bounded (NaN, infinite,
  // negative); a width of 0 leaves the beam's texture unstretched.
  CLaser(const D3DXVECTOR3& position, float width, double duration, float heading, float length);

  double duration;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float length;
  float width;

 protected:
  void Emit(unsigned tick, double step) override;
};

// A dark curse on a doubled clock t (3.25 s of real time): dark motes gather
// at P until t = 3, two glows swell from t = 0.5 and flames rise from t = 1;
// then a ring implodes (t 3.8, 3.9, 4.0), the blast comes at 4.5 and the
// screen fades to black and back from 5.5; it ends at 6.5. Registered in
// pass 16; plays "ef075" and "ef104".
class CLastCurse : public CMilestoneEffect {
 public:
  CLastCurse(const D3DXVECTOR3& position, float size);

  int32_t phase = 0;  // 1 once t reached 1.0
  D3DXVECTOR3 position;
  float size;

 protected:
  bool Run(double step) override;

 private:
  void Gather();
  void Blast();
};

}  // namespace efEffect

// Sounds, a shine ball and a laser of width R, 2 s and length 200 at P.
void SpawnLaser(const D3DXVECTOR3& p, float r, float heading);
// A last curse at P.
void SpawnLastCurse(const D3DXVECTOR3& p, float size);

// One bobbing, pulsing note of cell n of the 4 × 4 "musical01" sheet at P
// (0.8 s, pass 2). An index outside 0 … 15 wraps onto the sheet (modulo 16).
// Draws: the bob, the size, the swell, the turn (all before the billboard is
// made). The billboard, or null when it was refused.
CBillboard* SpawnMusicalNote(const D3DXVECTOR3& p, int32_t n, float r);
// A note at a random point on the near side of P, up to 2 R out and R to 2 R
// up; a negative index picks one of the first twelve cells. Draws: the angle,
// the distance, the height, then (negative index) an integer.
CBillboard* SpawnMusicalNoteAround(const D3DXVECTOR3& p, int32_t n, float r);

// A 12-segment "effect01" ring in `colour` (its top edge clear) of top
// radius q that hops: it widens steadily to w while its height rises to h
// and falls back, fading in over the first tenth and out over the last;
// back faces are culled except in pass 2; it starts after `delay`. No
// draws. The model, or null when it could not be made.
CEffectModel* SpawnRingBurstModel(const D3DXVECTOR3& p, uint32_t colour, float w, float h, float q, int32_t pass,
                                  double lifetime, double delay);
// Four hopping rings, twelve pale sparks thrown up and six swirls, all after
// `delay`. Draws: the sparks', then one size per swirl.
void SpawnBall03Burst(const D3DXVECTOR3& p, float r, double delay);
