/*
 * Plants a row of flames on the ground one after another, then lives until the last has burnt out.
 * SpawnGroundFlame turns a request into a start point, a flame count and a signed direction along
 * x. On every update the held flame billboards age first, then the interval ticks call PlaceFlame
 * until the count is reached. Only the billboards are held and reported as bounds; the other
 * pieces of a flame are separate effects.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/base/shared_values.h"
#include "effect/catalogue/flames/flames.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/catalogue/uppercut/uppercut.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

float EaseFlameShoot(double x) { return x < 0.25 ? static_cast<float>(std::sqrt(4.0 * x)) : 1.0f; }

CGroundFlame::CGroundFlame(const D3DXVECTOR3& p, uint32_t c, uint32_t n, bool is_big, double start_time,
                           float step_x, float s)
    : CEffect(5, start_time),
      position(p),
      spacing(step_x),
      size(s),
      colour(c),
      count(std::min(n, kMaxGroundFlames)),
      big(is_big) {}

bool CGroundFlame::Update(double dt) {
  // While this effect's time group is masked out, the step is zero and the held flames stand
  // still.
  const double step = (time_mask & CurrentTimeMask) != 0 ? dt : 0.0;
  flames.advance(step);
  if (placed < count) {
    ForEachTick(kFlameInterval, elapsed, step, [&](unsigned) {
      PlaceFlame();
      // Ticking stops with the last flame, so a long step that covers several ticks cannot place
      // more than `count`.
      if (placed < count) return true;
      if (big) PlaySoundEffect("ef063", 100, 0);
      return false;
    });
  }
  // The count becomes a double before 1 is taken off, so a count of 0 gives -1 instead of wrapping
  // round.
  return elapsed < (static_cast<double>(count) - 1.0) * kFlameInterval + kFlameLifetime;
}

// Flame i: a held billboard standing on its point that shoots up over the
// first quarter of its life, started i × 0.1 s late; a CFlame, a sound, two
// pairs of wind swirls and, when big, an uppercut.
void CGroundFlame::PlaceFlame() {
  const uint32_t i = placed;
  const D3DXVECTOR3 at(position.x + size * spacing * 1.5f * static_cast<float>(i), position.y + 0.3f, position.z);
  const float k = big ? 1.2f : 1.0f;
  BillboardParams params = ItemParams(at, size, 0.0f, 0xFFFFFFFFu);
  params.pivot[1] = 1.0f;
  // The flame starts with the time already past its due moment: flame 3, due at 0.3 s but placed
  // at 0.32 s, begins at age 0.02 s.
  flames.push(a_held_item<CBillboard>(kFlameLifetime, params, 5)
                  .size_to(EaseFlameShoot, k * size, 1.5f * k * size)
                  .then([&](CBillboard& flame) { flame.elapsed = elapsed - i * kFlameInterval; })
                  .item());
  new (std::nothrow) CFlame(at, colour, 0.4, 0.4, 0.03, 1.5f * size, 3.0f * size);
  PlaySoundEffect("ef064", 100, 0);
  for (int pair = 0; pair < 2; ++pair) {
    // Both swirls of a pair share this one draw, so they keep their proportions to each other.
    const float s = (0.8f + 0.4f * RandomFraction()) * 2.8f * size;
    SpawnWindPrimitive(at, colour, 0.4f * s, s, 5, kFlameLifetime);
    SpawnWindPrimitive(at, colour, 0.2f * s, 0.7f * s, 5, kFlameLifetime);
  }
  if (big) new (std::nothrow) CUpper(at, 0xC8C85032u, 1.0f, false, 5, 1.2f * size);
  ++placed;
}

void CGroundFlame::AddBounds(std::vector<EffectBounds>& bounds) { flames.add_bounds(bounds); }

}  // namespace efEffect

efEffect::CGroundFlame* SpawnGroundFlame(const EffectRequest& request, uint32_t colour, bool big) {
  const int32_t n = request.parameter2.truncated();
  float spacing = request.facing[0];
  if (n < 0) spacing = -spacing;
  // The sign only picks the direction: -3 gives three flames along the reversed facing.
  // Subtracting in unsigned arithmetic also copes with the lowest int32_t, whose negation would
  // overflow.
  const uint32_t count = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const D3DXVECTOR3 at(request.position[0], request.position[1], request.position[2]);
  return new (std::nothrow)
      efEffect::CGroundFlame(at, colour, count, big, request.start_time, spacing, request.size);
}
