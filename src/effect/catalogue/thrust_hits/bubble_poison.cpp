/*
 * Emits batches of bubble sprites at one point and sends each to a random end around a direction.
 * The constructor builds the matrix that Emit needs for the sideways part of the flight. The
 * spawners turn an angle into a unit direction in the xz plane and fix the colour as a template
 * argument.
 */
#include <cmath>
#include <new>
#include <numbers>

#include "effect/catalogue/thrust_hits/thrust_hits.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/random_points.h"
#include "field/geometry.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace bubble_poison_local {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr double kBubbleLife = 0.7;

// a + (b − a) r with a fresh r.
float Between(float a, float b) { return a + (b - a) * RandomFraction(); }

}  // namespace bubble_poison_local

CBubblePoison::CBubblePoison(const D3DXVECTOR3& p, const D3DXVECTOR3& d, uint32_t c, float s)
    : CTickEmitter(16, kInterval, kLife), position(p), direction(d), size(s), colour(c) {
  Register(kRegisterFreeSlot);
  RotateOnto(&turn, D3DXVECTOR3(0.0f, 1.0f, 0.0f), d);
  for (const char* name : {"ef807z", "ef703", "ef061"}) PlaySoundEffect(name, 100, 0);
}

void CBubblePoison::Emit(unsigned, double) {
  using namespace bubble_poison_local;
  static constexpr SpriteAnim kFrames{kSpriteHold, kBubbleLife, 0.5f, 0.5f, 2, 2, 4, 0, EaseLinear};
  for (int i = 0; i < kBubblesPerTick; ++i) {
    // The bubble's own size does not depend on the effect's size, which scales only the flight.
    const float k = Between(0.6f, 1.0f);
    a_sprite(kFrames, kBubbleLife, ItemParams(position, k, k, colour), 2)
        .texture("bubble_00")
        .move_to(EaseSqrt,
                 [&] {
                   const float theta = kTwoPi * RandomFraction();
                   D3DXVECTOR3 across;
                   // A vector in the xz plane is at right angles to the up axis, so after the turn
                   // it is at right angles to the direction.
                   const D3DXVECTOR3 around(std::cos(theta), 0.0f, std::sin(theta));
                   D3DXVec3TransformNormal(&across, &around, &turn);
                   const float length = Between(0.8f, 1.2f) * size;
                   const float spread = Between(0.0f, 0.6f);
                   // With size 2 a bubble travels 1.6 to 2.4 along the direction and at most 0.6 ×
                   // 2.4 = 1.44 aside.
                   return position + length * (direction + spread * across);
                 })
        .envelope(0.1f, 0.7f)
        .depth(false);
  }
}

}  // namespace efEffect

namespace bubble_poison_local {

template <uint32_t Colour>
void SpawnBubblePoisonOf(const D3DXVECTOR3& p, float s, float a) {
  // The effect registers itself in its constructor, so the pointer is not kept. An angle of 0
  // points along +z, π/2 along +x.
  new (std::nothrow) efEffect::CBubblePoison(p, D3DXVECTOR3(std::sin(a), 0.0f, std::cos(a)), Colour, s);
}

}  // namespace bubble_poison_local

void SpawnBubblePoisonGreen(const D3DXVECTOR3& p, float s, float a) {
  bubble_poison_local::SpawnBubblePoisonOf<0xC832C832u>(p, s, a);
}
void SpawnBubblePoisonOrange(const D3DXVECTOR3& p, float s, float a) {
  bubble_poison_local::SpawnBubblePoisonOf<0xC8C86432u>(p, s, a);
}
