// The fixed hits: each a row of block calls with fixed colours.
#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/catalogue/factory_hits/hit_recipe.h"
#include "effect/recipes/variant_table.h"

namespace fixed_hits_parts {

using b = hit_block_t;

// One table entry. The span does not own its steps, so they must outlive the table; the constexpr
// arrays below have static storage and do.
struct fixed_row_t {
  const char* name;
  std::span<const hit_step_t> steps;
};

// Shared tails: the two shine balls of the shard hits, the upright streak
// ring of the streak hits.
constexpr hit_step_t shine_pair(uint32_t base, uint32_t end, int i) {
  // The index only chooses the size, 1.5 for the first ball and 2.0 for the second. The tables
  // pass these colours with a zero top byte, unlike those of the other blocks.
  return {.block = b::shine_ball,
          .colour = paint(base),
          .colour2 = paint(end),
          .size = i == 0 ? 1.5f : 2.0f,
          .lifetime = 0.2};
}
constexpr hit_step_t upright(uint32_t colour, float k) { return upright_ring(paint(colour), k); }
constexpr hit_step_t ball_shards(int n, uint32_t colour, float length, float spread) {
  return ball_shard_burst(n, paint(colour), length, spread);
}
// The one step here meant for the hit's angle; tables holding it must stay at or after spark_shard
// in the enum, where the bindings supply an angle.
constexpr hit_step_t sparks(uint32_t streak, uint32_t glow, float k, bool tail) {
  return {.block = b::sparks, .colour = paint(streak), .colour2 = paint(glow), .k = k, .tail = tail};
}
// Mind the argument order: length comes before spread, and spread is stored in the size field.
// shards(c, 0.15f, 1.4f, 0.6f) therefore gives length 0.15, size 1.4 and q 0.6.
constexpr hit_step_t shards(uint32_t colour, float length, float spread, float q) {
  return {.block = b::shards, .colour = paint(colour), .size = spread, .length = length, .q = q};
}
// Count and scale come before the colour here, so flash(2, 1.4f, c) sets count 2 and k 1.4.
constexpr hit_step_t flash(int n, float k, uint32_t colour) {
  return {.block = b::circle_flash, .colour = paint(colour), .count = n, .k = k};
}

// Fields left out of a step keep the defaults of hit_step_t. The sound step comes last, after the
// visible items.
constexpr hit_step_t kBurstOrange[] = {
    {.block = b::ball03_ring, .colour = paint(0xC8C86432)},
    {.block = b::flat_streaks, .colour = paint(0xC8C86432), .count = 12},
    play("sb005"),
};
// Same steps as the orange burst with only the colour changed; a change of shape belongs in both.
constexpr hit_step_t kBurstBlue[] = {
    {.block = b::ball03_ring, .colour = paint(0xC86464C8)},
    {.block = b::flat_streaks, .colour = paint(0xC86464C8), .count = 12},
    play("sb005"),
};
constexpr hit_step_t kFountainRing[] = {
    {.block = b::ball03_fountain, .colour = paint(0xC8C86432), .size = 1.5f},
    flash(1, 1.4f, 0xF0C85032),
};
// Unlike the plain fountain, this leaves the fountain's size at its default, asks for two flashes
// instead of one and adds the upright ring.
constexpr hit_step_t kFountainRingStreak[] = {
    {.block = b::ball03_fountain, .colour = paint(0xC8C86432)},
    flash(2, 1.4f, 0xF0C83232),
    upright(0xF0C83232, 1.0f),
};
constexpr hit_step_t kShardShine[] = {
    shards(0xC8C83232, 0.15f, 1.4f, 0.6f),
    shine_pair(0xC86432, 0xC83232, 0),
    shine_pair(0xC86432, 0xC83232, 1),
};
// The orange, blue and green versions differ only in colours, so lengths, spreads and scales
// should be changed in all three together.
constexpr hit_step_t kShardShineStreakOrange[] = {
    shards(0xC8C86432, 0.1f, 1.0f, 1.0f),
    shine_pair(0xC86432, 0xC83232, 0),
    shine_pair(0xC86432, 0xC83232, 1),
    upright(0xF0C83232, 1.0f),
};
constexpr hit_step_t kShardShineStreakBlue[] = {
    shards(0xC86464C8, 0.1f, 1.0f, 1.0f),
    shine_pair(0x6464C8, 0x3232C8, 0),
    shine_pair(0x6464C8, 0x3232C8, 1),
    upright(0xF03232C8, 1.0f),
};
constexpr hit_step_t kShardShineStreakGreen[] = {
    shards(0xC864FA14, 0.1f, 1.0f, 1.0f),
    shine_pair(0x64FA14, 0x32C832, 0),
    shine_pair(0x64FA14, 0x32C832, 1),
    upright(0xF032C832, 1.0f),
};
// Takes its shards from the orange streak hit unchanged, but puts a circle flash of count 2 where
// that one has the shine balls.
constexpr hit_step_t kShardRingStreak[] = {
    shards(0xC8C86432, 0.1f, 1.0f, 1.0f),
    flash(2, 1.0f, 0xF0C85032),
    upright(0xF0C85032, 1.0f),
};
constexpr hit_step_t kSparkShard[] = {
    sparks(0xA0C85032, 0xDCC85032, 1.2f, true),
    ball_shards(8, 0x8CC86432, 0.15f, 1.1f),
};
// The first two steps repeat kSparkShard exactly; only the half-scale upright ring is added.
constexpr hit_step_t kSparkShardStreak[] = {
    sparks(0xA0C85032, 0xDCC85032, 1.2f, true),
    ball_shards(8, 0x8CC86432, 0.15f, 1.1f),
    upright(0xF0C85032, 0.5f),
};
// The only spark recipe without a tail. Its sparks have the largest scale, 2.0, and its six shards
// are twice as long as those of the other spark hits.
constexpr hit_step_t kSparkShardStreakPink[] = {
    sparks(0x78DC4669, 0xC8DC4669, 2.0f, false),
    ball_shards(6, 0x8CC86496, 0.3f, 1.1f),
    upright(0xF0C83232, 0.5f),
};
constexpr hit_step_t kSparkShardBlue[] = {
    sparks(0x8C5A5AE6, 0xC85A5AE6, 1.0f, true),
    ball_shards(4, 0x8C6464C8, 0.15f, 0.8f),
};
// More than the plain blue hit with a ring: it also has eight shards instead of four, and a spread
// of 1.1 instead of 0.8.
constexpr hit_step_t kSparkShardStreakBlue[] = {
    sparks(0x8C5A5AE6, 0xC85A5AE6, 1.0f, true),
    ball_shards(8, 0x8C6464C8, 0.15f, 1.1f),
    upright(0xF03232C8, 0.5f),
};

// In the order of fixed_hit_t.
const variant_table_t<fixed_row_t, static_cast<size_t>(fixed_hit_t::count)> kFixedHits{{{
    {"SpawnBurstHitOrange", kBurstOrange},
    {"SpawnBurstHitBlue", kBurstBlue},
    {"SpawnFountainRingHit", kFountainRing},
    {"SpawnFountainRingStreakHit", kFountainRingStreak},
    {"SpawnShardShineHit", kShardShine},
    {"SpawnShardShineStreakHitOrange", kShardShineStreakOrange},
    {"SpawnShardShineStreakHitBlue", kShardShineStreakBlue},
    {"SpawnShardShineStreakHitGreen", kShardShineStreakGreen},
    {"SpawnShardRingStreakHit", kShardRingStreak},
    {"SpawnSparkShardHit", kSparkShard},
    {"SpawnSparkShardStreakHit", kSparkShardStreak},
    {"SpawnSparkShardStreakHitPink", kSparkShardStreakPink},
    {"SpawnSparkShardHitBlue", kSparkShardBlue},
    {"SpawnSparkShardStreakHitBlue", kSparkShardStreakBlue},
}}};

}  // namespace fixed_hits_parts

// Looks up the hit's row, fills a scene with the place, size and angle, and runs the row's steps
// on it. The enum value is the row index, so a row out of order would give a hit another one's
// look and name.
void SpawnFixedHit(fixed_hit_t hit, const D3DXVECTOR3& p, float s, float angle) {
  using namespace fixed_hits_parts;
  const fixed_row_t* row = kFixedHits.find(static_cast<int>(hit));
  // A value without a row spawns nothing and plays no sound.
  if (!row) return;
  hit_scene_t scene;
  scene.p = p;
  scene.s = s;
  scene.angle = angle;
  // The steps draw random numbers as they run, so their order within a table is part of the result
  // for a given random sequence.
  RunHitSteps(row->steps, scene);
}

// Reads the same row as SpawnFixedHit, so name and look cannot drift apart. The result is never
// null: an unknown hit gives an empty string, and the text is a literal that needs no freeing.
const char* FixedHitName(fixed_hit_t hit) {
  using namespace fixed_hits_parts;
  const fixed_row_t* row = kFixedHits.find(static_cast<int>(hit));
  return row ? row->name : "";
}
