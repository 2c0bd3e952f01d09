/*
 * Builds bursts of thin quads that keep to an axis while they turn to the camera. The public
 * functions choose a plane or a shard shape and pass 5, then hand over to SpawnStreakRing or
 * SpawnShardBurst, which set up one item per turn of the loop. In both, the first extent shrinks
 * to a third while the second grows from nothing, and q scales the lifetime together with the
 * random part of the delay. The callbacks in each builder chain draw random numbers, so the order
 * of the chain is also the order of the draws.
 */
#include <cmath>

#include "effect/catalogue/hit_blocks/hit_block_recipes.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/random_points.h"

namespace hit_blocks {

namespace {

// A primitive of the blocks: along its axis, turned about it to the viewer.
item_builder_t<CPrimitive> a_hit_primitive(double lifetime, const BillboardParams& params, int32_t pass) {
  auto item = a_primitive(lifetime, params, pass);
  // Both flags are set through then(), so callers can go on chaining further steps on the returned
  // item.
  item.then([](CPrimitive& primitive) {
    primitive.align_to_axis = 1;
    primitive.face_camera = 1;
  });
  return item;
}

constexpr shard_burst_t kHitShards{"hit2", 1.0f, 1.0f};
constexpr shard_burst_t kBallShards{"ball_03", 0.5f, 1.7f};
constexpr int kHitShardCount = 12;

}  // namespace

void SpawnStreakRing(streak_plane_t plane, int n, float k, float q, double delay, const D3DXVECTOR3& p,
                     uint32_t colour, float s, int32_t pass) {
  for (int i = 0; i < n; ++i) {
    // The same angle turns the quad and sets its direction in the ring, which keeps the two in
    // step.
    const float a = kTurn * RandomFraction();
    const float l = (0.8f + 0.4f * RandomFraction()) * s;
    const D3DXVECTOR3 d = plane == streak_plane_t::horizontal ? D3DXVECTOR3(std::sin(a), 0.0f, std::cos(a))
                                                              : D3DXVECTOR3(std::sin(a), std::cos(a), 0.0f);
    // With s = 2, k = 1 and a length draw of 0.5, l is 2: the streak starts 0.42 by 0 and ends
    // 0.14 by 2.
    BillboardParams params = ItemParams(p, 0.21f * k * l, 0.0f, colour);
    params.rotation = a;
    a_hit_primitive(0.35 * q, params, pass)
        .texture("hit2")
        .size_to(EaseLinear, 0.07f * k * l, l)
        .move_to(EaseLinear,
                 [&] {
                   // The factor is negative, so the target lies on the other side of p from d.
                   // With s = 2 and a draw of 0.5 the streak travels 1.5 × 2 = 3 against d while
                   // its axis stays d.
                   const float v = -(1.2f + 0.6f * RandomFraction()) * s;
                   return p + v * d;
                 })
        .envelope(0.0f, 0.7f)
        .delay([&] { return delay + 0.05 * q * RandomFraction(); })
        .axis(d)
        .depth(false);
  }
}

void SpawnShardBurst(const shard_burst_t& shape, int count, float q, double delay, const D3DXVECTOR3& p,
                     uint32_t colour, float s1, float s2, int32_t pass) {
  for (int i = 0; i < count; ++i) {
    const float a = kTurn * RandomFraction();
    const float l = (1.4f + 0.7f * RandomFraction()) * s1 * shape.m1;
    // s2 sets both this extent and the distance travelled below, while s1 touches the length
    // alone. For the ball shape at s1 = s2 = 2, draws of 0.5 give l = 1.75 and w = 1.7.
    const float w = (0.4f + 0.2f * RandomFraction()) * s2 * shape.m2;
    BillboardParams params = ItemParams(p, l, 0.0f, colour);
    params.rotation = a;
    // The move_to callback fills this in and the axis callback reads it later in the same chain,
    // so move_to has to come before axis. Straight up is just the value held until then.
    D3DXVECTOR3 d(0.0f, 1.0f, 0.0f);
    a_hit_primitive(0.35 * q, params, pass)
        .texture(shape.texture)
        .size_to(EaseLinear, l / 3.0f, w)
        .move_to(EaseLinear,
                 [&] {
                   const float v = -(1.2f + 0.6f * RandomFraction()) * s2;
                   d = RandomDirection();
                   return p + v * d;
                 })
        .envelope(0.0f, 0.8f)
        .delay([&] { return delay + 0.05 * q * RandomFraction(); })
        .axis([&] { return d; })
        .depth(false);
  }
}

}  // namespace hit_blocks

void SpawnHit2Primitives1(int n, float k, float q, double delay, const D3DXVECTOR3& p, uint32_t colour,
                          float s) {
  hit_blocks::SpawnStreakRing(hit_blocks::streak_plane_t::horizontal, n, k, q, delay, p, colour, s,
                              hit_blocks::kHitPass);
}

void SpawnHit2Primitives3(int n, float k, float q, double delay, const D3DXVECTOR3& p, uint32_t colour,
                          float s) {
  hit_blocks::SpawnStreakRing(hit_blocks::streak_plane_t::vertical, n, k, q, delay, p, colour, s,
                              hit_blocks::kHitPass);
}

void SpawnHit2Primitives2(const D3DXVECTOR3& p, uint32_t colour, float length_size, float spread_size,
                          float q, double delay) {
  hit_blocks::SpawnShardBurst(hit_blocks::kHitShards, hit_blocks::kHitShardCount, q, delay, p, colour,
                              length_size, spread_size, hit_blocks::kHitPass);
}

// The count comes from the caller here, and 0 or less makes no shards because the loop never
// starts.
void SpawnBall03Primitives(int n, float q, double delay, const D3DXVECTOR3& p, uint32_t colour,
                           float length_size, float spread_size) {
  hit_blocks::SpawnShardBurst(hit_blocks::kBallShards, n, q, delay, p, colour, length_size, spread_size,
                              hit_blocks::kHitPass);
}
