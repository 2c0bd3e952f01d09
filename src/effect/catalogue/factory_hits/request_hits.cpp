// The hits read from the request: a row of block calls whose colours come
// from a colour table by the kind in parameter 2 or 3.
#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/catalogue/factory_hits/hit_recipe.h"
#include "effect/recipes/variant_table.h"

namespace request_hits_parts {

using b = hit_block_t;

// The steps are a view, not a copy, so they must point at arrays that outlive the table, as the
// constexpr arrays below do. kind_parameter is compared with 3 only; any other value reads
// parameter 2.
struct request_row_t {
  const char* name;
  hit_table_t table;
  uint8_t kind_parameter;  // 2 or 3
  std::span<const hit_step_t> steps;
};

// Palette slots by table.
constexpr int8_t kParticle = 0, kShine = 1, kGlowEnd = 2;            // splash
// These share numbers with the splash and hit slots, so a slot only makes sense with its own
// table. In a swipe row kShard (0) would fetch the streak's colour; the shard's is kSwipeShard
// (2).
constexpr int8_t kStreak = 0, kGlow = 1, kSwipeShard = 2;            // swipe
constexpr int8_t kShard = 0, kRing = 1, kBall = 2, kStreakPrim = 3;  // hit, hit2, swipe

// Size stays at the default 1, which means the hit's own size. The block plays its own sound, so
// kSplashKind adds none.
constexpr hit_step_t kSplash = {.block = b::ball03_splash,
                                .colour = from_palette(kParticle),
                                .colour2 = from_palette(kShine),
                                .colour3 = from_palette(kGlowEnd)};
// k is left at its default of 1; q is the time factor handed to the streaks.
constexpr hit_step_t flat_ring(hit_paint_t colour, float size, float q) {
  return {.block = b::flat_streaks, .colour = colour, .size = size, .count = 12, .q = q};
}
// Needs a table with a streak primitive in slot 3: swipe, hit or hit2. In a splash palette that
// slot is 0.
constexpr hit_step_t kStreakPrims = upright_ring(from_palette(kStreakPrim), 0.5f);
// The slot is an argument because swipe keeps its shard colour in slot 2 and the hit tables in
// slot 0. The spread of 1.1 grows with the hit, the length of 0.15 does not.
constexpr hit_step_t ball_shards(int8_t slot) { return ball_shard_burst(8, from_palette(slot), 0.15f, 1.1f); }
// For the hit and hit2 tables only: slot 2 of a swipe palette is the shard colour.
constexpr hit_step_t hit_ball(float size) {
  return {.block = b::hit_ball, .colour = from_palette(kBall), .size = size};
}
// Likewise for hit and hit2 only, since slot 1 of a swipe palette is the glow.
constexpr hit_step_t hit_circle(float size) {
  return {.block = b::hit_circle, .colour = from_palette(kRing), .size = size};
}
// Uses the sparks block, which takes palette colours and the scene's angle, unlike the
// swipe_sparks block that reads the request itself.
constexpr hit_step_t kSwipeSparks = {.block = b::sparks,
                                     .colour = from_palette(kStreak),
                                     .colour2 = from_palette(kGlow),
                                     .k = 1.2f,
                                     .tail = true};

constexpr hit_step_t kSplashKind[] = {kSplash};
constexpr hit_step_t kSplashStreakKind[] = {kSplash, flat_ring(from_palette(kParticle), 1.0f, 1.0f),
                                            play("sb005")};
// The glows use the particle colour at half alpha, so 0xC8 becomes 0x64. They live 0.4 and start
// 0.05 apart, so they overlap for most of their time.
constexpr hit_step_t kSplashRingKind[] = {
    kSplash,
    flat_ring(from_palette(kParticle), 1.2f, 1.0f),
    {.block = b::twin_glows,
     .colour = half_alpha(from_palette(kParticle)),
     .size = 1.5f,
     .lifetime = 0.4,
     .apart = 0.05,
     .name = "circle_11"},
    play("sb006"),
};
// Fixed colours throughout, which is why its row can name no table; the kind is still read but
// changes nothing.
constexpr hit_step_t kWhiteStreakRing[] = {
    flat_ring(paint(0xC8FFFFFF), 0.6f, 0.8f),
    {.block = b::twin_glows,
     .colour = paint(0x64FFFFFF),
     .size = 1.8f,
     .lifetime = 0.32,
     .apart = 0.04,
     .name = "circle_30"},
    play("sc015"),
};
// Its row names no table either: SpawnSwipeSparks looks up its colours from parameter 3 of the
// request.
constexpr hit_step_t kSwipe[] = {{.block = b::swipe_sparks}, play("sb024")};
constexpr hit_step_t kSwipeSparkKind[] = {kSwipeSparks, ball_shards(kSwipeShard), play("sb020")};
constexpr hit_step_t kSwipeSparkStreakKind[] = {kSwipeSparks, ball_shards(kSwipeShard), kStreakPrims,
                                                play("sb021")};
constexpr hit_step_t kBallSmallKind[] = {hit_ball(0.5f), ball_shards(kShard), hit_circle(1.0f),
                                         play("sb024")};
// Both sounds are started without delay, so they play together.
constexpr hit_step_t kBallKind[] = {hit_ball(1.0f), ball_shards(kShard), hit_circle(1.0f), play("sb024"),
                                    play("sb023")};
constexpr hit_step_t kBallStreakKind[] = {hit_ball(1.0f),   ball_shards(kShard), kStreakPrims,
                                          hit_circle(1.0f), play("sb021"),       play("sb023")};
// The rows for hit2 use a ring of 0.8 where those for hit use 1.0. This one has no ball.
constexpr hit_step_t kRingKind2[] = {ball_shards(kShard), hit_circle(0.8f), play("sb024")};
constexpr hit_step_t kBallKind2[] = {hit_ball(1.0f), ball_shards(kShard), hit_circle(0.8f), play("sb024"),
                                     play("sb023")};
constexpr hit_step_t kBallStreakKind2[] = {hit_ball(1.0f),   ball_shards(kShard), kStreakPrims,
                                           hit_circle(0.8f), play("sb021"),       play("sb023")};

// In the order of request_hit_t.
const variant_table_t<request_row_t, static_cast<size_t>(request_hit_t::count)> kRequestHits{{{
    {"SpawnSplashHitKind", hit_table_t::splash, 2, kSplashKind},
    {"SpawnSplashStreakHitKind", hit_table_t::splash, 2, kSplashStreakKind},
    {"SpawnSplashRingHitKind", hit_table_t::splash, 2, kSplashRingKind},
    {"SpawnWhiteStreakRing", hit_table_t::none, 2, kWhiteStreakRing},
    {"SpawnSwipeHit", hit_table_t::none, 3, kSwipe},
    {"SpawnSwipeSparkHitKind", hit_table_t::swipe, 3, kSwipeSparkKind},
    {"SpawnSwipeSparkStreakHitKind", hit_table_t::swipe, 3, kSwipeSparkStreakKind},
    {"SpawnBallHitSmallKind", hit_table_t::hit, 2, kBallSmallKind},
    {"SpawnBallHitKind", hit_table_t::hit, 2, kBallKind},
    {"SpawnBallStreakHitKind", hit_table_t::hit, 2, kBallStreakKind},
    {"SpawnRingHitKind2", hit_table_t::hit2, 2, kRingKind2},
    {"SpawnBallHitKind2", hit_table_t::hit2, 2, kBallKind2},
    {"SpawnBallStreakHitKind2", hit_table_t::hit2, 2, kBallStreakKind2},
}}};

}  // namespace request_hits_parts

void SpawnRequestHit(request_hit_t hit, const EffectRequest& request) {
  using namespace request_hits_parts;
  // A hit without a row gives null, and then nothing is spawned.
  const request_row_t* row = kRequestHits.find(static_cast<int>(hit));
  if (!row) return;
  const int32_t kind =
      row->kind_parameter == 3 ? request.parameter3.truncated() : request.parameter2.truncated();
  hit_scene_t scene;
  scene.p = D3DXVECTOR3(request.position[0], request.position[1], request.position[2]);
  scene.s = request.size;
  scene.angle = RequestAngle(request);
  scene.palette = PaletteForKind(row->table, kind);
  // Borrowed, not copied: the scene lives only for this call, and RunHitSteps reads the request
  // before it returns.
  scene.request = &request;
  RunHitSteps(row->steps, scene);
}

// An unknown hit gives an empty string, not null, so the result can be printed without a test.
const char* RequestHitName(request_hit_t hit) {
  using namespace request_hits_parts;
  const request_row_t* row = kRequestHits.find(static_cast<int>(hit));
  return row ? row->name : "";
}
