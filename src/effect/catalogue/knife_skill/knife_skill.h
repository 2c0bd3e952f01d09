// Knife skill 4 (a wind slash turning once around the target, then a burst
// of flashes, rings, streaks and sparks beside it) and the knife hit series:
// quick knife hits crossed at fixed angles or scattered around the target.
#pragma once

#include <cstdint>

#include "effect/shapes/one_shot.h"
#include "effect/tween/tweens.h"
#include "platform/d3dx9/d3dx9math.h"

// A pivot circling its item: the channel's base holds the start and end
// angle, A the start and end radius; with e = easing(f) the pivot is
// r (sin a, −cos a) for a and r interpolated by e. Always goes on.
bool TweenPivotOrbit(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                     const float* a, const float* b);

namespace efEffect {

// Registered in pass 16; plays "ef907" when made, waits out its start delay
// and spawns the whole burst in its first step (the slash's circles and
// sounds, a ball ring, "circle_30" flashes, upright streaks and 32 sparks
// with a double-drawn delay), then ends.
class CKnifeSkill04 : public COneShot {
 public:
  CKnifeSkill04(const D3DXVECTOR3& position, double delay, float size);

  D3DXVECTOR3 position;
  float size;

 protected:
  void Fire(double step) override;
};

}  // namespace efEffect

// The swing (a "wind_00" quad turning once backwards around the position)
// and, 0.15 s later, knife skill 4 at 0.8 sizes along the swing angle.
void SpawnKnifeSkill04(const D3DXVECTOR3& position, float size, float swing_angle);

// The most hits one series makes: its count comes from request data.
constexpr int32_t kMaxKnifeSeriesHits = 64;
// The longest interval between hits of a series, in seconds.
constexpr double kMaxKnifeSeriesInterval = 10.0;

// n hits at the position, `interval` apart, their flash lines turned to
// π/4 + i π/2; a count below 1 gives 2, an interval of 0 or below 0.2 s.
void SpawnKnifeCrossHits(const D3DXVECTOR3& position, int32_t n, float size, double interval);
// n hits (none for n ≤ 0) at random points on a ring 1.4 sizes wide and 0.7
// sizes up, flash lines at random turns; `extra` adds 16 upright streaks.
// Draws per hit: the point's angle, the shards', the streaks', the turn.
void SpawnKnifeScatterHits(const D3DXVECTOR3& position, int32_t n, float size, bool extra, double interval);
// 16 hits 0.03 s apart.
void SpawnKnifeScatterHits16(const D3DXVECTOR3& position, float size);
// Counts of 0 or below give 6 (…By) or 16 (…By16); intervals of 0 or below
// 0.06 s or 0.03 s.
void SpawnKnifeScatterHitsBy(const D3DXVECTOR3& position, int32_t n, float size, double interval);
void SpawnKnifeScatterHitsBy16(const D3DXVECTOR3& position, int32_t n, float size, double interval);
