// The arrow: a shot flown from a start to an end point along two Bézier
// halves, with its model (or, in the alternate look, only its trail),
// streaks and rings off the trail, tip sparks and an impact; the nine arrow
// spawners, and the trail streak, ring and glowing burst it is made of.
#pragma once

#include <cstdint>

#include "effect/shapes/trail_owner.h"
#include "platform/d3dx9/d3dx9math.h"

class CEffectModel;
class CPrimitive;
class D3DObject;

namespace efEffect {

class CAutoLight;

// The flight path: from the start through the apex (at half the flight) to
// the end, each half a quadratic Bézier curve whose control point lies a
// quarter of (end − start) before or after the apex. With the apex at the
// midpoint it is the segment run at constant speed.
struct arrow_path_t {
  D3DXVECTOR3 start;
  D3DXVECTOR3 apex;
  D3DXVECTOR3 end;

  // The point at fraction t of the flight (0 to 1).
  D3DXVECTOR3 At(double t) const;
  // The unit direction of flight at t: towards the point a tenth of a half
  // further on the same half's curve.
  D3DXVECTOR3 Forward(double t) const;
};

// Registered in pass 5 with a trail or launch level ≥ 1, else pass 0. Lives
// until the flight time + 0.2 s or until its trail has finished. Launch
// sounds in the step passing 0.01 s, the impact (launch level 0 only) in the
// first update at or past the flight time; a flight time that is not a
// positive number counts as arrived at once.
class CArrow : public CTrailOwner {
 public:
  CArrow(const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end, float size,
         float trail_width, float streak_size, int32_t launch_level, int32_t impact_level,
         bool alternate_look, double flight_time);
  // Drops the model reference; the trail and glow go with the owner.
  ~CArrow() override;

  bool Update(double step) override;
  bool Draw() override;

  // The flight time, or 0 when it is not a positive finite number.
  double Arrival() const;
  // The fraction of the flight at elapsed time `at`, in [0, 1].
  double Fraction(double at) const;
  // Writes the world matrix of the pose at fraction t.
  void Pose(double t);

  // One reference, or null (alternate look, or not loadable).
  D3DObject* model = nullptr;
  double flight_time;
  arrow_path_t path;
  float size;
  float trail_width;
  float streak_size;
  uint8_t alternate_look;
  int32_t launch_level;
  int32_t impact_level;
  D3DXMATRIX world;
  // Set after construction: the impact is a spark hit instead.
  uint8_t spark_impact = 0;

 private:
  void LaunchSounds() const;
  void Impact() const;
  void AddTrailPoints(double from, double step);
  void TipSparks();

  bool arrived_ = false;
};

// The alternate look's colour where it has its own, else the normal one.
constexpr uint32_t LookColour(bool alternate_look, uint32_t alternate, uint32_t normal) {
  return alternate_look ? alternate : normal;
}

}  // namespace efEffect

// The straight shots (launch levels 1 to 3, no impact): the arrow and its
// launch flash at the start. The last flash primitive, or null.
CPrimitive* SpawnArrowShot1(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float size, bool alternate_look,
                            double flight_time);
CPrimitive* SpawnArrowShot2(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float size, bool alternate_look,
                            double flight_time);
CPrimitive* SpawnArrowShot3(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float size, bool alternate_look,
                            double flight_time);
// The arcs of apex height h with impacts of levels 1 to 3, in the normal and
// the alternate look; the third may end in a spark hit instead.
void SpawnArrowArc1(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height, float size,
                    double flight_time);
void SpawnArrowArc2(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height, float size,
                    double flight_time);
void SpawnArrowArc3(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height, float size,
                    bool spark_hit, double flight_time);
void SpawnArrowArcAlt1(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height, float size,
                       double flight_time);
void SpawnArrowArcAlt2(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height, float size,
                       double flight_time);
void SpawnArrowArcAlt3(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height, float size,
                       double flight_time);

// An "effect06" streak peeling off the trail at C: it starts on a ring of
// radius about `offset` about the direction d and flies back and outwards.
// `colour` is r, g, b, a in 0..1 (its alpha is not used; the streak draws
// its own). The primitive, or null.
CPrimitive* SpawnArrowTrailStreak(const D3DXVECTOR3& c, const D3DXVECTOR3& d, const float colour[4],
                                  float offset, float streak_size);
// An "effect09" ring about the direction d at C that stretches along it.
// Null when the ring cannot be built.
CEffectModel* SpawnArrowRing(const D3DXVECTOR3& c, const D3DXVECTOR3& d, const float colour[4],
                             float streak_size);
// Draws a flown model at its world pose (after its own base matrix), unlit.
void DrawFlownModel(D3DObject& model, const D3DXMATRIX& world);
// The sparkle at a flying tip q heading along d: one "ball_02" glow that
// shrinks away over 0.7 s and two "cross_00" sparks thrown ahead and out,
// falling and flickering. Draws per spark: lifetime, size, then (when
// taken) the spread, its angle and the rise.
void SpawnArrowTipSparks(const D3DXVECTOR3& q, const D3DXVECTOR3& d, float size);
// 24 "ball_03" glows thrown up over a flattened half-sphere from P, with a
// point light of K. The light, or null.
efEffect::CAutoLight* SpawnArrowBurst(const D3DXVECTOR3& position, uint32_t colour, float size);
