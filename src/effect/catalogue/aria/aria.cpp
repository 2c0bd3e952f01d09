/*
 * Emits short-lived rays and pulses around a point until a set duration has passed. The object
 * draws nothing itself: Update turns elapsed time into ticks, and EmitRays and EmitPulse spawn
 * separate items from the position, scale and visibility held at that moment. Moving, scaling or
 * fading the aria therefore shapes what comes next, not what was already emitted. The spawners at
 * the end choose a colour set and allocate the effect.
 */
#include "effect/catalogue/aria/aria.h"

#include <algorithm>
#include <new>

#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

const kind_table_t<aria_colours_t, 7> kAriaColours{{{
                                                       {0xFF6446u, 0xC83232u, 0xC86432u},
                                                       {0x6464C8u, 0x3232C8u, 0x643296u},
                                                       {0x64F064u, 0x64F064u, 0x32C832u},
                                                       {0x969632u, 0xC89664u, 0x3C3C14u},
                                                       {0xC86496u, 0x643296u, 0x28143Cu},
                                                       {0xC86432u, 0x502814u, 0x502814u},
                                                       {0x5FBEFFu, 0x6464C8u, 0x3232C8u},
                                                   }},
                                                   {0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu}};

namespace {

// One converging ray: a "spark_ball" whose pivot slides inward.
struct aria_ray_t {
  float rotation;
  float pivot;
  double lifetime;
  uint32_t colour;
  float height;
  float width;

  void spawn(const D3DXVECTOR3& at) const {
    SpawnSparkBallInward(at, colour, height, width, rotation, pivot, lifetime);
  }
};

}  // namespace

namespace efEffect {

CAria::CAria(const D3DXVECTOR3& p, const aria_colours_t& c, double time, float s)
    : CResident<CEffect>(16), duration(time), base_size(0.75f * s), colours(c) {
  position = D3DXVECTOR3(p.x, p.y, p.z - 1.0f);
  visible = 0xFF;
  Register(kRegisterFreeSlot);
  PlaySoundEffect("ef805", 100, 0);
}

// The clamp comes before the cast, as a negative level would turn into a huge unsigned one; it
// also keeps the products in EmitRays within a byte after the division.
uint32_t CAria::alpha_level() const { return static_cast<uint32_t>(std::clamp(visible, 0, 0xFF)); }

// Rays are emitted before the duration is tested, so the update that ends the aria can still add
// some. With a duration of 1.2 s and small steps, pulses come at 0.4, 0.6, 0.8 and 1.0 s; a
// duration of 0.4 s or less leaves no room for one.
bool CAria::Update(double step) {
  const double t = elapsed;
  // One pulse however many multiples of 0.2 s the step passed.
  if (pulse_on && t > 0.3 && t < duration - 0.1 && CountTicks(kPulseInterval, t, step) > 0) EmitPulse();
  ForEachTick(kRayInterval, t, step, [&](unsigned) {
    EmitRays();
    return true;
  });
  return t < duration;
}

// The disc starts at size zero and grows to 2.4 × 0.75 = 1.8 times the size given to the
// constructor, at scale 1.
void CAria::EmitPulse() {
  a_billboard(0.6, ItemParams(position, 0.0f, 0.0f, WithAlpha(colours.main, alpha_level())), 5)
      .texture("circle_17")
      .size_to(EaseSquare, 2.4f * scale * base_size)
      .envelope(0.0f, 0.7f)
      .depth(false);
}

void CAria::EmitRays() {
  const uint32_t level = alpha_level();
  // The word gives 160 to 254, which is then scaled by the holder's level: at level 128 the alpha
  // runs from 80 to 127. Multiplying before dividing keeps the integer result from collapsing to
  // zero.
  const auto alpha = [level] { return (draw::W() % 95u + 160u) * level / 255u; };
  const float kb = scale * base_size;
  aria_ray_t main;
  main.rotation = draw::kTwoPi * draw::R();
  main.pivot = 1.8f + 0.6f * draw::R();
  main.lifetime = 0.5 + 0.1 * draw::T();
  main.colour = WithAlpha(colours.main, alpha());
  main.height = (3.0f + draw::R()) * kb;
  // The width is a share of the length just drawn, so the length has to be set first. The main ray
  // is 0.5 to 1 percent as wide as it is long; the two extra rays are shorter and ten times as
  // thick in proportion.
  main.width = (0.005f + 0.005f * draw::R()) * main.height;
  main.spawn(position);
  for (const uint32_t colour : {colours.second, colours.third}) {
    // The extra rays draw their values in another order than the main ray; reordering these lines
    // would change which random number feeds which value.
    aria_ray_t extra;
    extra.height = (1.6f + draw::R()) * kb;
    extra.width = (0.05f + 0.05f * draw::R()) * extra.height;
    extra.colour = WithAlpha(colour, alpha());
    extra.rotation = draw::kTwoPi * draw::R();
    extra.pivot = 1.8f + 0.6f * draw::R();
    extra.lifetime = 0.5 + 0.1 * draw::T();
    extra.spawn(position);
  }
}

}  // namespace efEffect

efEffect::CAria* SpawnAria(const D3DXVECTOR3& p, int32_t set, float size, double duration) {
  return new (std::nothrow) efEffect::CAria(p, kAriaColours[set], duration, size);
}

efEffect::CAria* SpawnAriaFromRequest(const EffectRequest& r) {
  // Only an exact 0 selects the default. A negative time is passed on, and such an aria ends in
  // its first update because its clock is already past the duration.
  const float time = r.parameter3.real();
  return SpawnAria(D3DXVECTOR3(r.position[0], r.position[1], r.position[2]), r.parameter2.truncated(), r.size,
                   time == 0.0f ? 1.2 : static_cast<double>(time));
}
