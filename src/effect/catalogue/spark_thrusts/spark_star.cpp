/*
 * Builds the star by calling SpawnSparkBalls in a loop with freshly drawn shape, alpha and
 * lifetime for each streak. The draws are separate statements, which fixes their order; a refused
 * streak skips its delay draw and so shifts all the draws after it.
 */
#include "effect/catalogue/spark_thrusts/spark_thrusts.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/billboard.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"

namespace spark_star_local {

namespace draw = efEffect::smoke_random;

constexpr int kStreaks = 24;

}  // namespace spark_star_local

void SpawnSparkStar(const D3DXVECTOR3& p, uint32_t colour, float s) {
  namespace draw = spark_star_local::draw;
  const uint32_t rgb = colour == 0 ? 0xFFFFFFu : colour;
  for (int i = 0; i < spark_star_local::kStreaks; ++i) {
    // With s = 1 and a draw of 0.4 the length is 2 × 1.5 × 0.35 = 1.05.
    const float length = (1.6f + draw::R()) * 1.5f * 0.35f * s;
    const float width = (0.002f + 0.018f * draw::R()) * length;
    const float rotation = draw::kTwoPi * draw::R();
    const float pivot_y = 2.7f + 0.5f * draw::R();
    const double lifetime = 0.4 + 0.1 * draw::R();
    const uint32_t alpha = 160u + draw::W() % 80u;
    // A negative elapsed time is the start delay.
    if (CBillboard* streak =
            SpawnSparkBalls(p, WithAlpha(rgb, alpha), length, width, rotation, pivot_y, lifetime))
      streak->elapsed = -0.2 * draw::R();
  }
}
