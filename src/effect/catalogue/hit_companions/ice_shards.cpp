// Ice shards flying out from the hit in the world's x/y plane.
#include <cmath>

#include "effect/catalogue/hit_companions/hit_companions.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/random_points.h"

namespace ice_shards_parts {

constexpr float kTwoPi = 6.2831855f;
constexpr int kShards = 12;

}  // namespace ice_shards_parts

void SpawnIceShards(const D3DXVECTOR3& p, float a, double delay) {
  using namespace ice_shards_parts;
  for (int n = 0; n < kShards; ++n) {
    // The one value serves both sides, so a shard is square, with `half` between 0.15 a and 0.3 a.
    // Its rotation is drawn separately and does not follow the flight direction.
    const float half = (0.15f + 0.15f * RandomFraction()) * a;
    const double lifetime = 0.4 + 0.1 * RandomFraction();
    BillboardParams params = ItemParams(p, half, half, 0xC86464C8);
    params.rotation = kTwoPi * RandomFraction();
    a_billboard(lifetime, params, 5)
        .texture("ice_01")
        .move_to(EaseSqrt,
                 [&] {
                   // Reach is drawn before direction. With a = 2 a draw of 0.5 gives 2 × 1.75 =
                   // 3.5, and the zero z below keeps the flight in the x/y plane.
                   const float reach = a * (1.4f + 0.7f * RandomFraction());
                   const float phi = kTwoPi * RandomFraction();
                   return p + reach * D3DXVECTOR3(std::sin(phi), std::cos(phi), 0.0f);
                 })
        .envelope(0.1f, 0.7f)
        .depth(false)
        .delay([&] { return FiniteDelay(delay) + 0.2 * RandomFraction(); });
  }
}
