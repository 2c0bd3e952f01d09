#include "effect/catalogue/ground_fire/ground_fire.h"

#include <cmath>
#include <limits>
#include <new>
#include <numbers>

#include "effect/recipes/item_builder.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"

namespace ground_fire_local {

constexpr float kTwoPi = 6.2831855f;
constexpr double kPreRunStep = 1.0 / 60.0;

// One particle of a ground fire in `pass`: u1 the size, u2 the rotation, u3
// and u4 the scatter, u5 (taken only when the billboard was made) the rise.
CBillboard* GroundParticle(int32_t pass, const D3DXVECTOR3& q, uint32_t colour, float s, float spread,
                           double lifetime, double age) {
  const float h = (0.6f + 0.3f * RandomFraction()) * s;
  const float rotation = kTwoPi * RandomFraction();
  const float r = RandomFraction() * s;
  const float a = kTwoPi * RandomFraction();
  BillboardParams params = ItemParams(q + D3DXVECTOR3(r * std::cos(a), 0.0f, r * std::sin(a)), h, h, colour);
  params.rotation = rotation;
  const auto life = static_cast<float>(lifetime);
  return a_billboard(lifetime, params, pass)
      .texture("smoke_00")
      .fly(
          EaseLinear, D3DXVECTOR3(0.0f, s / life, 0.0f),
          [&] { return D3DXVECTOR3(0.0f, (0.75f + 0.5f * RandomFraction()) * spread / (life * life), 0.0f); })
      .size_to(EaseLinear, 2.4f * h)
      .envelope(0.2f, 0.6f)
      .then([&](CBillboard& item) { item.elapsed = age; })
      .item();
}

// The two ground fires: colour, mode, spread = spread_per_size × s +
// spread_base, and the particles' lifetime, which is also how long the
// pre-warm runs.
struct ground_fire_kind_t {
  uint32_t colour;
  bool flames;
  float spread_per_size;
  float spread_base;
  double particle_lifetime;
};
using efEffect::CGroundFire;
constexpr ground_fire_kind_t kFire{0xA0C85032u, true, 4.0f, 0.0f, CGroundFire::kFlameLifetime};
constexpr ground_fire_kind_t kSmoke{0xA0A0A0A0u, false, 12.0f, 15.0f, CGroundFire::kSmokeLifetime};

// A new ground fire of `kind`, run for one particle lifetime in steps of
// 1/60 s, every particle starting as old as it would be in a fire lit that
// long before.
efEffect::CGroundFire* PreWarmed(const ground_fire_kind_t& kind, const D3DXVECTOR3& p, float s) {
  const float at[3] = {p.x, p.y, p.z};
  auto* fire = new (std::nothrow)
      efEffect::CGroundFire(at, kind.colour, kind.flames, s, kind.spread_per_size * s + kind.spread_base);
  if (!fire) return nullptr;
  const int steps = static_cast<int>(std::lround(kind.particle_lifetime / kPreRunStep));
  for (int i = 0; i < steps; ++i) {
    fire->elapsed += kPreRunStep;
    fire->pre_run_age = static_cast<float>(kind.particle_lifetime - i / 60.0);
    fire->Update(kPreRunStep);
  }
  fire->pre_run_age = 0.0f;
  return fire;
}

}  // namespace ground_fire_local

bool TweenSway(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
               const float* a, const float* b) {
  TweenVec3(out, base, elapsed, lifetime, easing, a, b);
  const double f = lifetime > 0.0 ? elapsed / lifetime : 1.0;
  const auto wobble = static_cast<float>(std::sin(3.0 * std::numbers::pi * f) * (0.2 + 0.8 * f));
  for (int i = 0; i < 3; ++i) out[i] += wobble * b[i];
  return true;
}

namespace efEffect {

CGroundFire::CGroundFire(const float p[3], uint32_t c, bool flame_mode, float s, float k)
    : CTickEmitter(5, kEmitInterval, std::numeric_limits<double>::infinity()),
      position(p[0], p[1], p[2]),
      size(s),
      spread(k),
      colour(c),
      flames(flame_mode) {
  endless = true;
}

void CGroundFire::SetColor(uint32_t c) {
  if ((c >> 24) == 0) ended = true;
}

void CGroundFire::SetVisible(int32_t visible) {
  if (visible == 0) ended = true;
}

void CGroundFire::Emit(unsigned, double) {
  if (flames)
    SpawnGroundFireFlame(position, colour, size, spread, kFlameLifetime, pre_run_age);
  else
    SpawnGroundSmokePuff(position, colour, size, spread, kSmokeLifetime, pre_run_age);
}

bool CGroundFire::Going() const { return !ended; }

}  // namespace efEffect

CBillboard* SpawnGroundFireFlame(const D3DXVECTOR3& q, uint32_t colour, float s, float spread,
                                 double lifetime, double age) {
  return ground_fire_local::GroundParticle(5, q, colour, s, spread, lifetime, age);
}

CBillboard* SpawnGroundSmokePuff(const D3DXVECTOR3& q, uint32_t colour, float s, float spread,
                                 double lifetime, double age) {
  return ground_fire_local::GroundParticle(2, q, colour, s, spread, lifetime, age);
}

efEffect::CGroundFire* SpawnGroundFire(const D3DXVECTOR3& p, float s) {
  return ground_fire_local::PreWarmed(ground_fire_local::kFire, p, s);
}

efEffect::CGroundFire* SpawnGroundSmoke(const D3DXVECTOR3& p, float s) {
  return ground_fire_local::PreWarmed(ground_fire_local::kSmoke, p, s);
}
