/*
 * Runs a combo as one emitter that draws nothing itself: its constructor puts down the opening
 * flash, and each update turns the ticks that have passed into streaks, rings and circles. The
 * ring count decides the life of the effect, while the circles stop earlier on their own count and
 * the streaks go on until the end. The items live on their own once spawned, so the last ones fade
 * after the emitter has gone. Rings and circles share one band helper, which differs only in its
 * shape row, its two scales and its colour.
 */
#include "effect/catalogue/combo/combo.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/base/shared_values.h"
#include "effect/catalogue/heal/heal.h"
#include "effect/factory/effect_request.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace {

// The two bands of a combo: the crown of a ring tick, which widens upward
// and collapses onto the ground, and the flat ring of a circle tick, which
// spreads out. Both are "effect09" rings whose top row is transparent and
// whose bottom row carries the colour; they turn by π/20 while they fade.
struct combo_band_t {
  uint32_t segments;
  float top_radius;
  float bottom_radius;
  float alpha_scale;  // of the colour's alpha
  float u_repeat;     // texture repeats around
};

// The crown's top row is half as wide again as its bottom, which makes it flare; the flat ring has
// twice the segments because it is spread much wider.
constexpr combo_band_t kCrown{12, 1.5f, 1.0f, 0.8f, 3.0f};
constexpr combo_band_t kFlatRing{24, 1.3f, 1.0f, 0.625f, 4.0f};

// Draws: the start angle.
void spawn_band(const combo_band_t& band, const D3DXVECTOR3& at, const D3DXVECTOR3& from,
                const D3DXVECTOR3& to, uint32_t colour, int32_t pass) {
  const MeshRecipe recipe{MeshKind::ring,
                          band.segments,
                          1,
                          band.top_radius,
                          band.bottom_radius,
                          "effect09",
                          pass,
                          EaseLinear,
                          0,
                          1,
                          0,
                          nullptr,
                          0};
  const float psi = draw::kTwoPi * draw::R();
  // Rounds to the nearest whole alpha. A ring colour with alpha 0x64 (100) gives 100 × 0.8 = 80 in
  // the crown, a streak colour with 0x78 (120) gives 75 in the flat ring. Both scales are below 1,
  // so the result stays within a byte.
  const auto alpha =
      static_cast<uint32_t>(std::floor(band.alpha_scale * static_cast<float>(colour >> 24) + 0.5f));
  const uint32_t bottom = WithAlpha(colour, alpha);
  const EffectModelParams params{{at.x, at.y, at.z},
                                 {from.x, from.y, from.z},
                                 psi,
                                 WithAlpha(colour, 0),
                                 bottom,
                                 {0.0f, 0.0f, band.u_repeat, 1.0f}};
  SpawnMeshEffect(recipe, params, efEffect::CCombo::kUnit,
                  GrowTurnFade(to, psi + draw::kTwoPi / 40.0f, EaseSquare));
}

// Maps r from 0…1 to an alpha of 153…255, for example 0.5 to 204. The clamp keeps the value within
// a byte before it is packed into the colour.
uint32_t streak_alpha(float r) {
  const float a = std::floor(255.0f * (0.6f + 0.4f * r) + 0.5f);
  return static_cast<uint32_t>(std::clamp(a, 0.0f, 255.0f));
}

}  // namespace

namespace efEffect {

CCombo::CCombo(float s, const D3DXVECTOR3& p, uint32_t c1, uint32_t c2, bool sound, int32_t pass)
    : CEffect(16),
      centre(p.x, p.y + 0.3f, p.z),
      size(s),
      ring_colour(c1),
      streak_colour(c2),
      item_pass(pass) {
  Register(kRegisterFreeSlot);
  // The flash takes the ring's RGB but full alpha, and at 0.7 s it outlasts the emitter, which
  // normally stops at about 0.4 s.
  a_primitive(2.0 * kUnit, ItemParams(centre, 2.0f * s, 2.0f * s, WithAlpha(c1, 0xFF)), pass)
      .texture("circle_02")
      .envelope(0.1f, 0.7f);
  if (sound) PlaySoundEffect("ef802", 100, 0);
}

bool CCombo::Update(double step) {
  // Streaks have no count of their own; about twenty appear before the fourth ring ends the
  // effect.
  ForEachTick(0.02, elapsed, step, [&](unsigned) {
    EmitStreak();
    return true;
  });
  if (rings_done < kRingTicks)
    ForEachTick(0.1, elapsed, step, [&](unsigned) {
      EmitRing();
      return ++rings_done < kRingTicks;
    });
  // The circles are complete at 0.21 s while the effect runs on to 0.4 s. Without this guard the
  // next tick would make a fourth circle, since the count is only tested after one has been made.
  if (circles_done < kCircleTicks)
    ForEachTick(0.07, elapsed, step, [&](unsigned) {
      EmitCircle();
      return ++circles_done < kCircleTicks;
    });
  // Tested after the circles, so a long step that completes the rings still gets its circles.
  return rings_done < kRingTicks;
}

void CCombo::EmitStreak() {
  // The life is 0.35 × (0.4…0.6), so 0.14 to 0.21 s. Each draw has its own statement, which fixes
  // their order.
  const double lifetime = kUnit * (0.4 + 0.2 * draw::T());
  const float w = size * (0.02f + 0.04f * draw::R());
  const float h = size * (0.8f + 0.8f * draw::R());
  const float k = 0.7f + 0.2f * draw::R();
  const float phi = draw::kTwoPi * draw::R();
  const uint32_t colour = WithAlpha(streak_colour, streak_alpha(draw::R()));
  const float c = std::cos(phi), s = std::sin(phi);
  const D3DXVECTOR3 start(centre.x + k * size * c, centre.y, centre.z + k * size * s);
  D3DXVECTOR3 target;
  a_primitive(lifetime, ItemParams(start, w, h, colour), item_pass)
      .texture("effect06")
      .move_to(EaseLinear,
               [&] {
                 // The streak moves outward by a quarter of its radius while it climbs 2 to 3
                 // sizes. With size 2 and k = 0.8 it starts 1.6 from the axis and ends 2.0 from
                 // it, 4 to 6 higher. The point is kept in target because stand_along needs it to
                 // tilt the streak along its path, so move_to has to come first.
                 target = D3DXVECTOR3(centre.x + 1.25f * k * size * c, centre.y + (2.0f + draw::R()) * size,
                                      centre.z + 1.25f * k * size * s);
                 return target;
               })
      .envelope(0.2f, 0.8f)
      .stand_along(start, target);
}

void CCombo::EmitRing() {
  const float at[3] = {centre.x, centre.y, centre.z};
  SpawnPrimitiveRoot4("circle_18", at, 1.6f * size, ring_colour, item_pass, kUnit);
  // The crown's foot widens from 0.7 to 1 size and its top edge from 1.05 to 1.5, while the height
  // falls from 4 sizes to nothing.
  spawn_band(kCrown, centre, D3DXVECTOR3(0.7f * size, 4.0f * size, 0.7f * size),
             D3DXVECTOR3(size, 0.0f, size), ring_colour, item_pass);
}

void CCombo::EmitCircle() {
  // h is the final radius of the flat ring's inner edge and z its starting radius: for size 1 it
  // spreads from 0.78 to 2.6. The disc gets the same pair times 1.6.
  const float h = 2.6f * size, z = 0.3f * h;
  SpawnCircle18Primitive(centre, streak_colour, item_pass, kUnit, 1.6f * z, 1.6f * h);
  spawn_band(kFlatRing, centre, D3DXVECTOR3(z, 2.0f * size, z), D3DXVECTOR3(h, 0.5f * size, h), streak_colour,
             item_pass);
}

}  // namespace efEffect

// Ring colours have alpha 0x64 and streak colours 0x78. The streaks replace theirs with a drawn
// alpha, so 0x78 shows only in the circles.
const kind_table_t<combo_colours_t, 6> kComboKinds{{{
                                                       {0x64C86432u, 0x78C83232u},
                                                       {0x646464C8u, 0x783232C8u},
                                                       {0x6464FA14u, 0x78145014u},
                                                       {0x64969632u, 0x78502814u},
                                                       {0x64643296u, 0x7828143Cu},
                                                       {0x64C86432u, 0x78502814u},
                                                   }},
                                                   {0x646464C8u, 0x786464C8u}};

namespace {

// The factory's combos run in time group 2: the flag is set while the
// effect is made, and its updates set it again for what it spawns.
void spawn_combo(const D3DXVECTOR3& p, float s, const combo_colours_t& colours) {
  SpawnGroupFlag = true;
  new (std::nothrow) efEffect::CCombo(s, p, colours.ring, colours.streak, true, 5);
  SpawnGroupFlag = false;
  PlaySoundEffect("ef109", 100, 0);
}

}  // namespace

void SpawnCombo1(const D3DXVECTOR3& p, float s) { spawn_combo(p, s, kComboKinds[1]); }
void SpawnCombo2(const D3DXVECTOR3& p, float s) { spawn_combo(p, s, kComboKinds[2]); }

void SpawnComboByKind(const EffectRequest& r) {
  spawn_combo(D3DXVECTOR3(r.position[0], r.position[1], r.position[2]), r.size,
              kComboKinds[r.parameter2.truncated()]);
}
