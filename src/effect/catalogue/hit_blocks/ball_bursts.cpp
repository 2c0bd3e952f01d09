/*
 * Throws sixteen small billboards from a point and lets them fall, with the numbers of each
 * variant read from a constant row. The three named spawners go through SpawnBall03BurstOf to one
 * shared loop, and ring and splash add a shine ball, splash also a sound. Lifetime and size are
 * drawn while the record is built and the velocity in a callback handed to the builder, so moving
 * these steps changes the order of the random draws.
 */
#include <algorithm>
#include <cmath>

#include "effect/catalogue/hit_blocks/hit_block_recipes.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace hit_blocks {

namespace {

constexpr int kBallsPerBurst = 16;

// Indexed by ball_burst_t, so the rows have to stay in the order of that enum.
constexpr variant_table_t<ball_burst_row_t, 3> kBursts{{{
    // ring
    {0.35, 0.15, 0.2f, 0.3f, false, 0.0f, 0.0f, 2.5f, 1.8f, -20.0f, 0.0f},
    // splash
    {0.35, 0.15, 0.25f, 0.25f, false, 0.0f, 0.0f, 2.5f, 1.8f, -20.0f, 0.0f},
    // fountain
    {0.25, 0.1, 0.05f, 0.07f, true, 1.5f, 4.5f, 3.0f, 3.0f, -33.0f, 10.0f},
}}};

}  // namespace

const ball_burst_row_t& BallBurstRow(ball_burst_t burst) { return kBursts[burst]; }

void SpawnBallBurst(const ball_burst_row_t& row, const D3DXVECTOR3& p, uint32_t colour, float s, double delay,
                    int32_t pass) {
  // The slope weakens the fall below s = 4 and max cuts it off above: the fountain falls at −33 +
  // 10 × 2 = −13 for s = 2 and at −33 from s = 4 on. A slope of 0 leaves g0 alone.
  const float fall = row.g0 + std::max(0.0f, row.g_slope * (4.0f - s));
  const float scale = row.sized ? std::clamp(s, row.size_min, row.size_max) : 1.0f;
  for (int i = 0; i < kBallsPerBurst; ++i) {
    const double lifetime = row.life_base + row.life_spread * RandomFraction();
    const float size = (row.size_base + row.size_spread * RandomFraction()) * scale;
    a_billboard(lifetime, ItemParams(p, size, size, colour), pass)
        .texture("ball_03")
        .fly(
            EaseSqrt,
            [&] {
              // One draw feeds both the speed and the first angle, so the two are tied. For the
              // ring at s = 2 a draw of 0.5 gives 0.9 × 2.5 × 2 = 4.5 along the direction at half
              // a turn, plus a lift of 3.6.
              const float ra = RandomFraction();
              const float a2 = kTurn * RandomFraction();
              const float u = (0.6f + 0.6f * ra) * row.f * s;
              return u * UnitDirection(kTurn * ra, a2) + D3DXVECTOR3(0.0f, row.h * s, 0.0f);
            },
            D3DXVECTOR3(0.0f, fall, 0.0f))
        .envelope(0.2f, 0.8f)
        .delay(delay)
        .depth(false);
  }
}

}  // namespace hit_blocks

void SpawnBall03BurstOf(ball_burst_t burst, const D3DXVECTOR3& p, uint32_t colour, float s, double delay) {
  hit_blocks::SpawnBallBurst(hit_blocks::BallBurstRow(burst), p, colour, s, delay, hit_blocks::kHitPass);
}

void SpawnBall03Ring(const D3DXVECTOR3& p, uint32_t colour, float s, double delay) {
  SpawnBall03BurstOf(ball_burst_t::ring, p, colour, s, delay);
  SpawnShineBall(p, 0xC86432u, s, 0xC83232u, 0.2, delay);
}

void SpawnBall03Splash(const D3DXVECTOR3& p, uint32_t colour, float s, uint32_t shine_base,
                       uint32_t shine_end) {
  SpawnBall03BurstOf(ball_burst_t::splash, p, colour, s, 0.0);
  SpawnShineBall(p, shine_base, s, shine_end, 0.2, 0.0);
  PlaySoundEffect(s <= 3.0f ? "sb002" : "sb000", 100, 0.0);
}

void SpawnBall03Fountain(const D3DXVECTOR3& p, uint32_t colour, float s) {
  SpawnBall03BurstOf(ball_burst_t::fountain, p, colour, s, 0.0);
}
