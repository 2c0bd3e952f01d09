/*
 * Steps a row of ice needles and the bounds of a needle rain, and turns spawn requests into them.
 * CIceNeedle::Update counts the ticks in its step and calls Place for each needle due. Place
 * launches crystals, glows and wind rings that run on their own and keeps just the bounds quad,
 * which Update has to advance itself. SpawnIceFall makes eighteen one-needle rows that register
 * themselves and do not depend on the CIceSpecial it returns.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/catalogue/ice/ice_effects.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/billboard.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/emit_rate.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace ice_needle_local {

constexpr uint32_t kGlowColours[2] = {0xA0643296u, 0xA06464C8u};
constexpr uint32_t kWindColour = 0xB4FFFFFFu;
// The five crystals of a needle: the share of the direction's x each axis
// keeps, and the height in needle sizes.
constexpr float kCrystalLean[5] = {0.0f, -1.0f, 1.0f, -2.0f, 2.0f};
constexpr float kCrystalHeight[5] = {6.9f, 4.5f, 4.5f, 3.0f, 3.0f};

// A bounds quad of half-size (w, h) with its pivot at (0, pivot_y), the
// size channel running to (to_w, to_h) by `ease`; null when refused.
CBillboard* bounds_quad(double lifetime, const D3DXVECTOR3& at, float w, float h, float pivot_y, float to_w,
                        float to_h, EaseFunc ease) {
  CBillboard* quad = MakeBoundsQuad(lifetime, at, w);
  if (!quad) return nullptr;
  quad->base.size[1] = quad->current.size[1] = h;
  quad->base.pivot[1] = quad->current.pivot[1] = pivot_y;
  quad->size_channel.set(TweenVec2, ease);
  quad->size_channel.a[0] = to_w;
  quad->size_channel.a[1] = to_h;
  return quad;
}

// sqrt(x / 0.4) below 0.4, then 1.
float EaseSheetRise(double x) {
  // The negated test also catches NaN, so neither that nor a time before the start reaches the
  // square root.
  if (!(x > 0)) return 0.0f;
  return x < 0.4 ? static_cast<float>(std::sqrt(x / 0.4)) : 1.0f;
}

// The result is 1 to 32, and the row relies on the lower end: Place divides by 2 * count, and
// count - 1 in Update is unsigned and would wrap at 0.
uint32_t needle_count(int32_t count) {
  if (count < 1) return 1;
  return std::min(static_cast<uint32_t>(count), efEffect::CIceNeedle::kMaxNeedles);
}

}  // namespace ice_needle_local

namespace efEffect {

CIceNeedle::CIceNeedle(const D3DXVECTOR3& at, int32_t needles, bool register_now, double start_elapsed,
                       float face, float needle_size)
    : CEffect(5, start_elapsed),
      position(at),
      facing(std::isfinite(face) ? face : 0.0f),
      size(needle_size),
      count(ice_needle_local::needle_count(needles)) {
  // The y of 3 keeps the length above zero whatever the facing, so normalizing is defined; facing
  // 1 gives about (0.316, 0.949, 0).
  D3DXVECTOR3 d(facing, 3.0f, 0.0f);
  D3DXVec3Normalize(&direction, &d);
  for (const char* name : {"ice_00", "cross_00", "wind_00"}) assets.AddTexture(name);
  if (register_now) Register(kRegisterPassOrder);
}

void CIceNeedle::Place(uint32_t i) {
  // Needles grow along the row up to the full size: with a count of 4 they get 5/8, 6/8, 7/8 and
  // 8/8 of it, and a single needle gets 2/2.
  const float s = size * static_cast<float>(count + i + 1) / static_cast<float>(2 * count);
  const D3DXVECTOR3 p(position.x + facing * s * 1.5f * static_cast<float>(i), position.y + 0.3f, position.z);
  // The needle's own age. A row at 0.40 s placing needle 2 gives 0.04, so the quad and crystals
  // catch up with a late tick; a negative age makes them wait.
  const double t0 = elapsed - kNeedleInterval * i;

  const bool leaning = facing != 0.0f;
  const D3DXVECTOR3 quad_at = leaning ? D3DXVECTOR3(p.x + 0.8f * facing * s, p.y, p.z) : p;
  // The quad grows with the crystals' own easing to a half-height of 3.45 times s, half of the
  // tallest crystal's 6.9.
  CBillboard* quad = ice_needle_local::bounds_quad(kNeedleLifetime, quad_at, s, 0.0f, 1.0f,
                                                   (leaning ? 2.1f : 1.5f) * s, 3.45f * s, EaseNeedleRise);
  if (quad) quad->elapsed = t0;
  bounds_quads.push(quad);

  const float turn = -0.3f * facing;
  for (int j = 0; j < 5; ++j) {
    // Turns (x, direction.y) about z by -0.3 radians times facing, so the fan tips the way the row
    // runs. At facing 1 the middle axis becomes about (0.28, 0.91, 0) and the second (-0.02, 1.00,
    // 0). At facing 0 all five point straight up.
    const float x = ice_needle_local::kCrystalLean[j] * direction.x;
    const float axis[3] = {x * std::cos(turn) - direction.y * std::sin(turn),
                           x * std::sin(turn) + direction.y * std::cos(turn), direction.z};
    // The shard size is held at 0 or above before the cast, because a negative float has no
    // defined unsigned value. An s below 0.5 gives 0, and the end handler then leaves out its
    // afterimages.
    const ice_crystal_at_t at{{p.x, p.y, p.z},
                              s,
                              ice_needle_local::kCrystalHeight[j] * s,
                              0.0f,
                              axis,
                              static_cast<uint32_t>(std::max(0.0f, std::trunc(2 * s))),
                              kNeedleLifetime,
                              -t0};
    SpawnIceCrystal(kIceNeedleCrystal, at);
  }
  for (uint32_t colour : ice_needle_local::kGlowColours)
    a_billboard(kNeedleLifetime, ItemParams(p, 1.4f * s, 1.4f * s, colour), 5)
        .texture("ball_02")
        .envelope(0.1f, 0.9f)
        .depth(false);
  // Both rings share one draw, so the second keeps its proportion to the first.
  const float v = (0.8f + 0.4f * draw::R()) * s * 2.8f;
  SpawnWindPrimitive(p, ice_needle_local::kWindColour, 0.4f * v, v, 2, kNeedleLifetime);
  SpawnWindPrimitive(p, ice_needle_local::kWindColour, 0.2f * v, 0.7f * v, 2, kNeedleLifetime);
  PlaySoundEffect("ef051", 100, 0);
}

bool CIceNeedle::Update(double step) {
  // Advanced before placing, so a quad made below starts at exactly its needle's age and does not
  // take this step as well.
  bounds_quads.advance(step);
  if (placed < count) {
    unsigned n = CountTicks(kNeedleInterval, elapsed, step);
    // The first update places a needle even when no tick falls in its step.
    if (placed == 0 && n == 0) n = 1;
    for (unsigned k = 0; k < n && placed < count; ++k) Place(placed++);
  }
  if (elapsed >= kNeedleLifetime) PlaySoundEffect("ef095", 100, 0);
  // The row lasts until its last needle's life is over: four needles end at 0.54 + 0.8 = 1.34 s.
  return elapsed < (count - 1) * kNeedleInterval + kNeedleLifetime;
}

CIceSpecial::CIceSpecial(const D3DXVECTOR3& position, double start_elapsed, float h, float w)
    : CEffect(5, start_elapsed), top(position.x, position.y + h, position.z), height(h), width(w) {}

bool CIceSpecial::Update(double step) {
  bounds_quads.advance(step);
  if (bounds_quads.size() == 0)
    bounds_quads.push(ice_needle_local::bounds_quad(kLifetime, D3DXVECTOR3(top.x, top.y + 0.3f, top.z),
                                                    1.5f * width, 0.0f, -1.0f, 3.0f * width, 0.5f * height,
                                                    ice_needle_local::EaseSheetRise));
  return elapsed < kLifetime;
}

}  // namespace efEffect

efEffect::CIceNeedle* SpawnIceNeedle(const EffectRequest& request) {
  int32_t count = request.parameter2.truncated();
  float facing = request.facing[0];
  if (count < 0) {
    count = -count;
    facing = -facing;
  }
  return new (std::nothrow) efEffect::CIceNeedle(D3DXVECTOR3(request.position), count, false,
                                                 request.start_time, facing, request.size);
}

efEffect::CIceSpecial* SpawnIceFall(const EffectRequest& request) {
  const float s = request.size * 1.5f, w = 1.5f * s, h = 20 * s;
  const D3DXVECTOR3 p(request.position);
  for (int i = 0; i < 6; ++i) {
    // For a request of size 2, s is 3 and h is 60, so the rows stand 60, 48, 36, 24, 12 and 0
    // above the position. Each starts 0.04 s after the one above through its negative elapsed.
    const float y = p.y + static_cast<float>(5 - i) / 5 * h;
    struct needle_t {
      float dx, facing, size;
    };
    for (const needle_t& n : {needle_t{w, 1.0f, s}, needle_t{-w, -1.0f, s}, needle_t{0.0f, 0.0f, w}})
      if (auto* needle = new (std::nothrow)
              efEffect::CIceNeedle(D3DXVECTOR3(p.x + n.dx, y, p.z), 1, true, 0.0, n.facing, n.size))
        needle->elapsed = -0.04 * i;
  }
  return new (std::nothrow) efEffect::CIceSpecial(p, request.start_time, 15 * s + h, w);
}
