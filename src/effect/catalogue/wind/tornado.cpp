/*
 * Builds two wind columns out of ring items. The standing tornado adds its rings over several
 * updates, counting them in rings_made, and adds swirls at its middle; the travelling one lays all
 * its rings in the constructor and then just advances the quad that measures its life and bounds.
 * Both shape the column by a value that peaks midway up, narrowing the rings and widening their
 * orbit there.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/wind/wind.h"
#include "effect/factory/effect_request.h"
#include "effect/render/billboard.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace {

constexpr float kPi = 3.1415927f;

// trunc(6 d), for heights that are numbers, at most kMaxRings.
int32_t tornado_rings(float height) {
  // Written as a negated test so that a height that is not a number gives 0 rings too.
  if (!(height > 0)) return 0;
  // The cap is applied while the value is still a double, since casting a huge or infinite height
  // to int32_t would be undefined. A height of 1.5 gives 9 rings, one of 0.1 gives none.
  return static_cast<int32_t>(
      std::min(std::trunc(6.0 * static_cast<double>(height)), static_cast<double>(CTornado::kMaxRings)));
}

}  // namespace

CTornado::CTornado(const D3DXVECTOR3& at, float width, float d)
    : CPreloadEmitter(0.2 / kTempo, 1.0 / kTempo, {"wind_00", "wind_03"}),
      position(at),
      centre(at + D3DXVECTOR3(0.0f, d / 2.0f, 0.0f)),
      ring_width(width),
      height(d),
      ring_count(tornado_rings(d)) {
  PlaySoundEffect("ef077", 100, 0);
  PlaySoundEffect("ef121", 100, 0);
}

bool CTornado::Prepare(double step) {
  if (rings_made >= ring_count) return true;
  // The cap on ticks delays rings but leaves no gaps, because a ring's place comes from rings_made
  // and not from the tick.
  const unsigned ticks = std::min(CountTicks(0.02 / kTempo, elapsed, step), kMaxTicksPerUpdate);
  for (unsigned k = 5 * ticks; k > 0 && rings_made < ring_count; --k) {
    // Runs from 0 to just below 1; ring_count is above 0 here, as the loop would not run
    // otherwise. With 12 rings, ring 6 has f = 0.5 and s = 1: about half the ring width, an orbit
    // of a fifth of it, and a start angle one full turn on from the first ring's.
    const float f = static_cast<float>(rings_made) / static_cast<float>(ring_count);
    const float s = std::sin(kPi * f);
    const float w = (0.9f + 0.2f * draw::R()) * ring_width * (2.0f - s) * 0.5f;
    const double lifetime = (2.0 + 0.4 * draw::R()) / kTempo;
    SpawnTornadoRing(position + D3DXVECTOR3(0.0f, height * f, 0.0f), 0xA0FFFFFFu, w, w, ring_width / 5.0f * s,
                     2.0f * draw::kTwoPi * f, 2, lifetime);
    ++rings_made;
  }
  return true;
}

void CTornado::Emit(unsigned, double) {
  const double lifetime = (1.6 + 0.4 * draw::R()) / kTempo;
  // The end size of 0 makes the swirl shrink into the centre.
  SpawnWindSpiral(centre, 3.0f * ring_width, 0.0f, 0x64FFFFFFu, 2, lifetime);
}

// A column too low for a single ring still runs for 1 / 1.5 = 0.67 s.
bool CTornado::Going() const { return rings_made < ring_count || !(elapsed > 1.0 / kTempo); }

CMoveTornado::CMoveTornado(const D3DXVECTOR3& p, float dx, float s, double speed, double start_time)
    : CBoundsQuadEffect(5, start_time), size(s) {
  Register(kRegisterFreeSlot);
  bounds_form = bounds_form_t::shrunk;
  // A speed that is no positive number gives a column that is over at once.
  double g = 15.0 / speed;
  // Speed 0 divides to infinity and a negative speed to a negative time; both become 0. Speed 5
  // gives 3 s.
  if (!(g > 0) || !std::isfinite(g)) g = 0.0;
  const D3DXVECTOR3 base(p.x, p.y, p.z - 1.0f);
  const D3DXVECTOR3 end(p.x + 15.0f * dx, p.y, p.z - 1.0f);

  BillboardParams params;
  const float half[2] = {1.2f * s, 2.4f * s};
  InitBillboardParams(params, base, half, colour, 0.0f);
  params.pivot[1] = 0.5f;
  // The quad lives g seconds, which sets the life of the whole effect; bounds_quad takes it over
  // below. Its channels run from the values in params to those in a, so the width goes from 1.2 s
  // to 0.6 s while the height stays.
  if (auto* path = new (std::nothrow) CBillboard(g, params, 5)) {
    path->position_channel.set(TweenVec3, EaseLinear);
    path->position_channel.a[0] = end.x;
    path->position_channel.a[1] = end.y;
    path->position_channel.a[2] = end.z;
    path->size_channel.set(TweenVec2, EaseSquare);
    path->size_channel.a[0] = 0.6f * s;
    path->size_channel.a[1] = 2.4f * s;
    bounds_quad.reset(path);
  }

  for (int i = 0; i < 120; ++i) {
    const float f = static_cast<float>(i) / 120.0f;
    const float bump = EaseSineBump(f);
    const float w = (0.9f + 0.2f * draw::R()) * 1.2f * s * (2.0f - bump) * 0.5f;
    // Each ring has its own life around g: at g = 3 a draw of 0 gives 2.7 s and a draw of 1 gives
    // 3.3 s, so some outlast the quad.
    const double lifetime = (0.9 + 0.2 * draw::R()) * g;
    SpawnMovingTornadoRing(base + D3DXVECTOR3(0.0f, 2.4f * s * f, 0.0f), w, w / 2.0f, s / 5.0f * bump,
                           2.0f * draw::kTwoPi * f, 15.0f * dx, lifetime);
  }
  for (const char* name : {"ef940", "ef077b", "ef048", "ef064"}) PlaySoundEffect(name, 100, 0);
}

bool CMoveTornado::Update(double step) { return bounds_quad.advance(step); }

}  // namespace efEffect

efEffect::CMoveTornado* SpawnMoveTornado(const EffectRequest& request) {
  const D3DXVECTOR3 p(request.position[0], request.position[1], request.position[2]);
  // A drift of 0 keeps this column in place for its 15 / 5 = 3 s.
  return new (std::nothrow) efEffect::CMoveTornado(p, 0.0f, 2.25f * request.size, 5.0, request.start_time);
}
