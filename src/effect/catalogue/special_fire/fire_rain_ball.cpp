/*
 * Sets up one falling fireball: the helpers derive its landing point and its start in the sky from
 * the target, and the base class stores them. The constructor body then registers the ball,
 * launches its head from start to end and plays the sound.
 */
#include <cmath>

#include "effect/catalogue/special_fire/special_fire.h"
#include "effect/tween/tweens.h"

namespace efEffect {

namespace {

D3DXVECTOR3 landing(const D3DXVECTOR3& target) { return target - D3DXVECTOR3(0.0f, 0.0f, 1.0f); }

D3DXVECTOR3 sky(const D3DXVECTOR3& target, float fall_angle, float distance) {
  // Angle 0 is straight up and a positive angle leans toward +x.
  D3DXVECTOR3 way(std::sin(fall_angle), std::cos(fall_angle), 0.0f);
  D3DXVec3Normalize(&way, &way);
  return landing(target) + distance * way;
}

}  // namespace

CSpFire::CSpFire(const D3DXVECTOR3& target, float fall_angle, double flight, float distance, float ball)
    : CFireProjectile(0.0, flight, sky(target, fall_angle, distance), landing(target), ball, kColour) {
  Register(kRegisterFreeSlot);
  head = LaunchFireHead(flight_time, start, size, colour, colour, fire_path_t{TweenVec3, end});
  PlayFireLaunch();
}

}  // namespace efEffect
