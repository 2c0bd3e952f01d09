// Impact effects: two flat shock-wave rings a moment apart; a heavy blow
// from above (a wide ring, an explosion, ember balls thrown up and out and,
// for large blows, a fountain of streaks); a blow along a direction (a cone
// shot forward, then a train of shrinking rings); and the spawners that
// add the shared hit flashes around them. The effects are registered in
// pass 16 and draw nothing themselves.
#pragma once

#include <cstdint>

#include "effect/resources/effect_assets.h"
#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// A flat ring of size s at P living L when made, and a second one at the
// first tick of I, in whose update it ends however long the step. An
// interval that is not a positive number ends it at its first update. No
// draws.
class CWaveImpact : public CTickEmitter {
 public:
  static constexpr uint32_t kFirstColour = 0x4B6464C8u;
  static constexpr uint32_t kLastColour = 0x5AC86432u;
  static constexpr int32_t kRingLimit = 3;

  CWaveImpact(const D3DXVECTOR3& p, double ring_lifetime, double interval, float s);

  EffectAssets assets;  // stays empty
  double ring_lifetime;
  D3DXVECTOR3 position;
  float size;
  int32_t rings = 1;

 protected:
  void Emit(unsigned tick, double step) override;

 private:
  void SpawnRing();
};

// The blow from above of size s at P. When made: a ring of 13 s, an
// explosion of 1.4 s pieces reaching 2.24 s, 24 "ball_02" embers thrown up
// and out, and "ef073", "ef060", "ef061" (with "ef803" and "ef078b" from
// s = 2.5). A blow below 2.5 ends at its first update; a larger one lives
// 0.5 s and, in every update whose step began before 0.25 s, sends up one
// "ball_03" streak per 0.01 s from a circle of radius s. Draws: per ember
// its spread, angle, size, alpha word and lifetime, then (when its manager
// took it) five for its flight; per streak eight (lifetime, length, shape,
// width, alpha word, distance, angle, rise), the streak's own none.
class CDownHitEx : public CEffect {
 public:
  static constexpr float kFountainSize = 2.5f;
  static constexpr double kFountainEnd = 0.25;
  static constexpr double kLife = 0.5;

  CDownHitEx(float s, const D3DXVECTOR3& p);
  bool Update(double step) override;

  D3DXVECTOR3 position;
  float size;

 private:
  void SpawnEmber();
  void SpawnStreak();
};

// The blow along the unit direction D of size s from P: a cone shot from
// P + 0.5 s D to P + 2 s D when made ("ef073", "ef044"), then one ring
// cone per 0.04 s, each further along D and smaller, ending with the
// eighth; it also ends when a ring's mesh cannot be built. No draws.
class CDirImpact : public CEffect {
 public:
  static constexpr int32_t kRingCount = 8;

  CDirImpact(float s, const D3DXVECTOR3& p, const D3DXVECTOR3& direction);
  bool Update(double step) override;

  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float size;
  int32_t rings = 0;

 private:
  bool SpawnRing();
};

}  // namespace efEffect

// "ef073", then a CWaveImpact of size s at P (rings of 0.4 s, 0.1 s apart).
efEffect::CWaveImpact* SpawnWaveImpact(const D3DXVECTOR3& p, float s);

// Sparks, shards and a circle flash of size a at P, then a CDownHitEx of
// a / 2.
efEffect::CDownHitEx* SpawnDownHit(const D3DXVECTOR3& p, float a);

// Hit flashes of 0.7 b on three rings of eight points around P (radius b,
// 2 b, 3 b, 0.15 s apart, the odd ring turned by π/8), the same flashes of
// b at P at once, then a CDownHitEx of b / 2. A size of 0 counts as 6.
efEffect::CDownHitEx* SpawnDownHitRings(const D3DXVECTOR3& p, float b);

// A CDirImpact of size 15 at P along (sin a, 0, cos a).
efEffect::CDirImpact* SpawnDirImpact(const D3DXVECTOR3& p, float angle);
