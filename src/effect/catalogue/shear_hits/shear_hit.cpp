/*
 * Spawns the shear impacts: a burst, a heavier impact and an explosion, built from shared helpers
 * for puffs and marching sprites. The bursts pick their colours from a table by kind and end by
 * creating a CShearHit, which brings the burst's five sounds with it. The impact and the explosion
 * make no CShearHit and play their own sound lists instead. Sizes are mostly multiples of s, with
 * an extra factor k for the big impact.
 */
#include <array>
#include <cmath>
#include <new>
#include <span>

#include "effect/catalogue/critical_hit/critical_hit.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/shear_hits/shear_hits.h"
#include "effect/catalogue/spark_thrusts/spark_thrusts.h"
#include "effect/catalogue/special_fire/fire_impact.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "effect/smoke/concentrate.h"
#include "effect/smoke/explode.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace shear_hit_local {

namespace draw = efEffect::smoke_random;

// One "recite_0" quarter of the shear hit.
struct shear_flash_t {
  double lifetime;
  int32_t pass;
  uint32_t colour;
  // The texture rectangle, as two opposite corners. The first and third flashes share one quarter
  // and the second uses its neighbour.
  float uv[4];
  float end_size;  // × size
};

constexpr shear_flash_t kFlashes[] = {
    {0.4, 5, 0xA0C83232u, {0.5f, 0.5f, 1.0f, 1.0f}, 7.5f},
    {0.28, 5, 0xA0C83232u, {0.0f, 0.5f, 0.5f, 1.0f}, 12.0f},
    {0.4, 6, 0x3CFFFFFFu, {0.5f, 0.5f, 1.0f, 1.0f}, 12.0f},
};
constexpr uint32_t kSprayColour = 0xFFC83232u;

constexpr const char* kHitSounds[] = {"ef073", "ef060", "ef061", "ef704", "ef803"};
constexpr const char* kImpactSounds[] = {"ef073", "ef060", "ef061", "ef704", "ef803", "ef703", "ef078c"};
constexpr const char* kExplosionSounds[] = {"ef073", "ef060", "ef061"};

// The colours a burst differs in: its puffs and its shards.
struct shear_burst_row_t {
  uint32_t puffs;
  uint32_t shards;
};
// The rows stand in the order of the enumerators, red then green. A new kind needs a row here in
// the same place, as the table is sized by `count`.
constexpr variant_table_t<shear_burst_row_t, static_cast<size_t>(shear_burst_t::count)> kBursts{{{
    {0x8CC85032u, 0xC8C86432u},
    {0x8C32C832u, 0xC832C832u},
}}};

constexpr uint32_t kImpactPuffs = 0x8CC85032u;
constexpr int kSprites = 20;
constexpr double kSpriteInterval = 0.006;
constexpr float kBigScale = 1.2f;

// Taking a span lets the lists differ in length: three, five and seven names.
void PlayAll(std::span<const char* const> sounds) {
  for (const char* sound : sounds) PlaySoundEffect(sound, 100, 0.0);
}

// A ball of "explo_00" puffs of 0.3 × size between the two radii, over
// everything, for `duration`.
void SpawnPuffBall(const D3DXVECTOR3& p, float size, float from, float to, uint32_t colour, double duration) {
  // Mind the order of the radii: the outer one is the second argument and the inner one comes
  // last.
  new (std::nothrow) efEffect::CExplode(p, to, 1, colour, 1, 0, duration, 0.3f * size, from);
}

// Twenty explosion sprites marching out of p along random directions, one
// every 0.006 s, the i-th at i/20 of `reach`.
void SpawnSpriteMarch(const D3DXVECTOR3& p, float s, float k, float reach) {
  for (int i = 0; i < kSprites; ++i) {
    const float phi1 = draw::kTwoPi * draw::R();
    const float phi2 = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 d(std::cos(phi1) * std::cos(phi2), std::sin(phi1), std::cos(phi1) * std::sin(phi2));
    // Sprites have separate directions, so they scatter in a growing ball and not along a line.
    // With reach = 5, sprite 0 sits on p at once and sprite 19 is 4.75 away, held back 0.114 s.
    const D3DXVECTOR3 at = p + d * (static_cast<float>(i) * (reach / kSprites));
    // The size falls between 0.2 and 0.4 of s × k. It is drawn after the two angles, the order the
    // header gives for the draws.
    SpawnExplosionSprite(-kSpriteInterval * i, at, 0, (0.2f + 0.2f * draw::R()) * s * k, 0.7);
  }
}

// Three balls of puffs of 0.3 s k out to s k over 0.7 s.
void SpawnImpactPuffs(const D3DXVECTOR3& p, float s, float k) {
  for (int i = 0; i < 3; ++i) SpawnPuffBall(p, s * k, 0.0f, s * k, kImpactPuffs, 0.7);
}

}  // namespace shear_hit_local

namespace efEffect {

// The sounds belong to construction and not to Fire, so they are heard before the flashes appear.
CShearHit::CShearHit(const D3DXVECTOR3& at, const D3DXVECTOR3& way, float s)
    : COneShot(16), position(at), direction(way), size(s) {
  Register(kRegisterFreeSlot);
  shear_hit_local::PlayAll(shear_hit_local::kHitSounds);
}

void CShearHit::Fire(double) {
  using namespace shear_hit_local;
  // Flashes start at size 0 and grow to their end size. A burst of s = 10 passes size 2, which
  // gives ends of 15, 24 and 24 and a spray of 16.
  for (const shear_flash_t& flash : kFlashes) {
    BillboardParams params = ItemParams(position, 0.0f, 0.0f, flash.colour);
    // The quarter must be copied before the builder takes the parameters, or the flash would not
    // be limited to it.
    for (int i = 0; i < 4; ++i) params.uv[i] = flash.uv[i];
    a_billboard(flash.lifetime, params, flash.pass)
        .texture("recite_0")
        .size_to(EaseSqrt, flash.end_size * size)
        .envelope(0.0f, 0.7f)
        .depth(false);
  }
  SpawnBall03Spray(position, kSprayColour, 8.0f * size);
}

}  // namespace efEffect

void SpawnShearBurstOf(shear_burst_t kind, const D3DXVECTOR3& p, float s) {
  using namespace shear_hit_local;
  // `count` and out-of-range casts are turned away before they can index the table, and nothing is
  // spawned.
  if (static_cast<size_t>(kind) >= kBursts.rows.size()) return;
  const shear_burst_row_t& row = kBursts[kind];
  const float at[3] = {p.x, p.y, p.z};
  SpawnRingModelEx(at, 0xFFC86432u, 1.8f * s, 0x3C6464C8u, 1.0f, 0.5);
  // The two balls meet at 0.3 s: a filled core, then a shell from there out to 0.5 s.
  SpawnPuffBall(p, s, 0.0f, 0.3f * s, row.puffs, 0.4);
  SpawnPuffBall(p, s, 0.3f * s, 0.5f * s, row.puffs, 0.4);
  SpawnSparkStar(p, 0u, s);
  SpawnHit2Primitives2(p, row.shards, 0.3f, 1.2f * s, 1.0f, 0.0);
  new (std::nothrow) efEffect::CShearHit(p, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.2f * s);
}

void SpawnShearBurst(const D3DXVECTOR3& p, float s) { SpawnShearBurstOf(shear_burst_t::red, p, s); }

void SpawnShearBurstGreen(const D3DXVECTOR3& p, float s) { SpawnShearBurstOf(shear_burst_t::green, p, s); }

void SpawnShearImpact(const D3DXVECTOR3& p, uint8_t big, float s) {
  using namespace shear_hit_local;
  // k multiplies only some of the parts. The gathering lights, like the shards and circles, stay
  // tied to s alone.
  const float k = big ? kBigScale : 1.0f;
  SpawnHit2Primitives2(p, 0xC8C86432u, 0.1f, 1.2f * s, 1.0f, 0.0);
  SpawnShineBall(p, 0x00C86432u, 2.5f * s * k, 0x00C83232u, 0.2, 0.0);
  SpawnHit2Primitives3(16, 0.7f, 0.8f, 0.0, p, 0xF0C83232u, 1.5f * s * k);
  new (std::nothrow) efEffect::CConcentrate(p, 0x786464C8u, 5, 0.15, 0.005, 8.0f * s, 0.2f);
  if (big) new (std::nothrow) efEffect::CConcentrate(p, 0x78C86432u, 5, 0.15, 0.005, 8.0f * s, 0.2f);
  // k enlarges the sprites but not their march. With s = 10 the last one is 4.75 from p, big or
  // not, while sizes go from 2 to 4 up to 2.4 to 4.8.
  SpawnSpriteMarch(p, s, k, 0.5f * s);
  SpawnImpactPuffs(p, s, k);
  const float at[3] = {p.x, p.y, p.z};
  for (const double late : {0.0, 0.08})
    if (CBillboard* circle = SpawnBillboard("circle_11", at, 2.0f * s, 0x64C83232u, 5, 0.4))
      circle->elapsed = -late;
  SpawnBillboard("circle_04", at, 4.0f * s, 0x64FFFFFFu, 5, 0.4);
  PlayAll(kImpactSounds);
}

void SpawnShearExplosion(const D3DXVECTOR3& p, float s) {
  using namespace shear_hit_local;
  // The sprites march further than in the impact, 0.8 s against 0.5 s, but stay inside the puffs,
  // which reach s.
  SpawnSpriteMarch(p, s, 1.0f, 0.8f * s);
  SpawnImpactPuffs(p, s, 1.0f);
  PlayAll(kExplosionSounds);
}
