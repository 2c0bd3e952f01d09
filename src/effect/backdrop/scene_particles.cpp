#include "effect/backdrop/scene_particles.h"

#include <cmath>
#include <new>

#include "effect/render/billboard.h"
#include "effect/tween/easing.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"
#include "plib/xorshift.h"

namespace {

constexpr float kPi = 3.14159265f;

// The kinds that fall from the top of the box to below its bottom: flakes
// (0), tumbling bits (2) and streaks (3). v = (0.8 + 0.2 r) × speed and
// b = (base + base r) × size for all of them.
struct falling_kind_t {
  double lifetime_factor;  // of |top − bottom| / v
  float width_base;        // b's base
  uint32_t alpha_base;     // alpha = base + w mod span
  uint32_t alpha_span;
  uint32_t rgb;
  float radius_divisor;  // the wobble's radius is size² / (divisor × b); 0: a straight fall
  float height_base;     // h = (base + span r) × b; 0: h = b, no draw
  float height_span;
};
constexpr falling_kind_t kFallingKinds[4] = {
    {0.25, 0.1f, 102, 102, 0xFFFFFF, 8.0f, 0.0f, 0.0f},      // 0 flakes
    {},                                                      // 1 floats (its own spawner)
    {0.1, 0.2f, 128, 127, 0xC86428, 6.0f, 1.3f, 0.4f},       // 2 tumbling bits
    {0.01, 0.025f, 102, 102, 0x6464C8, 0.0f, 40.0f, 40.0f},  // 3 streaks
};

uint32_t argb(uint32_t alpha, uint32_t rgb) { return alpha << 24 | rgb; }

// The particle as built, written over the one to recycle or copied into a
// new one.
CBillboard* place(const CBillboard& fresh, CBillboard* recycle) {
  if (recycle) {
    *recycle = fresh;
    return recycle;
  }
  return new (std::nothrow) CBillboard(fresh);
}

BillboardParams particle_params(float x, float y, float z, float half_width, float half_height,
                                uint32_t colour) {
  BillboardParams params;
  const float position[3] = {x, y, z}, size[2] = {half_width, half_height};
  InitBillboardParams(params, position, size, colour, 0.0f);
  return params;
}

CBillboard* spawn_falling(const falling_kind_t& k, CBillboard* recycle, const SceneSettings& s,
                          const D3DXVECTOR3& t) {
  const float x = t.x + (2 * RandomFraction() - 1) * s.half_extent_x;
  const float z = t.z + (2 * RandomFraction() - 1) * s.half_extent_z;
  const float v = (0.8f + 0.2f * RandomFraction()) * s.speed;
  const float b = (k.width_base + k.width_base * RandomFraction()) * s.size;
  const uint32_t w = plovik::Xorshift::next_global();
  float omega = 0, phi = 0;
  if (k.radius_divisor != 0) {
    omega = (kPi / 6 + (kPi / 3) * RandomFraction()) * v / s.speed;
    phi = 2 * kPi * RandomFraction();
  }
  const float h = k.height_base != 0 ? (k.height_base + k.height_span * RandomFraction()) * b : b;

  const double lifetime = static_cast<double>(std::fabs(s.top - s.bottom)) / v * k.lifetime_factor;
  CBillboard fresh(lifetime,
                   particle_params(x, t.y + s.top, z, b, h, argb(k.alpha_base + w % k.alpha_span, k.rgb)),
                   kScenePass);
  TweenChannel<3>& path = fresh.position_channel;
  path.a[0] = x;
  path.a[1] = t.y + s.bottom - (h + 1);
  path.a[2] = z;
  if (k.radius_divisor != 0) {
    path.set(TweenWobble, EaseLinear);
    path.b[0] = omega;
    path.b[1] = s.size * s.size / (k.radius_divisor * b);
    path.b[2] = phi;
  } else {
    path.set(TweenVec3, EaseLinear);
  }
  return place(fresh, recycle);
}

// Floating lights: anywhere in the box's height, drifting off with a start
// velocity and an acceleration in random directions, fading in and out.
CBillboard* spawn_floating(CBillboard* recycle, const SceneSettings& s, const D3DXVECTOR3& t) {
  const float x = t.x + (2 * RandomFraction() - 1) * s.half_extent_x;
  const float z = t.z + (2 * RandomFraction() - 1) * s.half_extent_z;
  const float height = RandomFraction();
  const float v = (0.8f + 0.2f * RandomFraction()) * s.speed;
  const double spread = RandomRange({0.0, 1.0});
  const float size = (0.3f + 0.3f * RandomFraction()) * s.size;
  const uint32_t w = plovik::Xorshift::next_global();
  const float velocity_factor = 0.7f + 0.6f * RandomFraction();
  const D3DXVECTOR3 velocity = RandomDirection() * s.speed * velocity_factor;
  const float acceleration_factor = 1.0f + 0.6f * RandomFraction();
  const D3DXVECTOR3 acceleration = RandomDirection() * s.speed * acceleration_factor;

  CBillboard fresh((2 + 2 * spread) / v,
                   particle_params(x, t.y + s.bottom + height * (s.top - s.bottom), z, size, size,
                                   argb(160 + w % 95, 0xFFFFFF)),
                   kScenePass);
  TweenChannel<3>& path = fresh.position_channel;
  path.set(AccelerateVec3, EaseLinear);
  path.a[0] = velocity.x;
  path.a[1] = velocity.y;
  path.a[2] = velocity.z;
  path.b[0] = acceleration.x;
  path.b[1] = acceleration.y;
  path.b[2] = acceleration.z;
  fresh.opacity_channel.set(TweenEnvelope, EaseLinear);
  fresh.opacity_channel.a[0] = 0.3f;
  fresh.opacity_channel.b[0] = 0.7f;
  return place(fresh, recycle);
}

}  // namespace

CBillboard* SpawnSceneParticle(int32_t kind, CBillboard* recycle, const SceneSettings& settings,
                               const D3DXVECTOR3& target) {
  switch (kind) {
    case 0:
    case 2:
    case 3:
      return spawn_falling(kFallingKinds[kind], recycle, settings, target);
    case 1:
      return spawn_floating(recycle, settings, target);
    default:
      return nullptr;
  }
}
