/*
 * Plays a fire or bubble hit from one row of a table. A row names the flash steps, the embers, the
 * sounds and whether smoke or an explosion is added; SpawnFireHitOf runs these parts in a fixed
 * order at one position and size. The named spawners and the request form all lead to that
 * function. The parts draw from one shared random engine, so reordering them changes the values
 * each one gets.
 */
#include <array>
#include <cmath>
#include <new>
#include <span>

#include "effect/catalogue/factory_hits/hit_recipe.h"
#include "effect/catalogue/fire/burn_smoke.h"
#include "effect/catalogue/fire_bursts/fire_bursts.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "effect/smoke/explode.h"
#include "effect/smoke/smoke_random.h"

namespace fire_hits_local {

namespace draw = efEffect::smoke_random;

constexpr int kSmokePuffs = 20;
constexpr int kEmberCount = 20;
constexpr double kEmberLife = 0.49;

// The flash all hits open with, in fire or water colours, with or without
// the ring of upright streaks before the circles.
constexpr hit_step_t kFireFlash[] = {
    {.block = hit_block_t::hit_ball, .colour = paint(0xDCC83232u)},
    ball_shard_burst(8, paint(0x8CC85032u), 0.15f, 1.1f),
    {.block = hit_block_t::hit_circle, .colour = paint(0xC8C85032u), .size = 0.8f},
};
// Takes the plain flash's steps by index to put the streaks between shards and circle, so
// reordering kFireFlash reorders this list as well.
constexpr hit_step_t kFireStreakFlash[] = {
    kFireFlash[0],
    kFireFlash[1],
    upright_ring(paint(0xF0C83232u), 0.5f),
    kFireFlash[2],
};
// The circle names no size here and so keeps the step's default, unlike the fire circle's 0.8.
constexpr hit_step_t kBubbleFlash[] = {
    {.block = hit_block_t::hit_ball, .colour = paint(0xDC3232C8u)},
    ball_shard_burst(8, paint(0x8C6464C8u), 0.15f, 1.1f),
    {.block = hit_block_t::hit_circle, .colour = paint(0xC86464C8u)},
};

constexpr hit_step_t kHitSounds[] = {play("sb002"), play("sb005"), play("ef064")};
constexpr hit_step_t kHitStreakSounds[] = {play("sb002"), play("sb005"), play("ef064"), play("ef060")};
constexpr hit_step_t kBubbleSounds[] = {play("sb002"), play("sb005")};
constexpr hit_step_t kBurstSounds[] = {play("sb002"), play("sb005"), play("ef061")};
constexpr hit_step_t kBurstStreakSounds[] = {play("sb002"), play("sb005"), play("ef061"), play("ef060")};

// What follows the flash: burn smoke under the hit, the embers (reach
// `ember_reach` × s), a ball of explode puffs, then the sounds.
struct fire_hit_row_t {
  // The name returned by FireHitBuilder and used as the key of the factory binding; it need not
  // resemble the enum name, as burst is "SpawnExplode5".
  const char* builder;
  std::span<const hit_step_t> flash;
  bool smoke;
  ember_look_t embers;
  // Multiplies only the size handed to the ember spray, so it changes how far embers fly and not
  // how large they are.
  float ember_reach;
  bool explode;
  std::span<const hit_step_t> sounds;
};

// Rows are found by the enum's value, so they must stay in the order of fire_hit_t; a new hit
// needs its row at the same place, before count.
constexpr variant_table_t<fire_hit_row_t, static_cast<size_t>(fire_hit_t::count)> kFireHits{{{
    {"SpawnFireBottleHit", kFireFlash, true, kEmbers, 0.6f, false, kHitSounds},
    {"SpawnFireBottleHit2", kFireStreakFlash, true, kEmbers, 0.6f, false, kHitStreakSounds},
    {"SpawnBubbleHit", kBubbleFlash, false, kBubbles, 1.0f, false, kBubbleSounds},
    {"SpawnExplode5", kFireFlash, false, kEmbers, 0.6f, true, kBurstSounds},
    {"SpawnExplode6", kFireStreakFlash, false, kEmbers, 0.6f, true, kBurstStreakSounds},
}}};

}  // namespace fire_hits_local

void SpawnSmokeBurst(const D3DXVECTOR3& q, float s, double lifetime, double start_time) {
  namespace draw = fire_hits_local::draw;
  for (int i = 0; i < fire_hits_local::kSmokePuffs; ++i) {
    const float size = (0.8f + 0.4f * draw::R()) * s;
    // The table's hits pass a start time of 0.3, so their puffs begin at −0.1 and appear 0.1 s
    // late; a start time above 0.4 would begin them partway through.
    SpawnBurnSmoke(nullptr, false, 5.0f, 5, lifetime, start_time - 0.4, q, 0xA0C85032u, size);
  }
}

void SpawnEmberSprayOf(const ember_look_t& look, const D3DXVECTOR3& q, float s) {
  using namespace fire_hits_local;
  // Half-sizes come out at 0.28 to 0.42 for the first ten and 0.14 to 0.21 for the rest, whatever
  // s is.
  for (int i = 0; i < kEmberCount; ++i) {
    // The second ten are half as large; s moves only their reach.
    const float h = (1.4f + 0.7f * draw::R()) * 0.2f * (i < kEmberCount / 2 ? 1.0f : 0.5f);
    a_billboard(kEmberLife, ItemParams(q, h, h, look.colour), 5)
        .texture(look.texture)
        .move_to(EaseSqrt,
                 [&] {
                   // A hit of size 1 with ember reach 0.6 arrives here with s = 0.6, so its embers
                   // fly about 1.01 to 1.51. The minus sign only reverses a direction that is
                   // random anyway.
                   const float d = -(1.2f + 0.6f * draw::R()) * 1.4f * s;
                   const float a = draw::kTwoPi * draw::R();
                   const float b = draw::kTwoPi * draw::R();
                   // The vector built from the two angles has length 1, so the distance flown is
                   // exactly the size of d.
                   return q + d * D3DXVECTOR3(std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b));
                 })
        .envelope(0.0f, 0.9f)
        .depth(false)
        .delay([] { return 0.07 * draw::R(); });
  }
}

void SpawnEmberSpray(const D3DXVECTOR3& q, float s) { SpawnEmberSprayOf(kEmbers, q, s); }

const char* FireHitBuilder(fire_hit_t hit) {
  // A value outside the table, count included, finds no row and gives null instead of a name.
  const auto* row = fire_hits_local::kFireHits.find(static_cast<int>(hit));
  return row ? row->builder : nullptr;
}

void SpawnFireHitOf(fire_hit_t hit, const D3DXVECTOR3& p, float s) {
  const auto* row = fire_hits_local::kFireHits.find(static_cast<int>(hit));
  if (!row) return;
  // Flash and sounds run on the same scene, so both lists see the same position and size.
  const hit_scene_t scene{.p = p, .s = s};
  RunHitSteps(row->flash, scene);
  // For a hit of size 2 the smoke starts 0.3 below it with a base size of 0.6, which the burst
  // varies per puff from 0.48 to 0.72.
  if (row->smoke) SpawnSmokeBurst(p - D3DXVECTOR3(0.0f, 0.15f * s, 0.0f), 0.3f * s, 0.5, 0.3);
  SpawnEmberSprayOf(row->embers, p, row->ember_reach * s);
  // The pointer is not kept, so nothing here can reach the explosion later, and a failed
  // allocation merely leaves it out.
  if (row->explode)
    new (std::nothrow) efEffect::CExplode(p, 0.8f * s, 1, 0x00C85032u, 0xFFFFFFFFu, 1, 0.4, 0.3f * s, 0.3f * s);
  RunHitSteps(row->sounds, scene);
}

void SpawnFireHitOf(fire_hit_t hit, const EffectRequest& request) {
  // The request holds its position as three separate floats, which are packed into a vector for
  // the common form.
  SpawnFireHitOf(hit, D3DXVECTOR3(request.position[0], request.position[1], request.position[2]), request.size);
}

void SpawnFireHit(const EffectRequest& request) { SpawnFireHitOf(fire_hit_t::hit, request); }
void SpawnFireHitStreaks(const EffectRequest& request) { SpawnFireHitOf(fire_hit_t::hit_streaks, request); }
void SpawnBubbleBurst(const EffectRequest& request) { SpawnFireHitOf(fire_hit_t::bubbles, request); }
void SpawnFireBurst(const D3DXVECTOR3& q, float s) { SpawnFireHitOf(fire_hit_t::burst, q, s); }
void SpawnFireBurstStreaks(const D3DXVECTOR3& q, float s) { SpawnFireHitOf(fire_hit_t::burst_streaks, q, s); }
