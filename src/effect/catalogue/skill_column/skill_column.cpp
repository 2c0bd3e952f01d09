/*
 * Runs the climbing skill column, a tick emitter that sends rings up an axis. In each update the
 * base class goes first, reaching Prepare for the opening rings and Emit for the climbing ones;
 * the wind, base rings and sparks follow on their own tick lengths. They share ClimbPoint, which
 * turns a time into a place on the axis. A ring that cannot be made ends the column, through
 * broken_ or through the result of BaseRings.
 */
#include "effect/catalogue/skill_column/skill_column.h"

#include <algorithm>
#include <cmath>

#include "effect/catalogue/thrust_hits/thrust_rings.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace skill_column_local {

namespace draw = efEffect::smoke_random;

// A flat primitive in pass 5 facing along the column's axis, half size 0.
item_builder_t<CPrimitive> axis_disc(const char* texture, double lifetime, const D3DXVECTOR3& at, uint32_t colour,
                                     float rotation, const D3DXVECTOR3& axis) {
  BillboardParams params = ItemParams(at, 0.0f, 0.0f, colour);
  params.rotation = rotation;
  // The chained calls work on a temporary builder, so it is moved into the result. The caller then
  // adds growth and envelope; without a size_to the disc stays at size 0.
  return std::move(a_primitive(lifetime, params, 5)
                       .texture(texture)
                       .axis(axis)
                       .then([](CPrimitive& disc) { disc.align_to_axis = 1; }));
}

MeshChannels grow_to(const D3DXVECTOR3& to) {
  MeshChannels channels;
  efEffect::SetTween(channels.scale, TweenVec3, EaseSqrt, to);
  return channels;
}

}  // namespace skill_column_local

namespace efEffect {

using namespace skill_column_local;

// The reach is worked out once here, so a later change of size does not alter it. The direction
// must be of unit length, because distances along the axis are multiplied straight onto it.
CSkillHit10::CSkillHit10(const D3DXVECTOR3& p, const D3DXVECTOR3& d, bool with_sound, float s)
    : CTickEmitter(16, 0.08, kClimbTime),
      position(p),
      direction(d),
      reach(12.0f * s),
      size(s),
      sound(with_sound ? 1 : 0) {
  Register(kRegisterPassOrder);
}

D3DXVECTOR3 CSkillHit10::ClimbPoint(double d, float* f) const {
  *f = static_cast<float>(std::min(d, kClimbTime) / kClimbTime);
  // With size 1 the reach is 12: at d = 0.175, f is 0.5 and the point is 5.4 up the axis. From
  // 0.35 s on it stays at 10.8.
  return position + 0.9f * reach * *f * direction;
}

bool CSkillHit10::Prepare(double step) {
  // This holds only in the update that crosses 0.01 s. With steps of 0.016 the first goes from 0
  // to 0.016 and starts the column; the next begins past the mark.
  if (elapsed >= 0.01 && elapsed - step < 0.01) Start();
  return true;
}

void CSkillHit10::Start() {
  static constexpr thrust_ring_mesh_t kMesh{16, 1.4f, 0.1f, "effect06"};
  const D3DXVECTOR3 at = position + 0.8f * direction;
  // Two rings turn opposite ways, each by its own random angle of up to an eighth of a turn.
  for (int k = 0; k < 2; ++k) {
    MeshChannels channels = grow_to(D3DXVECTOR3(reach, -2.0f, reach));
    channels.rotation.set(TweenFloat, EaseLinear);
    const float turn = draw::R() * draw::kQuarterPi;
    channels.rotation.a[0] = k == 0 ? turn : -turn;
    SpawnAxisRing(kMesh, {at, D3DXVECTOR3(0.0f, -2.0f, 0.0f), 0.0f, 0x64C83232, 0x32FFFFFF, {0, 0, 4, 1}}, 0.42,
                  {0.3f, 0.4f}, channels, direction);
  }
  if (sound)
    for (const char* name : {"se910", "se911", "ef060", "ef073", "ef704"}) PlaySoundEffect(name, 100, 0.0);
}

void CSkillHit10::Emit(unsigned tick, double step) {
  if (broken_) return;
  static constexpr thrust_ring_mesh_t kMesh{16, 1.0f, 0.4f, "effect06"};
  float f = 0.0f;
  // The time is counted from the beginning of the step, so several ticks in one long step spread
  // along the axis. At elapsed 0.2 after a step of 0.16, tick 1 stands for 0.12 s.
  const D3DXVECTOR3 o = ClimbPoint(elapsed - step + 0.08 * tick, &f);
  // Rings narrow as they climb: f = 0.75 gives half width and f = 1 gives none. The cap in
  // ClimbPoint keeps f at or below 1, so the root stays real.
  const float width = std::sqrt(1.0f - f);
  const float rotation = draw::kTwoPi * draw::R();
  if (!SpawnAxisRing(kMesh, {o, D3DXVECTOR3(0.0f, -1.0f, 0.0f), rotation, 0x641E91FF, 0x96FFFFFF, {0, 0, 6, 1}},
                     0.37, {0.35f, 0.4f}, grow_to(D3DXVECTOR3(width * reach, -1.0f, width * reach)), direction)) {
    // The flag makes Update return false right after the base class, before any wind or sparks are
    // added.
    broken_ = true;
    count_limit = emitted + 1;  // no further ticks
    return;
  }
  axis_disc("circle_11", 0.37, o - 0.2f * size * direction, 0xC83232C8, 0.0f, direction)
      .size_to(EaseSqrt, 7.2f * width * size)
      .envelope(0.35f, 0.4f);
}

void CSkillHit10::Trail(double step) {
  const double from = elapsed - step;
  ForEachTick(0.015, elapsed, step, [&](unsigned i) {
    float f = 0.0f;
    const D3DXVECTOR3 o = ClimbPoint(from + 0.01 * i, &f);
    // Wind lasts 0.3 to 1 s at the foot, half that midway, and nothing at the top.
    const double lifetime = (1.0 - f) * (0.3 + 0.7 * draw::R());
    const float rotation = draw::kTwoPi * draw::R();
    // The alpha byte is drawn from 100 to 149 over a fixed colour.
    const uint32_t colour = (100u + draw::W() % 50u) << 24 | 0xC83232u;
    axis_disc("wind_00", lifetime, o, colour, rotation, direction).size_to(EaseSqrt, 0.75f * reach).envelope(0.2f, 0.45f);
    return true;
  });
}

bool CSkillHit10::BaseRings(double step) {
  if (elapsed >= 0.3) return true;
  static constexpr thrust_ring_mesh_t kMesh{16, 1.0f, 1.0f, "effect01"};
  // The callback stops at a ring that fails, so the number of ticks done falls short of the number
  // due and the result is false. With no tick due both are 0, which counts as success.
  return ForEachTick(0.08, elapsed, step, [&](unsigned) {
           const float rotation = draw::kTwoPi * draw::R();
           // The ring closes in while it rises: at size 1 its scale goes from 4.2 across and 0
           // high to 0 across and 24 high.
           MeshChannels channels = grow_to(D3DXVECTOR3(0.0f, 2.0f * reach, 0.0f));
           channels.uv.set(TweenColor, EaseSqrt);
           channels.uv.a[0] = 0.0f;
           channels.uv.a[1] = 0.0f;
           channels.uv.a[2] = 1.0f;
           channels.uv.a[3] = 1.0f;
           const float r = 0.35f * reach;
           if (!SpawnAxisRing(kMesh,
                              {position, D3DXVECTOR3(r, 0.0f, r), rotation, 0x3287CDEB, 0x64C85032, {0, 0, 3, 0.8f}},
                              0.29, {0.3f, 0.6f}, channels, direction))
             return false;
           axis_disc("Circle_11", 0.29, position, 0x64C89664, 0.0f, direction)
               .size_to(EaseSqrt, 0.4f * reach)
               .envelope(0.2f, 0.3f);
           return true;
         }) == BoundedTicks(0.08, elapsed, step);
}

bool CSkillHit10::Update(double step) {
  // The base update must come first, since the parts below use its elapsed time and broken_. Its
  // answer is kept until the end, so the last update still adds wind and sparks.
  const bool going = CTickEmitter::Update(step);
  if (broken_) return false;
  Trail(step);
  if (!BaseRings(step)) return false;
  const double from = elapsed - step;
  ForEachTick(0.045, elapsed, step, [&](unsigned t) {
    float f = 0.0f;
    const D3DXVECTOR3 o = ClimbPoint(from + 0.08 * t, &f);
    // Eight sparks leave each climb point, living 0.2 to 0.35 s.
    for (int n = 0; n < 8; ++n) {
      const float half = 0.25f + 0.1f * draw::R();
      SpawnFlyingSpark(o, 0xFFC86432, 6.0f * size, half, true, 0.2 + 0.15 * draw::R());
    }
    return true;
  });
  return going;
}

}  // namespace efEffect
