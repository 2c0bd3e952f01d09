// The falling and rotating fire balls. CFireBall here is not the fireball
// family's CFireball: a different effect.
#include <cmath>

#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/tween/tweens.h"

namespace straight_fire_balls_local {

constexpr float kPi = 3.14159265f;
constexpr float kSpeed = 20.0f;
constexpr double kRotateFlight = 3.0;
constexpr float kRotateReach = 5.0f;

}  // namespace straight_fire_balls_local

namespace efEffect {

CFireBall::CFireBall(const D3DXVECTOR3& p, uint32_t c, float dx, float dy, double start_time, float s)
    : CFireProjectile(start_time, 0.0, p, p, s, c) {
  namespace local = straight_fire_balls_local;
  start = D3DXVECTOR3(p.x, p.y, p.z - 1.0f);
  const float length = std::hypot(dx, dy);
  const D3DXVECTOR3 n = length > 0 ? D3DXVECTOR3(dx / length, dy / length, 0.0f) : D3DXVECTOR3(0, 0, 0);
  const D3DXVECTOR3 e0 = start + local::kSpeed * n;
  // Where the path meets the ground, as a fraction of the 20 units it flies
  // in a second: the flight time. Taken from the y extent, so that a path
  // straight down has one too; a path that does not reach the ground going
  // forward has none and ends at the first update.
  const float f = -start.y / (e0.y - start.y);
  end = D3DXVECTOR3(start.x + f * (e0.x - start.x), 0.0f, start.z);
  if (!(f > 0) || !std::isfinite(f)) {
    end = start;
    PlayFireLaunch();
    return;
  }
  flight_time = f;
  head = LaunchFireHead(flight_time, start, size, colour, colour, {TweenVec3, end});
  PlayFireLaunch();
}

namespace {

float BreathAngle(float u, float facing) {
  const float theta = -straight_fire_balls_local::kPi * u;
  return facing < 0 ? straight_fire_balls_local::kPi - theta : theta;
}

}  // namespace

CFireBreath2::CFireBreath2(const D3DXVECTOR3& p, uint32_t c, float u, double start_time, float facing, float s)
    : CFireBall(p, c, std::cos(BreathAngle(u, facing)), std::sin(BreathAngle(u, facing)), start_time, s) {}

CRotateFireBall::CRotateFireBall(const D3DXVECTOR3& p, float phase, double start_time, float s)
    : CFireProjectile(start_time, straight_fire_balls_local::kRotateFlight, p, p, s, kColour) {
  namespace local = straight_fire_balls_local;
  const float a0 = 2.0f * local::kPi * phase;
  const float turn = phase >= 0 ? 2.0f * local::kPi : -2.0f * local::kPi;
  head = LaunchFireHead(flight_time, start, size, colour, colour,
                        {TweenOrbit, D3DXVECTOR3(0.0f, a0, 0.0f), D3DXVECTOR3(0.0f, a0 + turn, local::kRotateReach * s)});
  PlayFireLaunch();
}

}  // namespace efEffect
