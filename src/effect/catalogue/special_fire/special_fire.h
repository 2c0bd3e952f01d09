// The fire rain: fire balls stream down onto an area for 1.6 s, their
// impacts throw flame columns, sparks, rocks and explosions between 0.8 s
// and 2 s, and the rain ends at 3.2 s.
#pragma once

#include <cstdint>

#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/resources/effect_assets.h"
#include "effect/shapes/held_item.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {

// One ball of the fire rain: registered, it falls from `distance` away onto
// the point one nearer in z than `target`, along the fall angle in the x-y
// plane (0: straight down), landing after `flight_time`; a fire projectile
// with the "smoke" trail and fire smoke.
class CSpFire : public CFireProjectile {
 public:
  static constexpr uint32_t kColour = 0xC8C85032u;
  CSpFire(const D3DXVECTOR3& target, float fall_angle, double flight_time, float distance, float size);
};

// Registered in pass 16. Launches one falling ball per 0.015 s while
// t < 1.6 (each lands after 0.8 s), one impact per 0.05 s while
// 0.8 ≤ t < 2 (rocks on every second one), and ends at 3.2 s. Its bounds are
// a 100-unit quad at the position. Ending starts a one-second field fade.
class CSpecialFire : public CBoundsQuadEffect {
 public:
  static constexpr double kRainEnd = 1.6;
  static constexpr double kBallInterval = 0.015;
  static constexpr double kImpactStart = 0.8;
  static constexpr double kImpactEnd = 2.0;
  static constexpr double kImpactInterval = 0.05;
  static constexpr double kEnd = 3.2;

  // `unused` is the size the factory passes; `fall_angle` tilts the balls'
  // path in the x-y plane (0: straight down).
  CSpecialFire(const D3DXVECTOR3& position, float unused, float fall_angle);
  ~CSpecialFire() override;

  bool Update(double step) override;

  EffectAssets assets;
  D3DXVECTOR3 position;
  float fall_angle;
  // Impacts made: bit 0 picks rocks (set) or sparks (clear).
  uint32_t impacts = 0;
  uint32_t balls = 0;

 private:
  void LaunchBall();
  void Impact();
};

}  // namespace efEffect

// A special fire at `position` with that fall angle.
void SpawnSpecialFire(const D3DXVECTOR3& position, float size, float fall_angle);
// A special fire at the camera target's x and y − 6 and the request's z − 1,
// the balls falling from up and to the left (−27°); null when it could not
// be made.
efEffect::CSpecialFire* SpawnSpecialFireAtTarget(const EffectRequest& request);
