// The knife hits' rows and the spawners that run them.
#include <span>

#include "effect/catalogue/knife_hits/knife_hits.h"
#include "effect/catalogue/knife_hits/knife_recipe.h"

namespace knife_rows_local {

using namespace knife_steps;
using b = knife_block_t;

// The paints divide before multiplying, in integers: an alpha of 255 gives 127 for the glows (1,
// 2), 204 for the flashes (4, 5) and 153 for the flash line (3, 5). The shards' k is a particle
// size and does not grow with the hit.
constexpr knife_step_t kHitRow[] = {
    glows("circle_11", 1.6f, hit_colour(1, 2), 2, 0.05),
    {.block = b::flashes, .colour = hit_colour(4, 5), .size = 1.6f},
    {.block = b::shards, .colour = fixed_colour(0xC8C86432u), .size = 0.8f, .k = 0.1f, .q = 1.0f},
    {.block = b::flash_line, .colour = hit_colour(3, 5), .size = 6.0f, .k = 1.0f, .rotation = -0.1f},
    sound("ef908"),
    sound("sb020"),
};

// The flash line takes both length and rotation from the scene, so whoever runs this row has to
// fill in flash_size; its default of 0 would give a line of no length.
constexpr knife_step_t kBurstRow[] = {
    kBurstRing,
    kBurstCircles,
    burst_streaks(hit_colour(1, 2)),
    sparks(kHitColour, spark_delay_t::float_draw),
    {.block = b::flash_line,
     .colour = hit_colour(3, 5),
     .k = 1.0f,
     .turn = knife_turn_t::scene,
     .scene_size = true},
};

// The burst in its fixed colours, every part starting after the scene's
// delay, and no flash line.
constexpr knife_step_t kBurstDelayedRow[] = {
    kBurstRing,
    kBurstCircles,
    burst_streaks(fixed_colour(0x646464C8u)),
    sparks(fixed_colour(0xC86464C8u), spark_delay_t::exact),
};

constexpr knife_step_t burst(std::span<const knife_step_t> nested, uint32_t colour, int32_t count,
                             knife_turn_t turn, float rotation = 0.0f) {
  return {.block = b::burst,
          .colour = fixed_colour(colour),
          .size = 7.5f,
          .count = count,
          .turn = turn,
          .rotation = rotation,
          .nested = nested};
}

// The slash's rotation passes through two scenes: the burst step reads it from the outer one and
// stores it in the nested one, where the flash line reads it again.
constexpr knife_step_t kSlashRow[] = {row(kSlashHead), burst(kBurstRow, 0xC86464C8u, 1, knife_turn_t::scene)};

// Made to be run with a delay: the circles, sounds and streaks take the scene's delay, and the
// sparks use the exact one.
constexpr knife_step_t kSlashWaveRow[] = {row(kSlashHead), row(kBurstDelayedRow)};

// The burst runs twice at the same fixed angle, -(π/2 + 0.1), so the two flash lines lie on each
// other while the sparks are drawn afresh for each.
constexpr knife_step_t kCrossRow[] = {
    glows("circle_11", 2.2f, fixed_colour(0x50644BC8u), 6, 0.05),
    glows("circle_02", 2.2f, fixed_colour(0x80808080u), 6, 0.05, 6),
    glows("circle_04", 2.6f, fixed_colour(0x50FFFFFFu), 4, 0.08),
    burst(kBurstRow, 0xC8643296u, 2, knife_turn_t::fixed, -1.6707964f),
    sound("sb006"),
    sound("ef908"),
    sound("ef909"),
    sound("ef933"),
    sound("ef044"),
    sound("ef703"),
};

// Differs from kCrossRow in more than size: fewer circles, a turn of exactly -π/2, and neither
// "sb006" nor "ef703".
constexpr knife_step_t kCrossWideRow[] = {
    glows("circle_11", 3.0f, fixed_colour(0x50644BC8u), 4, 0.05),
    glows("circle_02", 3.0f, fixed_colour(0x80808080u), 4, 0.05, 6),
    glows("circle_04", 4.6f, fixed_colour(0x50FFFFFFu), 2, 0.08),
    burst(kBurstRow, 0xC8643296u, 2, knife_turn_t::fixed, -1.5707964f),
    sound("ef908"),
    sound("ef909"),
    sound("ef933"),
    sound("ef044"),
};

constexpr knife_step_t kGatherRow[] = {
    glows("circle_04", 4.0f, fixed_colour(0xA0F0F0F0u), 1, 0.0, 6),
    {.block = b::gather, .colour = fixed_colour(0xA0000000u), .size = 8.0f, .k = 0.2f, .pass = 2},
};

constexpr int kSlashWaves = 3;
constexpr double kSlashWaveApart = 0.15;

}  // namespace knife_rows_local

void SpawnKnifeHit(const D3DXVECTOR3& position, uint32_t colour, float size) {
  RunKnifeRow(knife_rows_local::kHitRow, {.p = position, .colour = colour, .s = size});
}

// flash_size is the line's final length and is not scaled by size. The result is the flash line,
// or null if it could not be allocated.
efEffect::CKnifeSkill* SpawnKnifeBurst(const D3DXVECTOR3& position, uint32_t colour, float size,
                                       float flash_size, float rotation) {
  return RunKnifeRow(
      knife_rows_local::kBurstRow,
      {.p = position, .colour = colour, .s = size, .flash_size = flash_size, .rotation = rotation});
}

void SpawnKnifeBurstDelayed(const D3DXVECTOR3& position, float size, double delay) {
  RunKnifeRow(knife_rows_local::kBurstDelayedRow,
              {.p = position, .colour = 0xC86464C8u, .s = size, .delay = delay});
}

// No colour is needed: the opening's paints are fixed and the burst step supplies its own C.
void SpawnKnifeSlash(const D3DXVECTOR3& position, float size, float rotation) {
  RunKnifeRow(knife_rows_local::kSlashRow, {.p = position, .s = size, .rotation = rotation});
}

void SpawnKnifeSlashTriple(const D3DXVECTOR3& position, float size) {
  // All three waves are created in this call and start at 0, 0.15 and 0.30 s through the scene's
  // delay.
  for (int i = 0; i < knife_rows_local::kSlashWaves; ++i)
    RunKnifeRow(knife_rows_local::kSlashWaveRow,
                {.p = position, .s = size, .delay = knife_rows_local::kSlashWaveApart * i});
}

void SpawnKnifeCross(const D3DXVECTOR3& position, float size) {
  RunKnifeRow(knife_rows_local::kCrossRow, {.p = position, .s = size});
}

void SpawnKnifeCrossGather(const D3DXVECTOR3& position, float size) {
  SpawnKnifeCross(position, size);
  RunKnifeRow(knife_rows_local::kGatherRow, {.p = position, .s = size});
}

void SpawnKnifeCrossWide(const D3DXVECTOR3& position, float size) {
  RunKnifeRow(knife_rows_local::kCrossWideRow, {.p = position, .s = size});
}
