/*
 * Builds short-lived textured quads for sparks, streaks and smoke. Each spawner fills a parameter
 * block with the starting look, then runs a builder chain that adds the texture, the tweens and
 * the fade. Sizes and pivots in the block are where the item begins; size_to and pivot_to name
 * where it ends. Random values are pulled in statement order, so moving a line that draws changes
 * which word feeds which quantity.
 */
#include "effect/smoke/smoke_spawners.h"

#include <cmath>

#include "effect/recipes/item_builder.h"
#include "effect/render/primitive.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

namespace {

// The spark_ball image's left quarter, upright and flipped.
constexpr float kSparkUv[4] = {0.0f, 0.0f, 0.25f, 1.0f};
// The two v values are swapped, 1 then 0, which mirrors the image vertically over the same u
// range.
constexpr float kSparkUvFlipped[4] = {0.0f, 1.0f, 0.25f, 0.0f};

// Sets only the vertical pivot and leaves the horizontal one as ItemParams made it. uv must point
// to four floats.
BillboardParams SparkParams(const D3DXVECTOR3& p, uint32_t colour, float width, float height, float rotation,
                            float pivot_y, const float uv[4]) {
  BillboardParams params = ItemParams(p, width, height, colour);
  params.pivot[1] = pivot_y;
  params.rotation = rotation;
  for (int i = 0; i < 4; ++i) params.uv[i] = uv[i];
  return params;
}

}  // namespace

CBillboard* SpawnSparkBalls(const D3DXVECTOR3& p, uint32_t colour, float height, float width, float rotation,
                            float pivot_y, double lifetime) {
  // The public signature takes height before width and SparkParams takes width first; both are
  // floats, so a swap would compile unnoticed.
  return a_billboard(lifetime, SparkParams(p, colour, 0.7f * width, 0.7f * height, rotation, 0.0f, kSparkUv),
                     5)
      .texture("spark_ball")
      .size_to(EaseSqrt, width, height)
      .pivot_to(EaseSqrt, 0.0f, pivot_y)
      .envelope(0.1f, 0.8f)
      .depth(false)
      .item();
}

CBillboard* SpawnSparkBallInward(const D3DXVECTOR3& p, uint32_t colour, float height, float width,
                                 float rotation, float start_pivot_y, double lifetime) {
  // The square root does most of the shrinking early, while the square holds the pivot back and
  // then speeds it up. A width of 10 ends at 4.
  return a_billboard(lifetime,
                     SparkParams(p, colour, width, height, rotation, start_pivot_y, kSparkUvFlipped), 5)
      .texture("spark_ball")
      .size_to(EaseSqrt, 0.4f * width, 0.4f * height)
      .pivot_to(EaseSquare, 0.0f, 0.4f)
      .envelope(0.2f, 0.9f)
      .depth(false)
      .item();
}

CPrimitive* SpawnBall03Streak(const D3DXVECTOR3& start, const D3DXVECTOR3& direction, float distance,
                              uint32_t colour, float width, float height, double lifetime) {
  // distance counts in lengths of direction: with a unit vector 5 means 5 units, with a vector of
  // length 2 it means 10.
  return an_item<CPrimitive>(lifetime, ItemParams(start, 0.7f * width, 0.7f * height, colour), 2, direction)
      .then([](CPrimitive& item) { item.face_camera = 1; })
      .texture("ball_03")
      .size_to(EaseSqrt, width, height)
      .move_to(EaseSqrt, start + distance * direction)
      .envelope(0.1f, 0.8f)
      .depth(false)
      .item();
}

bool SpawnSmokeCloud(const D3DXVECTOR3& p, uint32_t colour, float scale, const D3DXVECTOR3* drift,
                     double start_time, double time_divisor) {
  // A zero or broken divisor would give clouds that never end.
  if (!(time_divisor > 0) || !std::isfinite(time_divisor)) return true;
  // Drawn once for all three clouds, so the ring turns at random but stays evenly spaced.
  const float start_angle = draw::kTwoPi * draw::R();
  for (int i = 0; i < 3; ++i) {
    const float b = (0.4f + 0.2f * draw::R()) * scale;
    const float rho = draw::kTwoPi * draw::R();
    // With a time_divisor of 2 a cloud lives from 0.4 up to 0.6 seconds.
    const double lifetime = (0.8 + 0.4 * draw::T()) / time_divisor;
    BillboardParams params = ItemParams(p, b, b, colour);
    params.rotation = rho;
    const float phi = start_angle + static_cast<float>(i) * 2.0943952f;
    // Speed, rise and turn are drawn inside lambdas because a refused item must leave those words
    // in the engine; as locals they would shift all later draws.
    a_billboard(lifetime, params, 2)
        .texture("smoke_00")
        .current_alpha(0u)
        .then([&](CBillboard& item) { item.elapsed = start_time; })
        .fly(
            EaseLinear,
            [&] {
              // The outward speed is 1.5 to 2.5 times scale, but drift is added as given,
              // unscaled.
              const float c = 1.5f + draw::R();
              D3DXVECTOR3 v(c * scale * std::cos(phi), 0.0f, c * scale * std::sin(phi));
              return drift ? v + *drift : v;
            },
            [&] { return D3DXVECTOR3(0.0f, 3.0f * draw::R() * scale, 0.0f); })
        .size_to(EaseLinear, 2.4f * b)
        .rotate_to(EaseLinear, [&] { return rho + draw::kHalfPi * draw::R() - draw::kQuarterPi; })
        .envelope(0.2f, 0.7f)
        .depth(false);
  }
  return true;
}

CBillboard* SpawnSmokeBillboard(const D3DXVECTOR3& p, uint32_t colour, float size, const D3DXVECTOR3* drift) {
  const float s = (0.4f + 0.2f * draw::R()) * size;
  // Kept apart from the size draw, since the order of draws inside one argument list would not be
  // fixed.
  const double lifetime = 0.7 + 0.2 * draw::T();
  return a_billboard(lifetime, ItemParams(p, s, s, colour), 2)
      .texture("smoke")
      .then([&](CBillboard& item) {
        if (!drift) return;
        // DriftVec3 eases seconds, not a life fraction, so drift is a velocity: a y of 2 lifts the
        // puff 1.6 in 0.8 seconds.
        item.position_channel.set(DriftVec3, EaseLinear);
        item.position_channel.a[0] = drift->x;
        item.position_channel.a[1] = drift->y;
        item.position_channel.a[2] = drift->z;
      })
      .size_to(EaseLinear, 2.0f * s)
      .envelope(0.15f, 0.7f)
      .depth(false)
      .item();
}
