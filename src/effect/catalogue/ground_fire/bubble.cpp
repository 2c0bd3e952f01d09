/*
 * Makes one bubble sprite that climbs along a swaying path while it grows from a fifth of its
 * final size.
 */
#include "effect/catalogue/ground_fire/ground_fire.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/random_points.h"
#include "plib/xorshift_int.h"

CBBSprite* SpawnBubble(const D3DXVECTOR3& p, float s) {
  const float h = (0.4f + 0.2f * RandomFraction()) * s;
  return a_sprite(kRisingBubbleSheet, 1.8, ItemParams(p, 0.2f * h, 0.2f * h, 0xC8C86496u), 5)
      .texture("bubble_00")
      .then([&](CBBSprite& bubble) {
        // An even draw sways towards -x first, an odd one towards +x.
        const float b = plovik::Xorshift::random_int() % 2 == 0 ? -s : s;
        const D3DXVECTOR3 to = p + D3DXVECTOR3(0.0f, 4.0f * s, 0.0f);
        const float sway = (0.6f + 0.4f * RandomFraction()) * b;
        // The channel is filled by hand because TweenSway needs two vectors: a is the end point, b
        // the sideways swing. The wobble is zero at the end of life, so the bubble still arrives
        // at `to`.
        bubble.position_channel.set(TweenSway, EaseLinear);
        bubble.position_channel.a[0] = to.x;
        bubble.position_channel.a[1] = to.y;
        bubble.position_channel.a[2] = to.z;
        bubble.position_channel.b[0] = sway;
        bubble.position_channel.b[1] = 0.0f;
        bubble.position_channel.b[2] = 0.0f;
      })
      .size_to(EaseLinear, h)
      .item();
}
