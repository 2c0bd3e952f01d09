/*
 * Builds a beam from a scrolling quad and keeps its foot pulsing. SpawnLaser starts the sounds, a
 * shine ball and a CLaser; the constructor bounds its inputs, fixes the direction and makes the
 * beam at once, and Emit then adds a disc and a crown band per tick. Beam and pulses share the
 * stored position, direction and width.
 */
#include "effect/catalogue/laser/laser.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/factory/effect_bounds.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "framework/sound/play_sound_effect.h"

namespace laser_local {

// Colour without alpha; Emit ORs in a different alpha for the disc and for the band, so the top
// byte has to stay 0.
constexpr uint32_t kPulseColour = 0xC86432u;
constexpr double kLifetime = 2.0;
constexpr float kLength = 200.0f;
// The beam swells over the first 5 % of its life and thins over the last 10 %.
constexpr auto kBeamEase = EaseRiseHoldFall<0.05, 0.9>;

}  // namespace laser_local

namespace efEffect {

CLaser::CLaser(const D3DXVECTOR3& p, float w, double d, float heading, float l)
    : CTickEmitter(16, kPulseInterval, 0.0),
      duration(std::max(0.0, BoundEffectValue(d, effect_bound_t::kStartTime))),
      position(p),
      length(BoundEffectFloat(l, effect_bound_t::kSize)),
      width(BoundEffectFloat(w, effect_bound_t::kSize)) {
  using namespace laser_local;
  end_time = duration;
  const float a = BoundEffectFloat(heading, effect_bound_t::kAngle);
  // A unit vector in the ground plane; heading 0 points along +z.
  direction = D3DXVECTOR3(std::sin(a), 0.0f, std::cos(a));
  Register(kRegisterFreeSlot);
  BillboardParams params = ItemParams(position, 0.0f, length, 0xFFFFFFFFu);
  params.pivot[1] = 1.0f;  // the quad starts at P and runs along the axis
  // Ties the texture's repeats to the beam's proportions: length 200 and width 2 give 25. Width 0
  // is kept out of the division, and the finite check below catches a width so small that the
  // quotient overflows.
  const float repeat = width > 0.0f ? length / width * 0.25f : 0.0f;
  params.uv[0] = 0.75f;
  params.uv[2] = 1.0f;
  params.uv[3] = std::isfinite(repeat) ? repeat : 0.0f;
  a_primitive(duration, params, 5)
      .texture("beam_02")
      .stand_on(direction)
      .size_to(kBeamEase, width / 2.0f, length)
      .then([](CPrimitive& beam) {
        beam.uv_channel.set(TweenVec4Rate, EaseLinear);
        // Both ends of the v range scroll at the same rate, so the texture moves along the beam
        // without stretching.
        beam.uv_channel.a[1] = -5.0f;
        beam.uv_channel.a[3] = -5.0f;
      });
}

void CLaser::Emit(unsigned tick, double step) {
  using namespace laser_local;
  const double start = elapsed - step;
  // For a duration of 2 s the pulses stop at 1.8 s, just as kBeamEase begins to thin the beam.
  // With a duration of 0 nothing is emitted.
  const double last = kPulsesUntil * duration;
  // A step that jumps past the last pulse time emits none of its later ticks.
  if (!(start < last) || start + kPulseInterval * tick > last) return;
  const float w = 0.8f * width;
  a_primitive(0.3, ItemParams(position, 0.0f, 0.0f, 0x78000000u | kPulseColour), 5)
      .texture("circle_02")
      .stand_on(direction)
      .size_to(EaseRoot4, 1.1f * w)
      .envelope(0.0f, 0.7f);
  CEffectModel* band = SpawnCrownBand(position, D3DXVECTOR3(0.7f * w, 4.0f * w, 0.7f * w), D3DXVECTOR3(w, 0.0f, w),
                                      0x64000000u | kPulseColour, 5, 0.3, EaseSquare);
  // The band may be null; otherwise it takes the beam's direction as its axis, so that it lines up
  // with the beam.
  if (band) {
    band->axis[0] = direction.x;
    band->axis[1] = direction.y;
    band->axis[2] = direction.z;
    band->align_to_axis = 1;
  }
}

}  // namespace efEffect

void SpawnLaser(const D3DXVECTOR3& p, float r, float heading) {
  using namespace laser_local;
  for (const char* sound : {"ef925b", "ef077c", "ef048", "ef082", "ef810"}) PlaySoundEffect(sound, 100, 0);
  // Shares kLifetime with the beam, so the ball and the laser are given the same 2 s; its size is
  // three times the beam's width.
  SpawnShineBall(p, kPulseColour, 3.0f * r, 0xC83232u, kLifetime, 0.0);
  new (std::nothrow) efEffect::CLaser(p, r, kLifetime, heading, kLength);
}
