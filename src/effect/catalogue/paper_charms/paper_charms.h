// Paper charms: a "fuda" quad the effect owns flies from a start point to an
// end point, turning, and the charm kinds set off what they set off where it
// arrives: a thunder strike, a binding seal, or nothing. Random values come
// from the program-wide engine.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;

// Three turns, in radians.
inline constexpr float kCharmTurns = 18.849556f;

// The rotation that faces a charm from `from` towards `to` on the ground:
// ±π/2 by the sign of the x step when it is at least as long as the z step
// (ties go to x), else π or 0 by the sign of the z step.
float CharmFacing(const D3DXVECTOR3& from, const D3DXVECTOR3& to);

namespace efEffect {

// The flight every charm shares: appended in pass 2, one owned "fuda" quad
// (half size (0.33536586 × size, size), lifetime = the effect's, opacity
// held to 0.95 and then fading), stepped in each update only while the
// effect's time group runs and placed by the effect afterwards; drawn alone,
// unlit. A quad that cannot be made leaves the timeline running unseen.
class CCharmFlight : public CEffect {
 public:
  ~CCharmFlight() override;
  bool Draw() override;

  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
  float size;
  float rotation;
  // Owned; null when it could not be made.
  CBillboard* quad = nullptr;

 protected:
  // `flat`: a CPrimitive lying in the ground plane turned about the
  // vertical; otherwise a camera-facing CBillboard.
  CCharmFlight(bool flat, uint32_t colour, const D3DXVECTOR3& from, const D3DXVECTOR3& to, float turn,
               double lifetime, float charm_size);
  // lerp(start, end, f).
  D3DXVECTOR3 Along(double f) const;
  // Steps the quad, then puts it at `at` turned by `turn`.
  void StepQuad(double step, const D3DXVECTOR3& at, float turn);
  // Whether this update's step (elapsed − step, elapsed] holds `when`.
  bool Crossed(double when, double step) const { return elapsed >= when && elapsed - step < when; }
};

// The lightning charm: flies for the flight share of its total time, then
// spins three accelerating turns; bolts crackle round it every 0.02 s in
// flight and every 0.15 s (growing to 3 times) in the spin; the strike
// falls where it arrives.
class CTorvekGourai : public CCharmFlight {
 public:
  CTorvekGourai(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float turn, double flight, double spin,
                float charm_size);
  bool Update(double step) override;

  // Where the charm is at own time t.
  D3DXVECTOR3 PositionAt(double t) const;

  double total;
  float flight_fraction;

 private:
  void Bolts(const D3DXVECTOR3& at, float scale);
  void Strike();
};

// The plain charm: flies from start to end over its lifetime, unturned.
class CTorvekAttack : public CCharmFlight {
 public:
  CTorvekAttack(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float turn, double lifetime,
                float charm_size);
  bool Update(double step) override;

  double lifetime;
};

// The binding charm: a camera-facing charm turning three turns in its
// flight, then the seal burst where it arrives, held for `hold`.
class CTorvekHold : public CCharmFlight {
 public:
  CTorvekHold(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float turn, double flight, double hold,
              float charm_size);
  bool Update(double step) override;

  double total;
  double flight;
  double hold;
  float flight_fraction;

 private:
  void Seal();
};

// The heart charm: a pink camera-facing charm turning three turns over its
// lifetime.
class CTorvekSexy : public CCharmFlight {
 public:
  CTorvekSexy(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float turn, double lifetime, float charm_size);
  bool Update(double step) override;

  double lifetime;
};

}  // namespace efEffect

// The factory's spawners.
// Seven lightning charms from the caster: six onto a ring of `radius` about
// the target at height 12, one onto its middle; "ef933".
void SpawnCharmThunderRing(const D3DXVECTOR3& caster, const D3DXVECTOR3& target, float radius);
// One plain charm from caster to target in 0.3 s; "ef037".
void SpawnCharmAttack(const D3DXVECTOR3& caster, const D3DXVECTOR3& target);
// Six binding charms onto a ring of `radius` about the target at height 3;
// "ef037" and "ef044".
void SpawnCharmBindRing(const D3DXVECTOR3& caster, const D3DXVECTOR3& target, float radius);
// Three heart charms onto the first of 80 points on a circle of `radius`
// about the centre (two turns from the −x side), then six hearts and a
// shine ball at each point, 0.02 s apart from 0.3 s.
void SpawnCharmHeartCircle(const D3DXVECTOR3& centre, float radius);
