// Lightning spells: the thunder beam (two trails winding outward from a
// centre in mirror image, with bolts crackling along them and sparks beside
// them), the thunder bomb (a short discharge over and out of a sphere), and
// the planet thunder spark that combines four beams with a blast of bombs
// and explosions.
#pragma once

#include <cstdint>

#include "effect/shapes/held_item.h"
#include "effect/shapes/milestone_clock.h"
#include "effect/shapes/trail_owner.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
struct EffectRequest;

namespace efEffect {

// Registered in pass 5; owns its two trails and draws them itself. While
// emitting it adds trail points per 0.03 s and per 0.06 s four bolts and
// five spark pairs, until a spark's fraction reaches 1; then it drains until
// both trails (points 0.7 s, glows 1.5 T) have ended. Draws per 0.06 s tick:
// the two angles of the bolts' displacement, width, jag and segment count,
// then per spark pair its fraction, radius, lifetime (double) and size.
class CThunderBeam : public CTrailOwner {
 public:
  CThunderBeam(const D3DXVECTOR3& centre, float start_angle, bool variant, bool plain_bolts, double duration,
               float half_width, float radius);

  bool Update(double step) override;
  bool Draw() override;

  // The spiral at fraction g: the offset of trail 0 from the centre (trail 1
  // takes its negation).
  D3DXVECTOR3 Offset(float g) const;

  double duration;
  D3DXVECTOR3 centre;
  float half_width;
  float radius;
  float start_angle;
  uint8_t variant;
  uint8_t plain_bolts;
  uint8_t emission_done = 0;

 private:
  void AddTrailPoints(double step);
  // One 0.06 s tick at spiral time tau; false once the sparks have reached
  // the spiral's end.
  bool Crackle(double tau);

  uint32_t colour_;
};

// Registered in pass 16; a ring when made, then for 0.7 s surface bolts per
// 0.02 s, branch bolts on half the 0.01 s ticks and flying sparks per
// 0.005 s.
class CThunderBomb : public CEffect {
 public:
  static constexpr double kDuration = 0.7;

  CThunderBomb(float size, const D3DXVECTOR3& position);
  bool Update(double step) override;

  double duration = kDuration;
  D3DXVECTOR3 position;
  float size;

 private:
  void SurfaceBolt(double t);
  void BranchBolt();
  void Spark(unsigned k);
};

// In pass 5 and unregistered (its requester registers it). The first beam
// when made, one more per step that passes a 0.2 s tick up to four, at
// 10° steps; the blast at 1.4 s; the end at 3.2 s. Its bounds quad (1 s,
// size 100) only gives its bounds.
class CPlanetThunderSpark : public CBoundsQuadEffect {
 public:
  static constexpr uint32_t kBeams = 4;
  static constexpr double kBlastAt = 1.4;
  static constexpr double kEndAt = 3.2;

  CPlanetThunderSpark(const D3DXVECTOR3& position, int32_t unused, double start_time);
  bool Update(double step) override;

  D3DXVECTOR3 position;
  uint32_t beams_started = 0;

 private:
  void StartBeam();
  void Blast();

  milestone_clock_t clock_;
  // The blast goes off once, however the steps round.
  bool blasted_ = false;
};

}  // namespace efEffect

// A planet thunder spark at the camera target's x and y and one unit before
// the request's z, starting at the request's start time; null when it
// cannot be made.
efEffect::CPlanetThunderSpark* SpawnPlanetThunderSpark(const EffectRequest& request);

// A "ball_02" spark in pass 5 flying from p to x (EaseSqrt) over the
// lifetime while it blinks (EaseFlicker) up to the colour's alpha; half-size
// z. The spark, held by its manager, or null when it could not be made or
// handed over. No draw at the spawn.
CBillboard* SpawnFlyoutSpark(const D3DXVECTOR3& p, const D3DXVECTOR3& x, uint32_t colour, double lifetime,
                             float z);
