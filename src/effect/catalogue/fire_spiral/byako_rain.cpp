/*
 * Lays out a whole rain of strikes in one call, by giving each flash, tiger pair, explosion and
 * sound its own delay. A strike's parts share the landing point q and the start time tau, so they
 * stay matched however the strikes overlap. The last strike begins at 2.175 s and its explosion at
 * 3.275 s.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/explosion/explosion.h"
#include "effect/catalogue/fire_spiral/fire_spiral.h"
#include "effect/catalogue/wind_shots/wind_shots.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace byako_rain_local {

constexpr int kStrikes = 30;
constexpr double kApart = 0.075;
constexpr int32_t kOrange = 1;  // the colour type of the tigers and explosions

// The flash on the floor where a strike lands: it grows to 7 × size in the
// first half of its life and keeps that size.
void FloorFlash(const D3DXVECTOR3& q, float s, double delay) {
  a_primitive(2.0, ItemParams(q, 0.0f, 0.0f, 0xF0C85032u), 5)
      .texture("ball_05")
      .then([s](CPrimitive& flash) {
        // The 0.5 is a fraction of the 2 s life, so the flash is full grown after 1 s, just as the
        // tigers set off.
        flash.size_channel.set(TweenVec2Fraction, EaseLinear);
        flash.size_channel.a[0] = flash.size_channel.a[1] = 7.0f * s;
        flash.size_channel.b[0] = 0.5f;
      })
      .envelope(0.5f, 0.95f)
      .depth(true)
      .delay(delay);
}

}  // namespace byako_rain_local

void SpawnByakoRain(const D3DXVECTOR3& p, float s) {
  using namespace byako_rain_local;
  for (int i = 0; i < kStrikes; ++i) {
    const double tau = kApart * i;
    // The root spreads the points evenly over the disc: a draw of 0.25 gives r = 10, so a quarter
    // of them fall in the inner quarter of the area.
    const float r = kByakoRainRadius * std::sqrt(draw::R());
    const float theta = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 q = p + D3DXVECTOR3(r * std::cos(theta), 0.0f, r * std::sin(theta));
    const D3DXVECTOR3 sky = q + D3DXVECTOR3(5.0f, 20.0f, 0.0f);
    FloorFlash(q, s, tau);
    for (int k = 0; k < 2; ++k)
      if (auto* tiger = new (std::nothrow) efEffect::CByako(sky, q, kOrange, 0.1, 2.0f * s))
        tiger->elapsed = -(tau + 1.0);
    if (i % 2 == 0)
      for (const char* sound : {"ef044", "ef082", "ef933"}) PlaySoundEffect(sound, 100, tau + 1.0);
    const uint8_t loud = i % 3 == 0 ? 1 : 0;
    // Starts 0.1 s after the tigers, the same 0.1 that they are given above.
    if (auto* blast = new (std::nothrow) efEffect::CExplosion(&q.x, 8.0f * s, loud, 0.3f, kOrange))
      blast->elapsed = -(tau + 1.1);
  }
  for (const double delay : {0.0, 0.9, 1.8})
    for (const char* sound : {"ef077", "ef147", "ef148"}) PlaySoundEffect(sound, 100, delay);
  PlaySoundEffect("ef104", 100, 0);
}
