/*
 * Throws a burst of blood sprites around a point, or makes a single splat, by feeding random or
 * fixed places and sizes to one shared sprite recipe, then plays the sounds.
 */
#include <cmath>
#include <numbers>

#include "effect/catalogue/thrust_hits/thrust_hits.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace blood_splash_local {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr double kLife = 0.7;
constexpr SpriteAnim kFrames{kSpriteHold, kLife, 0.25f, 0.25f, 4, 4, 4, 0, EaseLinear};

// One splash sprite of size k at `at` growing to 2 k; none of its set-up
// draws.
item_builder_t<CBBSprite> Splash(const char* texture, const D3DXVECTOR3& at, float k) {
  return a_sprite(kFrames, kLife, ItemParams(at, k, k, 0xFFFFFFFFu), 2)
                       .texture(texture)
                       .size_to(EaseLinear, 2 * k)
                       .envelope(0.1f, 0.8f)
                       .depth(false);
}

}  // namespace blood_splash_local

void SpawnBloodSplash(const D3DXVECTOR3& p, float b) {
  using namespace blood_splash_local;
  const float q = b / 3;
  for (int i = 0; i < 24; ++i) {
    // The square root crowds the drops less towards the centre than a plain fraction would: a draw
    // of 0.25 gives half the full reach. With b = 3, q is 1 and the reach is 3.8.
    const float rho = 3.8f * q * std::sqrt(RandomFraction());
    const float theta = kTwoPi * RandomFraction();
    const float phi = kTwoPi * RandomFraction();
    const float k = (0.5f + 0.5f * RandomFraction()) * q;
    // The bracketed vector has length 1, theta tilting it and phi turning it about the y axis, so
    // rho alone is the distance from p.
    const D3DXVECTOR3 at =
        p + rho * D3DXVECTOR3(std::cos(phi) * std::cos(theta), std::sin(theta), std::sin(phi) * std::cos(theta));
    // The last drop, i = 23, waits 0.74 s.
    Splash("blood_00", at, k).delay(0.28 + 0.02 * i);
  }
  Splash("blood_00", p, 2.8f * q);
  for (const char* name : {"ef098", "sb022", "sb023"}) PlaySoundEffect(name, 100, 0);
}

void SpawnBloodSplat(const D3DXVECTOR3& p, float b) {
  blood_splash_local::Splash("blood_01", p, 2.8f * b / 3);
  PlaySoundEffect("se089", 100, 0);
}
