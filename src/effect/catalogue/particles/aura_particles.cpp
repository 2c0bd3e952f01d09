/*
 * Scatters short-lived glows around a circle, with their look taken from constant tables. The
 * public spawners pick a table row by ring variant, index or kind and pass its glows to
 * aura_points, which draws the places and calls SpawnAuraParticle for each glow. That function
 * draws size, rotation and motion and builds the billboard. No state is kept between calls apart
 * from the random engine, so the order of the draws decides what a given sequence produces.
 */
#include <cmath>
#include <span>

#include "effect/catalogue/particles/particle_rise.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/kind_table.h"
#include "effect/recipes/variant_table.h"
#include "effect/tween/random_points.h"

namespace particles {

namespace {
constexpr double kAuraLife = 1.0;
constexpr int kAuraPoints = 10;

// One particle a ring point gives.
struct aura_glow_t {
  uint32_t start, end;
  int32_t pass;
};

// Only the first `count` glows are meant to be spawned; in a one-glow row the second is
// zero-filled.
struct aura_ring_row_t {
  float h;  // the points' height over the centre
  int count;
  aura_glow_t glows[2];
};

// The rows are looked up by aura_ring_t, so they must stay in the order of its values: red,
// particles, blue, particles_blue.
constexpr variant_table_t<aura_ring_row_t, 4> kRings{{{
    {0.0f, 1, {{0x3CC85032u, 0u, 5}}},                                 // red
    {0.6f, 2, {{0x646464C8u, 0x32000000u, 2}, {0x1E6464C8u, 0u, 5}}},  // particles
    {0.0f, 1, {{0x506464C8u, 0u, 5}}},                                 // blue
    {0.6f, 2, {{0x643232C8u, 0x32000000u, 2}, {0x1E3232C8u, 0u, 5}}},  // particles, blue
}}};

constexpr variant_table_t<uint32_t, 8> kIndexColours{{
    0x00000000u,
    0xB43232C8u,
    0x64C86432u,
    0x78643296u,
    0x6432C832u,
    0x64000000u,
    0x64969632u,
    0x78C85032u,
}};

constexpr aura_glow_t kWhiteGlow{0x32FFFFFFu, 0u, 5};
constexpr aura_glow_t kBlueGlow{0x503232C8u, 0u, 5};
// Kinds count from 1: the dark glow in pass 2 is the twelfth row and belongs to kind 12. The value
// after the rows is the fallback for a kind outside them.
constexpr kind_table_t<aura_glow_t, 12> kKindGlows{{{
                                                       {0x3CC85032u, 0u, 5},
                                                       kBlueGlow,
                                                       {0x3232C832u, 0u, 5},
                                                       {0x32969632u, 0u, 5},
                                                       {0x46643296u, 0u, 5},
                                                       {0x3CC86432u, 0u, 5},
                                                       kBlueGlow,
                                                       kWhiteGlow,
                                                       kWhiteGlow,
                                                       kWhiteGlow,
                                                       kWhiteGlow,
                                                       {0x3C000000u, 0u, 2},
                                                   }},
                                                   kWhiteGlow};

// Ten points at random angles on the circle of `radius` around p raised by
// h, each giving the glows in order.
void aura_points(const D3DXVECTOR3& p, float radius, float h, float s, std::span<const aura_glow_t> glows) {
  // The angle is drawn once per point, before its glows, so both glows of a two-glow row share a
  // place but draw their own size, rotation and drift. Such a row makes 20 particles, a one-glow
  // row 10.
  for (int i = 0; i < kAuraPoints; ++i) {
    const float a = kTurn * RandomFraction();
    const D3DXVECTOR3 at(p.x + radius * std::cos(a), p.y + h, p.z + radius * std::sin(a));
    for (const aura_glow_t& g : glows) SpawnAuraParticle(at, s, g.start, g.end, g.pass, kAuraLife);
  }
}

}  // namespace

}  // namespace particles

CBillboard* SpawnAuraParticle(const D3DXVECTOR3& p, float s, uint32_t c0, uint32_t c1, int32_t pass,
                              double lifetime) {
  const float z = particles::ParticleSize(0.8f, s);
  BillboardParams params = ItemParams(p, z, z, c0);
  params.rotation = particles::kTurn * RandomFraction();
  const float life = static_cast<float>(lifetime);
  // The first lambda of fly fills this and the second reads it, so the velocity has to be worked
  // out before the acceleration; otherwise the acceleration would come from a zero rise. Both
  // lambdas capture locals by reference and must not be kept beyond this call.
  particles::particle_rise_t rise;
  return a_billboard(lifetime, params, pass)
      .texture("ball_02")
      .fly(
          EaseLinear,
          [&] {
            rise = particles::particle_rise_t::Draw(s, 7.5f, 4.5f);
            // Velocity is divided by the life and acceleration by its square, so the distance
            // covered does not depend on the lifetime, which must not be zero. For s = 1 and a
            // life of 2 s the upward speed starts at 0.5.
            return D3DXVECTOR3(rise.q.x / life, s / life, rise.q.z / life);
          },
          [&] { return rise.acceleration(life); })
      .size_to(EaseLinear, 1.6f * z)
      .colour_to(EaseLinear, c1)
      .envelope(0.2f, 0.6f)
      .item();
}

void SpawnAuraRing(aura_ring_t ring, const D3DXVECTOR3& p, float radius, float s) {
  const particles::aura_ring_row_t& row = particles::kRings[ring];
  particles::aura_points(p, radius, row.h, s, std::span(row.glows, static_cast<size_t>(row.count)));
}

void SpawnAuraRingRed(const D3DXVECTOR3& p, float radius, float s) {
  SpawnAuraRing(aura_ring_t::red, p, radius, s);
}
void SpawnAuraParticles(const D3DXVECTOR3& p, float radius, float s) {
  SpawnAuraRing(aura_ring_t::particles, p, radius, s);
}
void SpawnAuraRingBlue(const D3DXVECTOR3& p, float radius, float s) {
  SpawnAuraRing(aura_ring_t::blue, p, radius, s);
}
void SpawnAuraParticlesBlue(const D3DXVECTOR3& p, float radius, float s) {
  SpawnAuraRing(aura_ring_t::particles_blue, p, radius, s);
}

void SpawnAuraParticlesByIndex(const D3DXVECTOR3& p, int index, float radius, float s) {
  // Battle data may hand any index: one outside the table takes index 0's.
  const uint32_t* found = particles::kIndexColours.find(index);
  const uint32_t colour = found ? *found : particles::kIndexColours.rows[0];
  // The pass is chosen by the colour's value, not by the index: only 0x64000000, at index 5, goes
  // to pass 2. Changing that table entry means changing this comparison too.
  const particles::aura_glow_t glow{colour, 0u, colour == 0x64000000u ? 2 : 5};
  particles::aura_points(p, radius, 0.0f, s, std::span(&glow, 1));
}

void SpawnAuraParticlesByKind(const D3DXVECTOR3& p, int kind, float radius, float s) {
  particles::aura_points(p, radius, 0.0f, s, std::span(&particles::kKindGlows[kind], 1));
}
