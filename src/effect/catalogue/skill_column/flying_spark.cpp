/*
 * Builds one spark billboard that flies off in a random direction, with its brightness, texture
 * and reach drawn afresh.
 */
#include "effect/catalogue/skill_column/skill_column.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/easing.h"
#include "effect/tween/random_points.h"

namespace efEffect {

CBillboard* SpawnFlyingSpark(const D3DXVECTOR3& p, uint32_t colour, float distance, float half_size,
                             bool depth_test, double lifetime) {
  namespace draw = smoke_random;
  // The alpha is drawn from 128 to 254, as the remainder is at most 126. It is set on the current
  // colour and then copied to the base colour, so that both hold the same value; the copy must
  // come second.
  return a_billboard(lifetime, ItemParams(p, half_size, half_size, colour), 5)
      .current_alpha([] { return 128u + draw::W() % 127u; })
      .then([](CBillboard& spark) { spark.base.colour = spark.current.colour; })
      .then([](CBillboard& spark) { LoadEffectTexture(&spark.texture, (draw::W() & 1u) == 0 ? "ball_03" : "ball_05"); })
      .move_to(EaseSqrt,
               [&] {
                 const float reach = distance * (0.8f + 0.4f * draw::R());
                 return p + reach * RandomDirection();
               })
      .envelope(0.4f, 0.65f)
      .depth(depth_test)
      .item();
}

}  // namespace efEffect
