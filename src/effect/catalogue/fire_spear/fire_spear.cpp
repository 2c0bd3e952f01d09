/*
 * Runs one spear along a timeline of rise, hold and throw, worked out once in the constructor as
 * fractions of the total. Each update moves the owned quad, then lays trail smoke, then fires the
 * throw and the arrival as the elapsed time passes them. GetPositionAt is the one source of the
 * path, used for both the quad and the smoke, so the two stay together. Wind rings, smoke and fire
 * are spawned as separate effects whose pointers are not kept.
 */
#include "effect/catalogue/fire_spear/fire_spear.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/fire/burn_smoke.h"
#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/catalogue/hit_sparks/hit_sparks.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/sprite_sheet.h"
#include "effect/shapes/projectile_head.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/emit_rate.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace fire_spear_local {

// Eight cells side by side, repeated every 0.7 s.
constexpr SpriteAnim kSpearSheet{kSpriteLoop, 0.7, 0.125f, 1.0f, 8, 1, 8, 0, EaseLinear};
// The quad's half-width to its half-height.
constexpr float kSpearAspect = 0.14432989f;

constexpr uint32_t kSmokeColour = 0xC8C85032u;
constexpr double kSmokeLife = 0.4;
constexpr double kHoverSmokeInterval = 0.15;
constexpr double kThrownSmokeInterval = 0.025;
constexpr int kSmokePerTick = 8;

// True in the one update whose step passes x, so an event tied to it fires once. For x = 0.5 and a
// step of 0.03, e = 0.52 gives true since 0.49 < 0.5; at e = 0.55 the step began at 0.52 and it is
// false.
bool crossed(double e, double step, double x) { return e >= x && e - step < x; }

D3DXVECTOR3 lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, double t) {
  return a + static_cast<float>(t) * (b - a);
}

}  // namespace fire_spear_local

// The fractions divide by total, so total must stay declared ahead of them in the class. Phases of
// 0.5, 1.5 and 0.25 s give a total of 2.25, a rise end near 0.222 and a throw start near 0.889.
CFireSpear::CFireSpear(const char* texture, const D3DXVECTOR3& from, const D3DXVECTOR3& over,
                       const D3DXVECTOR3& to, float spear_size, float fire, int32_t rings, double rise,
                       double hold, double flight, double trail)
    : CEffect(2),
      total(rise + hold + flight),
      trail_start(trail),
      rise_end(static_cast<float>(rise / total)),
      throw_start(static_cast<float>((rise + hold) / total)),
      start(from),
      middle(over),
      end(to),
      size(spear_size),
      fire_size(fire),
      ring_count(std::clamp(rings, 0, 64)),
      trail_on(trail >= 0) {
  Register(kRegisterAppend);
  // The spear points along its throw from the start, even while it is still rising to the middle
  // point.
  D3DXVECTOR3 way = end - middle;
  D3DXVec3Normalize(&direction, &way);
  BillboardParams params = ItemParams(start, size * fire_spear_local::kSpearAspect, size, 0xFFFFFFFFu);
  a_held_item<CPRSprite>(fire_spear_local::kSpearSheet, params, 0u, 0u, D3DXVECTOR3(0, 1, 0), total)
      .then([&](CPRSprite& quad) {
        quad.set_axis(direction);
        quad.face_camera = 1;
        spear_.reset(&quad);
      })
      .texture(texture)
      .envelope(rise_end, 0.99f);
}

// The cast holds because the constructor puts nothing but a CPRSprite into spear_.
CPRSprite* CFireSpear::spear() const { return static_cast<CPRSprite*>(spear_.get()); }

// Time is capped at the end but not below zero, where the first line would run back past the
// start. With phases of 0.5, 1.5 and 0.25 s, t = 2.125 gives f = 0.944, which is halfway from
// middle to end. A rise of zero is never divided by, as no f from zero up is below it.
D3DXVECTOR3 CFireSpear::GetPositionAt(double t) const {
  const double f = std::min(t / total, 1.0);
  if (f < rise_end) return fire_spear_local::lerp(start, middle, f / rise_end);
  if (f < throw_start) return middle;
  return fire_spear_local::lerp(middle, end, (f - throw_start) / (1.0 - throw_start));
}

void CFireSpear::SpawnWindRings(double delay, uint32_t colour) const {
  const float at[3] = {middle.x, middle.y, middle.z};
  const float normal[3] = {direction.x, direction.y, direction.z};
  if (CPrimitive* glow =
          SpawnMovingPrimitive("circle_04", at, size * 1.5f * 3.0f, 0x646464C8u, normal, 0.6)) {
    glow->elapsed = -delay;
    glow->depth_test = 0;
  }
  // Each ring sits further along the direction, ends a little smaller and starts later than the
  // one before. The last has g = 0.8: 0.4 × size ahead, a final size of 1.38 × size and 0.04 s
  // behind the first.
  for (int k = 0; k < 5; ++k) {
    const float g = static_cast<float>(k) / 5.0f;
    BillboardParams params = ItemParams(middle + direction * (size * 0.5f * g), 0.0f, 0.0f, colour);
    params.rotation = static_cast<float>(RandomRange({0.0, 1.0}) * 3.1415927f * 2.0f);
    const float w = (1.0f - g * 0.1f) * size * 1.5f;
    a_primitive(0.6, params, 5)
        .texture("wind_00")
        .size_to(EaseSqrt, w)
        .envelope(0.0f, 0.7f)
        .then([&](CPrimitive& ring) {
          ring.set_axis(direction);
          ring.align_to_axis = 1;
        })
        .depth(false)
        .delay(delay + 0.05 * g);
  }
}

void CFireSpear::Trail(double e, double step, float f) const {
  if (fire_spear_local::crossed(e, step, trail_start)) {
    PlaySoundEffect("ef063", 100, 0.0);
    PlaySoundEffect("ef064", 100, 0.0);
  }
  if (e < trail_start) return;
  const double interval =
      f < throw_start ? fire_spear_local::kHoverSmokeInterval : fire_spear_local::kThrownSmokeInterval;
  // One long step can hold several ticks. Each takes the spear's position at its own time t, not
  // at e, so the smoke is spread along the path flown instead of bunching at the newest point; e -
  // t tells the puff how long ago its tick was.
  const unsigned ticks = BoundedTicks(interval, e - step, step);
  for (unsigned i = 0; i < ticks; ++i) {
    const double t = (e - step) + i * interval;
    const D3DXVECTOR3 q = GetPositionAt(t);
    // The puffs line the spear from its position forwards, an eighth of its size apart: for size 5
    // they lie 0 to 4.375 units ahead.
    for (int j = 0; j < fire_spear_local::kSmokePerTick; ++j)
      SpawnBurnSmoke(nullptr, true, 5.0f, 5, fire_spear_local::kSmokeLife, e - t,
                     q + direction * (size * 0.125f * j), fire_spear_local::kSmokeColour, 0.2f * size);
  }
}

void CFireSpear::Throw(uint32_t ring_colour) const {
  // The constructor limits ring_count to 0 … 64, which bounds this loop. Three bursts start 0, 0.1
  // and 0.2 s after the throw.
  for (int32_t i = 0; i < ring_count; ++i) SpawnWindRings(i * 0.1, ring_colour);
  if (ring_count != 0) PlaySoundEffect("ef044", 100, 0.0);
  PlaySoundEffect("ef037", 100, 0.0);
}

void CFireSpear::Arrive() const {
  if (!trail_on) {
    SpawnShineHitRed(end, fire_size);
    PlaySoundEffect("sb020", 100, 0.0);
    return;
  }
  // The medium fire, scaled by a sixth of the fire size.
  const float s = fire_size / 6.0f;
  const fire_grade_row_t& g = kFireGrades[fire_grade_t::medium];
  const fire_row_t& colours = kFires[fire_t::medium];
  // If the allocation fails there is no fire, but the glow and the sounds still follow.
  new (std::nothrow)
      CFire(end, s * g.flame_size, s * g.flame_spread, g.flame_limit, colours.smoke_colour,
            colours.flame_colour, 1, g.flame_interval, g.flame_lifetime, s * g.smoke_size, s * g.ring_size);
  const float glow_at[3] = {end.x, end.y + fire_size * 0.5f, end.z};
  SpawnBillboardRoot4("circle_11", glow_at, fire_size * 2.5f, 0x64C85032u, 5, 0.7);
  for (const char* name : {"ef063", "ef064", "ef704", "ef703"}) PlaySoundEffect(name, 100, 0.0);
}

// The timeline does not depend on the quad: with a null one, smoke, throw and arrival still
// happen. A step long enough to pass both the throw and the end fires them in that order within
// one update.
bool CFireSpear::Update(double step) {
  const double e = elapsed;
  if (CPRSprite* quad = spear()) {
    AdvanceHeldQuad(quad, *this, step);
    const D3DXVECTOR3 p = GetPositionAt(e);
    // Written after the quad has advanced, so the path decides where it stands.
    quad->current.position[0] = p.x;
    quad->current.position[1] = p.y;
    quad->current.position[2] = p.z;
  }
  // A timeline that is no positive finite length ends at once.
  const double f = total > 0 && std::isfinite(total) ? std::min(e / total, 1.0) : 1.0;
  // The flag must be tested here, because a negative trail start would count as already reached
  // inside Trail.
  if (trail_on) Trail(e, step, static_cast<float>(f));
  if (fire_spear_local::crossed(e, step, throw_start * total))
    Throw(trail_on ? kTrailRingColour : kPlainRingColour);
  // Runs once, since the same f makes this update return false and end the effect. A fire size of
  // zero skips the arrival with its sounds.
  if (fire_size > 0 && f >= 1.0) Arrive();
  return f < 1.0;
}

bool CFireSpear::Draw() {
  DrawHeldQuad(spear());
  return true;
}

}  // namespace efEffect
