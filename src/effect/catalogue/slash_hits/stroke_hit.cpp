// The stroke hit: streaks, shock rings, flashes, a streak burst, the
// companion, circles and sounds, coloured and voiced by its row.
#include <cmath>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/hit_companions/hit_companions.h"
#include "effect/catalogue/slash_hits/slash_hits.h"
#include "effect/catalogue/slash_hits/stroke_hit_recipe.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace stroke_hit {
namespace {

// The flag true moves a sound to the start of the rest: with no base delay, "ef909" plays at 0 s
// and the other two at 0.1 s. The slash and spark rows share these three lists.
constexpr sound_list_t kSlashAlways{{{"ef909", false}, {"ef060", true}, {"ef061", true}}};
constexpr sound_list_t kSlashStrong{{{"ef933", false}, {"ef063", true}, {"ef064", true}}};
constexpr sound_list_t kSlashCircles{{{"ef082", false}, {"ef703", true}, {"ef704", true}}};

constexpr row_t slash_row(uint32_t streak, uint32_t inner, uint32_t outer, uint32_t burst) {
  return {streak, inner,        outer,        burst,        companion_t::smoke_spiral,
          1.0f,   kSlashAlways, kSlashStrong, kSlashCircles};
}
// Spark rows share one inner ring colour, so it is not a parameter.
constexpr row_t spark_row(uint32_t streak, uint32_t outer, uint32_t burst) {
  return {streak, 0x506464C8,   outer,        burst,        companion_t::lightning_run,
          1.0f,   kSlashAlways, kSlashStrong, kSlashCircles};
}

// Indexed by kind_t, so the rows must keep the enumerators' order. Lists shorter than three leave
// null names, which play() skips; the shock row's empty lists make its strong and circles flags
// silent.
constexpr variant_table_t<row_t, 6> kRows{{{
    slash_row(0xC8DC4669, 0x50DC4669, 0x64C85032, 0xC8C86432),
    slash_row(0xC86464C8, 0x506464C8, 0x643250C8, 0xC83264C8),
    {0xC85046F0, 0x506464C8, 0x643232C8, 0xC85A5AE6, companion_t::ice_shards, 1.0f,
     sound_list_t{{{"ef909", false}, {"ef376", false}}}, sound_list_t{{{"ef933", false}, {"ef095", true}}},
     sound_list_t{{{"ef082", false}, {"ef703", true}, {"ef806", true}}}},
    spark_row(0xC8A0A032, 0x64969632, 0xC8FFD700),
    spark_row(0xC832D732, 0x6432C832, 0xC864FA14),
    // The shock hit: the yellow spark hit's colours, smaller lightning and
    // its own sounds.
    {0xC8A0A032, 0x506464C8, 0x64969632, 0xC8FFD700, companion_t::lightning_run, 0.6f,
     sound_list_t{{{"ef044", true}, {"ef048", true}}}, sound_list_t{}, sound_list_t{}},
}}};

// The three streaks sliding from −d V to +d V across p.
void spawn_streaks(const row_t& row, const stroke_t& s, float theta) {
  // The direction has unit length, so a = 2 and d = 1.4 give a v of length 3 and a slide from 4.2
  // units before p to 4.2 beyond it.
  const D3DXVECTOR3 v = 1.5f * s.a * CameraPlaneDirection(theta);
  for (int i = 0; i < 3; ++i) {
    BillboardParams params = ItemParams(s.p - s.d * v, 0.06f * s.a, 0.06f * s.a * s.d, row.streak);
    // The same theta sets the path and the billboard's rotation, which keeps the streak's long
    // side on its path. d stretches the length but not the width.
    params.rotation = theta;
    params.uv[0] = 0.75f;
    a_billboard(0.2, params, 5)
        .texture("spark_ball")
        .move_to(EaseLinear, s.p + s.d * v)
        .size_to(EaseLinear, 0.4f * s.a, 2.0f * s.a * s.d)
        .envelope(0.1f, 0.7f)
        .depth(false)
        .delay(0.05 * i + s.base_delay);
  }
}

void spawn_companion(const row_t& row, const stroke_t& s, double rest) {
  // Written as a negated comparison so that a NaN also means no companion.
  if (!(s.e > 0.0f)) return;
  const float size = row.companion_size * s.a;
  switch (row.companion) {
    case companion_t::smoke_spiral:
      // A hit without a stroke angle still gets its spiral, turned by 0. Here e is the radius; for
      // the shards and lightning below it acts purely as a switch.
      SpawnSmokeSpiral(s.p, row.streak, size, s.theta.value_or(0.0f), s.e, 0.1);
      break;
    case companion_t::ice_shards:
      SpawnIceShards(s.p, size, 0.0);
      break;
    case companion_t::lightning_run:
      SpawnLightningRun(s.p, size, rest, 0.1);
      break;
    case companion_t::none:
      break;
  }
}

void play(const sound_list_t& list, double rest) {
  for (const sound_t& sound : list)
    if (sound.name) PlaySoundEffect(sound.name, 100, sound.delayed ? rest : 0.0);
}

}  // namespace

// A missing theta drops the streaks alone; the rings, flashes, burst, companion and sounds do not
// depend on it.
void Spawn(kind_t kind, const stroke_t& s) {
  const row_t& row = kRows[kind];
  // The rest starts 0.1 s after the streaks.
  const double rest = s.base_delay + 0.1;
  if (s.theta) spawn_streaks(row, s, *s.theta);
  const float at[3] = {s.p.x, s.p.y, s.p.z};
  // Each ring is held back by a negative elapsed time: with a base delay of 0.5 s, rest is 0.6 and
  // the rings start at 0.6 and 0.67 s. A ring that could not be made is skipped.
  for (int j = 0; j < 2; ++j)
    if (CEffectModel* ring = SpawnRingModelEx(at, row.ring_inner, 2.0f * s.a, row.ring_outer, 1.0f, 0.4))
      ring->elapsed = -(rest + 0.07 * j);
  for (int k = 0; k < 2; ++k)
    a_billboard(0.2, ItemParams(s.p, 0.0f, 0.0f, row.streak), 5)
        .texture("hit1")
        .size_to(EaseSqrt, 1.4f * s.a)
        .envelope(0.0f, 0.7f)
        .depth(false)
        .delay(rest + 0.05 * k);
  SpawnHit2Primitives2(s.p, row.burst, 0.1f, 0.7f * s.a, 1.0f, rest);
  spawn_companion(row, s, rest);
  if (s.circles) {
    // The pair reuses the outer ring colour, its second circle 0.08 s behind the first; the larger
    // circle below starts with the first.
    for (const double after : {0.0, 0.08})
      if (CBillboard* circle = SpawnBillboard("circle_11", at, 2.8f * s.a, row.ring_outer, 5, 0.4))
        circle->elapsed = -(rest + after);
    if (CBillboard* circle = SpawnBillboard("circle_04", at, 4.0f * s.a, 0x64FFFFFF, 5, 0.4))
      circle->elapsed = -rest;
  }
  // The lists add up rather than replace each other, so a strong slash with circles plays nine
  // sounds. The strong flag has no effect here beyond its sounds.
  play(row.always, rest);
  if (s.strong) play(row.strong, rest);
  if (s.circles) play(row.circles, rest);
}

}  // namespace stroke_hit
