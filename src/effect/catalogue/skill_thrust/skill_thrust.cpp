/*
 * Stages a thrust along a horizontal direction. SpawnMirethSkill7 makes the discs and the whole
 * spark line at once, staggering them by start delays, then allocates CMirethSkill7. Its
 * constructor shoots the long cone and plays the sounds; Update then runs two separate tick
 * clocks, one for streaks and one for cone sections. The member steps both places the section
 * pairs and ends the effect.
 */
#include "effect/catalogue/skill_thrust/skill_thrust.h"

#include <cmath>
#include <new>

#include "effect/catalogue/fire/burn_smoke.h"
#include "effect/catalogue/impacts/cone_model.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "field/geometry.h"
#include "framework/sound/play_sound_effect.h"

namespace skill_thrust_local {

namespace draw = efEffect::smoke_random;

constexpr int32_t kItemPass = 5;
constexpr int kSparks = 256;
// With smoke on, 256 sparks give 32 puffs, at indices 0, 8, 16 and so on up to 248.
constexpr int kPuffEvery = 8;

// A cone of the thrust, drawn over everything; null when it could not be
// made.
CEffectModel* ThrustCone(double lifetime, float last_radius, const cone_motion_t& motion, const D3DXVECTOR3& d) {
  CEffectModel* cone = SpawnImpactCone(lifetime, last_radius, motion, d);
  if (cone) cone->depth_test = 0;
  return cone;
}

void Spark(const D3DXVECTOR3& c, float s, double f, bool smoke, bool puff) {
  // The square root pushes draws between 0 and 1 outward: a draw of 0.25 already gives half of the
  // full 1.7 s. Each draw here has its own statement, which fixes the order of the random
  // sequence.
  const float rho = 1.7f * s * std::sqrt(draw::R());
  const float a = draw::kTwoPi * draw::R();
  const float b = draw::kTwoPi * draw::R();
  const float h = 0.5f + 1.5f * draw::R();
  // The bracketed vector has length 1 for any a and b, so the spark lies exactly rho from c.
  const D3DXVECTOR3 at = c + rho * D3DXVECTOR3(std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b));
  a_billboard(0.3, ItemParams(at, 0.5f * h, 0.5f * h, 0xC8C83232u), kItemPass)
      .texture("ball_02")
      .move_to(EaseLinear,
               [&] {
                 // Drawn in separate statements because the order in which constructor arguments
                 // are evaluated is not fixed.
                 const float reach = 2.0f * draw::R();
                 const float turn = draw::kTwoPi * draw::R();
                 const float rise = (0.6f + 1.8f * draw::R()) * h;
                 return at + D3DXVECTOR3(reach * std::cos(turn), rise, reach * std::sin(turn));
               })
      .size_to(EaseSqrt, h)
      .envelope(0.1f, 0.7f)
      .depth(false)
      .delay([&] { return 0.2 * f + 0.1 * (1.0 - draw::T()); });
  // The negative elapsed time holds the puff back to match its place on the line: f = 0.5 waits
  // 0.1 s.
  if (smoke && puff)
    if (CBillboard* p = SpawnMolotovSmoke(5.0f, kItemPass, 0.4, 0.0, at, 0xC8C85032u, s)) p->elapsed = -0.2 * f;
}

}  // namespace skill_thrust_local

namespace efEffect {

CMirethSkill7::CMirethSkill7(const D3DXVECTOR3& p, const D3DXVECTOR3& d, float z)
    : CEffect(16), position(p), direction(d), size(z) {
  Register(kRegisterFreeSlot);
  D3DXMatrixIdentity(&orientation);
  // EmitStreak reads orientation while EmitSectionPair reads direction, so code that changes the
  // direction must rebuild this matrix too.
  RotateOnto(&orientation, D3DXVECTOR3(0.0f, 1.0f, 0.0f), d);
  skill_thrust_local::ThrustCone(
      0.56, 0.0f, {p + 0.5f * z * d, D3DXVECTOR3(0.3f * z, -0.5f * z, 0.3f * z), p + 2.0f * z * d,
                   D3DXVECTOR3(0.0f, -2.0f * z, 0.0f)},
      d);
  for (const char* sound : {"ef073", "ef044", "ef082", "ef703", "ef810", "ef933"}) PlaySoundEffect(sound, 100, 0);
}

void CMirethSkill7::EmitStreak() {
  namespace draw = smoke_random;
  const double lifetime = 0.3 * (0.4 + 0.2 * draw::T());
  const float w = 0.3f * size * (0.02f + 0.04f * draw::R());
  const float l = 0.3f * size * (0.8f + 0.8f * draw::R());
  const float r = 0.3f * size * (1.0f + 0.2f * draw::R());
  const float a = draw::kTwoPi * draw::R();
  D3DXVECTOR3 across;
  // A point on the flat unit circle, once turned by orientation, is perpendicular to the
  // direction; +y turned the same way is the direction itself.
  const D3DXVECTOR3 flat(std::cos(a), 0.0f, std::sin(a));
  D3DXVec3TransformNormal(&across, &flat, &orientation);
  D3DXVECTOR3 along;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXVec3TransformNormal(&along, &up, &orientation);
  const D3DXVECTOR3 q = position + r * across;
  // Holds the streak's end point. The move_to lambda writes it and the stand_along lambda reads
  // it, so that call order matters, and neither lambda may outlive this function because both
  // refer to its locals.
  D3DXVECTOR3 e = q;
  a_primitive(lifetime, ItemParams(q, w, l, 0x78C86432u), skill_thrust_local::kItemPass)
      .texture("effect06")
      .move_to(EaseLinear,
               [&] {
                 e = q + 0.3f * size * (2.0f + draw::R()) * along;
                 return e;
               })
      .stand_along(q, [&] { return e; })
      .envelope(0.2f, 0.8f);
}

bool CMirethSkill7::EmitSectionPair() {
  const float z = size;
  // The first pair has steps = 0 and sits 0.2 z along the direction; the tenth has steps = 9 and
  // sits at 1.1 z.
  const D3DXVECTOR3 c = position + static_cast<float>(steps + 2) * z / 10.0f * direction;
  for (const float g : {0.7f, 0.35f}) {
    if (!skill_thrust_local::ThrustCone(0.4, 0.6f,
                                        {c + 0.4f * z * direction, D3DXVECTOR3(0.2f * z * g, -8.0f * g, 0.2f * z * g),
                                         c, D3DXVECTOR3(1.2f * z * g, -2.0f * g, 1.2f * z * g)},
                                        direction))
      return false;
  }
  // The count rises only after both cones were made; the tenth pair brings it to 10 and returns
  // false.
  return ++steps < kSectionPairs;
}

bool CMirethSkill7::Update(double step) {
  // Streaks run before the sections, so the step in which the last pair ends the effect still
  // emits its streaks.
  ForEachTick(kStreakInterval, elapsed, step, [&](unsigned) {
    EmitStreak();
    return true;
  });
  // Stays true when no section tick falls within this step, which keeps the effect alive between
  // pairs.
  bool going = true;
  ForEachTick(kSectionInterval, elapsed, step, [&](unsigned) {
    going = EmitSectionPair();
    return going;
  });
  return going;
}

}  // namespace efEffect

void SpawnMirethSkill7(const D3DXVECTOR3& p, bool smoke, float angle, float size) {
  using namespace skill_thrust_local;
  const float s = size == 0.0f ? 6.0f : size;
  // Angle 0 points along +z and a quarter turn along +x; the result has unit length, as
  // CMirethSkill7 expects.
  const D3DXVECTOR3 d(std::sin(angle), 0.0f, std::cos(angle));
  const float at[3] = {p.x, p.y, p.z};
  const float axis[3] = {d.x, d.y, d.z};
  SpawnMovingPrimitive("circle_11", at, 3.0f * s, 0x64FF6446u, axis, 0.4);
  if (CPrimitive* second = SpawnMovingPrimitive("circle_11", at, 3.0f * s, 0x64FF6446u, axis, 0.4))
    second->elapsed = -0.08;
  SpawnMovingPrimitive("circle_04", at, 6.0f * s, 0x64FFFFFFu, axis, 0.4);
  for (int i = 0; i < kSparks; ++i) {
    // Runs from 0 to 255/256. Spark 128 has f = 0.5, so it is centred 2.5 s along the line and its
    // delay starts from 0.1 s.
    const double f = i / static_cast<double>(kSparks);
    Spark(p + 5.0f * s * static_cast<float>(f) * d, s, f, smoke, i % kPuffEvery == 0);
  }
  // The length scale equals the spark line's length: the default size 6 gives 30. If allocation
  // fails, the discs and sparks remain without the cones, streaks or sounds.
  new (std::nothrow) efEffect::CMirethSkill7(p, d, 5.0f * s);
}
