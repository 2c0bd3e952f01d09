/*
 * Grows a dome of ice spikes from one point and stays alive for a while after they are due to end.
 * The constructor prepares the bounds quad, textures and opening sounds; Run then ages the quad
 * and uses separate ticks for the wind gusts and for Grow, which makes one spike per call.
 * `spikes_made` ties these together as direction index, stop condition and gate for the closing
 * sounds. The functions at the end differ in where they place the effect and in its size and
 * duration.
 */
#include "effect/catalogue/glaciation/glaciation.h"

#include <cmath>
#include <new>

#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/factory/effect_request.h"
#include "effect/render/billboard.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/tweens.h"
#include "framework/graphics/d3d_application.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

uint32_t IceShardSize(float v) {
  // Sizes are battle data: nothing for what is no positive number, and a
  // bound on the rest.
  if (!(v > 0.0f)) return 0;
  // The fraction is dropped, so 22.1 gives 22 and 0.7 gives 0. The bound comes before the cast, so
  // infinity becomes 4096 instead of a value uint32_t cannot hold.
  return static_cast<uint32_t>(std::fmin(std::trunc(v), 4096.0f));
}

namespace efEffect {

CGlaciation::CGlaciation(const D3DXVECTOR3& p, int32_t, double t, double delay, float s)
    : CBoundsQuadHolder<CMilestoneEffect>(5), duration(t), position(p), size(s) {
  Register(kRegisterFreeSlot);
  const float at[3] = {p.x, p.y, p.z};
  if (s < 1.0f) {
    bounds_quad.reset(MakeBoundsQuad(t, at, 0.0f));
    if (bounds_quad) {
      bounds_quad->size_channel.set(TweenVec2, EaseQuickRise);
      bounds_quad->size_channel.a[0] = 12.0f * s;
      bounds_quad->size_channel.a[1] = 12.0f * s;
    }
  } else {
    bounds_quad.reset(MakeBoundsQuad(t, at, 100.0f));
  }
  // The result is not needed here: the call builds the direction table now, ahead of the first
  // spike.
  GlaciationSpikeDirections();
  for (const char* name : {"ice_00", "cross_00", "wind_00"}) assets.AddTexture(name);
  PlaySoundEffect("ef376", 100, delay);
  PlaySoundEffect("ef051", 100, delay);
  // Time starts below zero, so zero falls at the end of the delay, the same delay the two sounds
  // were given.
  elapsed = -delay;
}

void CGlaciation::AddBounds(std::vector<EffectBounds>& bounds) {
  if (elapsed < duration) bounds_quad.add_bounds(bounds);
}

void CGlaciation::Grow() {
  const float s = size;
  const float e = 3.0f * s * (0.8f + 0.4f * draw::R());
  // Each spike gets just the time that is left, so early and late spikes all end together at
  // `duration`.
  const double remaining = duration - elapsed;
  const D3DXVECTOR3 u = GlaciationSpikeDirections()[spikes_made];
  // The height follows the elevation: 24 s straight up, 18 s at 45° and 12 s along the ground.
  const float h = 12.0f * s * (std::asin(u.y) / draw::kHalfPi + 1.0f);
  if (SpawnGlaciationSpike(position, e, h, u, IceShardSize(17.0f * s), remaining)) {
    D3DXVECTOR3 glows[2];
    // The square root shifts the glows towards the tip of the spike.
    for (auto& at : glows) at = position + std::sqrt(draw::R()) * h * u;
    SpawnIceGlows(glows, 0.8f * e, 0xA06464C8u, remaining, 0.0);
  }
  const float c = 8.5f * s;
  const float alpha = draw::kTwoPi * draw::R();
  const float beta = draw::kTwoPi * draw::R();
  const float f = std::sqrt(draw::R()) * c;
  const float reach = f * (1.0f + 0.5f * draw::R());
  // The glint lies around a centre 8.5 s above the ground point, up to one and a half times that
  // distance away from it.
  const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, c, 0.0f) + reach * UnitDirection(alpha, beta);
  const double lifetime = 1.5 + 0.7 * static_cast<double>(draw::R());
  SpawnIceCross(at, 0xFF6464C8u, (2.0f + 2.0f * draw::R()) * s, draw::kQuarterPi, lifetime, 0.0);
  // Counted even when the spike's mesh could not be built; otherwise the same direction would be
  // tried again and the total might never be reached.
  ++spikes_made;
}

bool CGlaciation::Run(double step) {
  // Without its bounds quad the effect ends at its first update.
  if (!bounds_quad) return false;
  // The quad lives on past its lifetime: it only traces the area.
  bounds_quad->elapsed += step;
  bounds_quad->Update(step);

  // This tests the time before the step, so a step from 0.58 s to 0.62 s still handles its ticks.
  if (elapsed - step < 0.6)
    ForEachTick(0.1, elapsed, step, [&](unsigned) {
      SpawnIceWind(position, 23.8f * size, ice_wind_order_t::size_first, 0.0);
      return true;
    });
  if (spikes_made < kSpikes)
    ForEachTick(0.01, elapsed, step, [&](unsigned) {
      Grow();
      // Stops at the last spike, since another call would read past the 25 directions.
      return spikes_made < kSpikes;
    });
  if (spikes_made == kSpikes && reaches(duration))
    for (const char* name : {"ef095", "ef376", "ef806", "ef803"}) PlaySoundEffect(name, 100, 0);
  // Past the end (a first update beyond it included) the effect is over.
  return !(elapsed >= duration + 1.9);
}

}  // namespace efEffect

namespace glaciation {

efEffect::CGlaciation* SpawnGlaciation(const EffectRequest& request) {
  // The request's x and y serve only when there is no application object to give the camera
  // target.
  D3DXVECTOR3 at(request.position[0], request.position[1], request.position[2] - 1.0f);
  if (g_D3DApp) {
    at.x = g_D3DApp->target.x;
    at.y = g_D3DApp->target.y - 8.0f;
  }
  // A request size of 10 gives 1.3 and so the fixed bounds; a size of 5 gives 0.65 and the growing
  // ones.
  return new (std::nothrow) efEffect::CGlaciation(at, 0, 1.3, 0.0, request.size * 1.3f / 10.0f);
}

}  // namespace glaciation

efEffect::CGlaciation* SpawnGlaciationAt(const EffectRequest& request) {
  const D3DXVECTOR3 at(request.position[0], request.position[1], request.position[2] - 1.0f);
  return new (std::nothrow) efEffect::CGlaciation(at, 0, 1.3, 0.0, request.size);
}

efEffect::CGlaciation* SpawnSmallGlaciation(const D3DXVECTOR3& p) {
  // Size 0.5 takes the growing bounds, up to 6, and the effect is over 0.6 + 1.9 = 2.5 s after its
  // start.
  return new (std::nothrow) efEffect::CGlaciation(p, 0, 0.6, 0.0, 0.5f);
}
