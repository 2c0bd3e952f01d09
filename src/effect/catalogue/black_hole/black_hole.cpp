/*
 * Plays five sounds and creates an effect whose invisible timing rests on a bounds quad that
 * swells over the lifetime. Each update advances the effect's clock, makes the lightning ball and
 * rings once when the clock reaches the milestone, then advances the quad and returns its result.
 * Both clock and quad take the same masked step, so they stay together.
 */
#include "effect/catalogue/black_hole/black_hole.h"

#include <new>

#include "effect/base/shared_values.h"
#include "effect/factory/effect_request.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/billboard.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace black_hole_local {

// A ring at p swelling from nothing to `size` over the lifetime, fading in
// and out, drawn over everything.
void SwellingRing(const char* texture, int32_t pass, const D3DXVECTOR3& p, uint32_t colour, float size,
                  double lifetime) {
  a_billboard(lifetime, ItemParams(p, 0.0f, 0.0f, colour), pass)
      .texture(texture)
      .size_to(EaseRoot16, size)
      .envelope(0.0f, 0.8f)
      .depth(false);
}

}  // namespace black_hole_local

CBlackHole::CBlackHole(const D3DXVECTOR3& p, double start_time, float s, double life)
    : CBoundsQuadHolder(5, start_time), lifetime(life), position(p), size(s) {
  Register(kRegisterFreeSlot);
  const float at[3] = {p.x, p.y, p.z};
  // The quad starts at size 0 and both axes then ease to the full size. If none was made, Update
  // returns false at once.
  bounds_quad.reset(MakeBoundsQuad(lifetime, at, 0.0f));
  if (bounds_quad) {
    bounds_quad->size_channel.set(TweenVec2, EaseRoot16);
    bounds_quad->size_channel.a[0] = size;
    bounds_quad->size_channel.a[1] = size;
  }
}

bool CBlackHole::Update(double dt) {
  if (!bounds_quad) return false;
  // With no mask bit in common with CurrentTimeMask the step is 0, so the clock and quad both hold
  // still.
  const double step = (time_mask & CurrentTimeMask) != 0 ? dt : 0.0;
  clock_.advance(elapsed, step);
  if (!rings_made_ && clock_.reaches(kRingsAt)) {
    rings_made_ = true;
    MakeRings();
  }
  return bounds_quad.advance(step);
}

void CBlackHole::MakeRings() {
  // For a size of 30 the ball gets 33 and 2, and the glow ring below swells to 42.
  new (std::nothrow) CThunderBall(position, 1, lifetime, 1.1f * size, size / 15.0f);
  black_hole_local::SwellingRing("circle_19", 5, position, 0xB4643296u, 1.4f * size, lifetime);
  for (int i = 0; i < 2; ++i)
    black_hole_local::SwellingRing("circle_02", 6, position, 0xFFFFFFFFu, size, lifetime);
}

}  // namespace efEffect

efEffect::CBlackHole* SpawnBlackHole(const EffectRequest& request) {
  // The sounds are started before the allocation, so they are requested even when null is
  // returned.
  for (const char* name : {"ef146b", "ef153", "ef931", "ef940", "ef077b"}) PlaySoundEffect(name, 100, 0.0);
  const D3DXVECTOR3 at(request.position[0], request.position[1], request.position[2]);
  return new (std::nothrow)
      efEffect::CBlackHole(at, request.start_time, request.size, request.parameter2.real());
}
