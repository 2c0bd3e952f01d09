/*
 * Builds an explosion in two phases. The constructor only stores the settings and registers the
 * effect; the first update goes through Prepare into Build, which spawns the parts that appear
 * once, and each tick then reaches Emit for a pair of wind puffs. Both phases look up their
 * colours by the stored type, so the whole explosion shares one set. The parts run on lifetimes of
 * their own and do not depend on the emitter staying alive.
 */
#include "effect/catalogue/explosion/explosion.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effect/catalogue/particles/particles.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/kind_table.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace explosion_local {

namespace draw = efEffect::smoke_random;

constexpr explosion_colours_t kOtherColours{0xC864FA14u, 0xFA32C832u, 0x6464F064u, 0x7D3C3C14u, 0x64145014u};
const kind_table_t<explosion_colours_t, 7> kColours(
    std::array<explosion_colours_t, 7>{{
        {0xC8C86432u, 0xFAC85032u, 0x64643296u, 0x7DC83232u, 0x64C89664u},
        kOtherColours,
        kOtherColours,
        {0xC8FFD700u, 0xFAC86432u, 0x64969632u, 0x7D3C3C14u, 0x64502814u},
        {0xC8C86496u, 0xFAFFE6B4u, 0x64643296u, 0x7D28143Cu, 0x64502814u},
        kOtherColours,
        {0xC887CDEBu, 0xFA5FBEFFu, 0x646464C8u, 0x7D3232C8u, 0x6428143Cu},
    }},
    kOtherColours);

// Shared by the domes, the shock ring and the band rings, and twice the emitter's 0.75 s life; the
// flash has shorter times of its own.
constexpr double kPartLifetime = 1.5;

// The six domes: dark ones in pass 2 scrolling down, then the coloured ones
// in pass 5 scrolling up, each painted in a colour of the set (or, without
// one, its own dark colour).
struct dome_t {
  // A pointer to a member, so one table serves all colour sets. When it is null, dark is used
  // instead.
  uint32_t explosion_colours_t::*paint;
  uint32_t dark;
  int32_t pass;
  float rate;
};
// The table order is the spawn order. The dark entries have negative rates and the painted ones
// positive, which gives the two groups their opposite scrolling.
constexpr dome_t kDomes[] = {
    {nullptr, 0x7D000000u, 2, -0.4f},
    {nullptr, 0x64000000u, 2, -0.8f},
    {&explosion_colours_t::inner, 0, 5, 1.0f},
    {&explosion_colours_t::shock, 0, 5, 1.2f},
    {&explosion_colours_t::band, 0, 5, 1.4f},
    {&explosion_colours_t::outer, 0, 5, 1.6f},
};

// Ring i of three: a 12-segment "effect09" band, clear at its top, turned
// at random and then by (i − 1) π/10.
void band_ring(const D3DXVECTOR3& p, float size, uint32_t band, int i) {
  const float fi = static_cast<float>(i);
  // The radii step down from size through 0.8 to 0.6 times size for i = 0, 1 and 2.
  const float r = (5.0f - fi) / 5.0f * size;
  const float theta = draw::kTwoPi * draw::R();
  const MeshRecipe recipe{MeshKind::ring, 12, 1,       1.3f + fi / 15.0f, 1.0f, "effect09", 5,
                          EaseLinear,     0,  1,       0,                 nullptr, 0};
  const uint32_t colour = WithAlpha(band, 0x78);
  // Both ends use the same RGB, so the ring fades in alpha alone, from 0 to 0x78, without shifting
  // in hue.
  const EffectModelParams params{
      {p.x, p.y, p.z}, {0.0f, r, 0.0f}, theta, WithAlpha(colour, 0), colour, {0.0f, 0.0f, 4.0f, 1.0f}};
  // The end angle is relative to the random start: ring 0 turns back by 18 degrees, ring 1 stays
  // still and ring 2 turns forward by 18 degrees.
  MeshChannels channels =
      GrowTurnFade(D3DXVECTOR3(size, 0.5f * r, size), theta + (fi - 1.0f) * 0.31415927f, EaseLinear);
  // Set after GrowTurnFade so that it replaces the linear ease for the growth only; turn and fade
  // keep theirs.
  channels.scale.ease = EaseSqrt;
  SpawnMeshEffect(recipe, params, kPartLifetime, channels);
}

// The flash of strength f in (0, 1]: a glow and a facing ring.
void flash(const D3DXVECTOR3& p, float size, float f, uint32_t shock) {
  // Needs f within (0, 1]: a strength of 0.5 gives alphas 127 and 30, while a larger f would
  // overflow the alpha byte and a negative one has no defined conversion to unsigned.
  const auto glow = static_cast<uint32_t>(f * 255.0f);
  const auto rim = static_cast<uint32_t>(f * 60.0f);
  SpawnBillboard("circle_11", &p.x, 1.65f * size, WithAlpha(shock, glow), 5, 1.05);
  SpawnRingModelEx(&p.x, WithAlpha(shock, glow), 3.3f * size, WithAlpha(0x6464C8u, rim), 1.0f, 0.9);
}

}  // namespace explosion_local

const explosion_colours_t& ExplosionColours(uint32_t colour_type) { return explosion_local::kColours[colour_type]; }

namespace efEffect {

// std::min returns its first argument when the comparison fails, so a NaN strength is stored as
// NaN and is only stopped by the test in Build.
CExplosion::CExplosion(const float at[3], float s, uint8_t sound_flag, float flash_strength, uint32_t type)
    : CTickEmitter(16, kWindInterval, kLife),
      position(at[0], at[1], at[2]),
      size(s),
      sound(sound_flag),
      // Callers pass 0 to 1; anything stronger is the full flash.
      flash(std::min(flash_strength, 1.0f)),
      colour_type(type) {
  Register(kRegisterFreeSlot);
}

// The flag keeps Build to one run, while the true result lets the ticks go on. Because building
// waits for the first update, changes made to the public fields before then still count.
bool CExplosion::Prepare(double) {
  if (!built) {
    built = 1;
    Build();
  }
  return true;
}

void CExplosion::Build() {
  using namespace explosion_local;
  const explosion_colours_t& c = ExplosionColours(colour_type);
  for (const dome_t& dome : kDomes)
    SpawnExplosionDomeScrolling(position, dome.paint ? c.*dome.paint : dome.dark, size, dome.pass, kPartLifetime, dome.rate);

  a_primitive(kPartLifetime, ItemParams(position, 0.0f, 0.0f, c.shock), 5)
      .texture("circle_18")
      .size_to(EaseSqrt, 1.6f * size)
      .envelope(0.0f, 0.7f);

  for (int i = 0; i < 3; ++i) band_ring(position, size, c.band, i);

  // NaN fails the test too: no flash.
  if (flash > 0.0f) explosion_local::flash(position, size, flash, c.shock);

  if (sound)
    for (const char* name : {"ef929b", "ef078b", "ef079"}) PlaySoundEffect(name, 100, 0.0);
}

void CExplosion::Emit(unsigned, double) {
  namespace draw = efEffect::smoke_random;
  const explosion_colours_t& c = ExplosionColours(colour_type);
  // Lifetime and size are drawn in separate statements, which fixes their order; as arguments of
  // one call their order would be unspecified. Both puffs share the two values, so they match in
  // time, and the second only reaches 1.2 times as far.
  const double lifetime = 1.4 + 0.4 * draw::T();
  const float s = (0.9f + 0.3f * draw::R()) * 1.5f * size;
  SpawnWindPrimitive(position, WithAlpha(c.band, 0x64), 0.2f * s, s, 5, lifetime);
  SpawnWindPrimitive(position, c.puff, 0.2f * s, 1.2f * s, 2, lifetime);
}

}  // namespace efEffect
