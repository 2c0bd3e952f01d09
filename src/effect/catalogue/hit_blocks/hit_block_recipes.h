// The shared recipes behind the hit building blocks: the ball burst over its
// row table, the streak ring over its plane and the shard burst over its
// stretch, each in a pass of the caller's choosing (the blocks use 5).
#pragma once

#include <cstdint>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "platform/d3dx9/d3dx9math.h"

namespace hit_blocks {

inline constexpr float kTurn = 6.2831855f;  // 2π
inline constexpr int32_t kHitPass = 5;

// One ball burst's numbers: lifetime base + spread r; size (base + spread r)
// × s clamped to [size_min, size_max] when `sized`; speed (0.6 + 0.6 r) × f
// × s; lift h × s; fall g0 + max(0, g_slope (4 − s)).
struct ball_burst_row_t {
  double life_base, life_spread;
  float size_base, size_spread;
  bool sized;
  float size_min, size_max;
  float f, h;
  float g0, g_slope;
};

const ball_burst_row_t& BallBurstRow(ball_burst_t burst);

void SpawnBallBurst(const ball_burst_row_t& row, const D3DXVECTOR3& p, uint32_t colour, float s, double delay,
                    int32_t pass);

// The plane a streak ring lies in: D = (sin a, 0, cos a) or (sin a, cos a, 0).
enum class streak_plane_t : uint8_t { horizontal, vertical };
void SpawnStreakRing(streak_plane_t plane, int n, float k, float q, double delay, const D3DXVECTOR3& p,
                     uint32_t colour, float s, int32_t pass);

// `count` shards of `texture`, their lengths × m1 and widths × m2.
struct shard_burst_t {
  const char* texture;
  float m1, m2;
};
void SpawnShardBurst(const shard_burst_t& shape, int count, float q, double delay, const D3DXVECTOR3& p,
                     uint32_t colour, float s1, float s2, int32_t pass);

}  // namespace hit_blocks
