// The cluster bomb shape the fire and the ice bombs share: rings on the
// ground that close in and change colour, a second ring that flares out at a
// fifth of the bomb's time, then 32 fuses on two rings (and the bomb's own
// finale) at three tenths of it; the sparking fuse; and the sparks and flame
// streaks they throw. Random values come from the program-wide engine in the
// order the comments give.
#pragma once

#include <cstdint>

#include "effect/catalogue/aria/aria.h"
#include "effect/shapes/milestone_effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
class CPrimitive;

// 0 before 0.2 (0.3 − 0.1 in double), then a linear ramp to 1 over 0.3.
float EaseDelayedRamp(double t);
// √(t / 0.2) below 0.2, then 1: a snap within the first fifth.
float EaseSqrtFast(double t);

// A "ball_02" spark in pass 5 thrown out and up from p, braking sideways and
// growing to 2.4 times its size, without depth test, in time group 1, its
// elapsed time starting at `start`. Draws: the size and the rotation, then
// (when taken) the reach, the angle, the brake and the rise. Null when
// refused or when the lifetime is no positive number.
CBillboard* SpawnSparkParticle(const D3DXVECTOR3& p, uint32_t colour, float size, double lifetime,
                               double start);

// An "effect06" flame streak in pass 5 that starts on a ring about p and
// shoots up and out, standing along its flight. Draws: the lifetime (double),
// the width, the height, the radius, the angle, the opacity, then (when
// taken) the rise. Null when refused.
CPrimitive* SpawnFlameStreak(const D3DXVECTOR3& p, float size, double lifetime_scale);

// A "ball_03" flash lying on the ground at p in pass 5, half-size `half`,
// with the envelope (rise, fall). Null when refused.
CPrimitive* SpawnGroundFlash(const D3DXVECTOR3& p, float half, uint32_t colour, double lifetime, float rise,
                             float fall);

// What tells one cluster bomb from the other.
struct cluster_bomb_row_t {
  aria_colours_t aria;    // the chant circle's rays
  uint32_t ring_colour;   // the opening rings
  uint32_t ring_target;   // what they turn to (EaseDelayedRamp)
  uint32_t flare_colour;  // the ring at 0.2 T
  uint8_t converging;     // three rings at 6 r that close on the centre,
                          // else one of 6 r that shrinks to r
};

namespace efEffect {

// Registered in pass 16 when made; lays its opening rings at once. The ring
// turn, the fuses' spread of times and the sounds are common to both bombs.
// A time that is no positive finite number runs it all in the first step.
class CClusterBomb : public CMilestoneEffect {
 public:
  static constexpr float kRingTurn = 0.21991149f;
  static constexpr int kFuseSpokes = 16;

  CClusterBomb(const cluster_bomb_row_t& row, const D3DXVECTOR3& position, float size, double time);

  double time;
  D3DXVECTOR3 position;
  float size;

 protected:
  // At 0.2 T the flare ring; at 0.3 T the fuses (outer then inner on each of
  // 16 spokes), the finale and "ef063", "ef064", "ef077", and the bomb ends.
  bool Run(double step) override;
  // A fuse time: (0.3 + 0.4 u) T, u drawn as a double.
  double FuseTime() const;
  // One fuse at `at`; `outer` on the ring of radius r.
  virtual void LightFuse(const D3DXVECTOR3& at, bool outer) = 0;
  // What follows the fuses.
  virtual void Finale() = 0;

 private:
  void OpeningRing(const D3DXVECTOR3& at, float half);
  void FlareRing();

  const cluster_bomb_row_t& row_;
};

// One burning fuse: registered in pass 16; a spark (SpawnSparkParticle of
// 0.7 s) per 0.05 s until its fuse time, unless it is quiet; then what the
// bomb's fuse does (Burn). A fuse time that is no number or below 0 is 0.
class CClusterFuse : public CMilestoneEffect {
 public:
  static constexpr double kSparkInterval = 0.05;
  static constexpr double kSparkLifetime = 0.7;

  CClusterFuse(const D3DXVECTOR3& position, uint32_t colour, double fuse_time, float size, bool sparking);

  double fuse_time;
  D3DXVECTOR3 position;
  float size;
  uint32_t colour;
  uint8_t sparking;

 protected:
  bool Run(double step) final;
  // After the sparks of an update: false ends the fuse.
  virtual bool Burn(double step) = 0;
};

}  // namespace efEffect

// An aria of size 10 and 0.8 s in the row's colours 4 above p.
void SpawnClusterAria(const cluster_bomb_row_t& row, const D3DXVECTOR3& p);
