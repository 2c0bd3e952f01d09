/*
 * Makes one streak of light per tick as a billboard with a random angle. Emit first draws the
 * values both kinds share, then the gather flag picks a streak whose length shrinks to nothing or
 * one that grows from nothing. The order of the draws decides which random value each property
 * gets, so moving one changes the look of the rest.
 */
#include "effect/smoke/concentrate.h"

#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace {

// "ball_03" or "ball_05" by the low bit of a fresh word.
void BindStreakTexture(CBillboard& item) {
  LoadEffectTexture(&item.texture, (draw::W() & 1u) == 0 ? "ball_03" : "ball_05");
}

}  // namespace

CConcentrate::CConcentrate(const D3DXVECTOR3& at, uint32_t argb, int32_t pass, double duration,
                           double emit_interval, float reach, float width)
    : CPreloadEmitter(emit_interval, duration, {"ball_03", "ball_05"}),
      position(at),
      colour(argb),
      streak_pass(pass),
      radius(reach),
      size(width) {}

void CConcentrate::Emit(unsigned, double) {
  const double lifetime = 0.5 + 0.4 * draw::R();
  const float theta = draw::kTwoPi * draw::R();
  const uint32_t argb = draw::ScaledAlpha(colour, 200, 55);
  const float pivot_y = 1.1f + 0.7f * draw::R();
  const float s = (0.5f + 0.5f * draw::R()) * size;
  const auto streak = [&](float width, float height) {
    BillboardParams params = ItemParams(position, width, height, argb);
    params.pivot[1] = pivot_y;
    params.rotation = theta;
    return a_billboard(lifetime, params, streak_pass);
  };
  // Read at each emission, so a creator that sets it after construction is in time for the first
  // streak.
  if (gather) {
    // With a radius of 10 and a draw of 0.5 the streak starts 7.5 long.
    const float h = (0.5f + 0.5f * draw::R()) * radius;
    streak(s, h)
        .then(BindStreakTexture)
        .size_to(
            EaseCube, [&] { return draw::R() * s; }, 0.0f)
        .envelope(0.4f, 1.0f)
        .depth(false);
  } else {
    // Starts with no length and a random share of the width s, then opens to the full s while it
    // lengthens.
    streak(draw::R() * s, 0.0f)
        .then(BindStreakTexture)
        .size_to(EaseSqrt, s, [&] { return (0.5f + 0.5f * draw::R()) * radius; })
        .envelope(0.0f, 0.6f)
        .depth(false);
  }
}

}  // namespace efEffect
