/*
 * Puts together a ground blow from flashes, one whirling blow object, and streaks and flames that
 * shoot up from rings around the centre. The two helpers each pick a random foot on the ground
 * ring and hand a self-running primitive to the item builder. SpawnRotateBlowPillars fires
 * everything in one call, and distances scale with its s.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/rock_bursts/rock_bursts.h"
#include "effect/catalogue/whirling_blow/whirling_blow.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace pillar_blow_parts {

namespace draw = efEffect::smoke_random;

const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);

// A point on the ground ring around `at` at distance d and angle θ.
D3DXVECTOR3 OnRing(const D3DXVECTOR3& at, float d, float theta) {
  return at + D3DXVECTOR3(d * std::cos(theta), 0.0f, d * std::sin(theta));
}

void SpawnRedStreak(const D3DXVECTOR3& at, float s) {
  // A zero draw puts the streak on the outer edge at s, and larger draws move it inwards towards s
  // / 2.
  const float d = s - draw::R() * s / 2.0f;
  const float theta = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 foot = OnRing(at, d, theta);
  a_primitive(0.5, ItemParams(foot, 0.03f * s, 0.25f * s, 0xC8C83232u), 5)
      .texture("ball_03")
      .stand_on(kUp)
      .depth(false)
      .size_to(EaseLinear, 0.03f * s, 0.5f * s)
      .move_to(EaseLinear, foot + D3DXVECTOR3(0.0f, 6.0f * s, 0.0f))
      .envelope(0.2f, 0.7f)
      .delay([] { return 0.8 * draw::T(); });
}

void SpawnOrangeFlame(const D3DXVECTOR3& at, float s) {
  // Each draw gets its own statement because C++ does not fix the order in which function
  // arguments are evaluated; folding them into the call could change which value each draw feeds.
  const double lifetime = 0.3 + 0.15 * draw::T();
  const float width = (0.04f * draw::R() + 0.02f) * 0.5f * s;
  const float length = (0.8f * draw::R() + 0.8f) * 0.5f * s;
  const float d = 1.4f * s - draw::R() * 0.7f * s;
  const float theta = draw::kTwoPi * draw::R();
  // Opacity 0.6 to 1 becomes a byte of 153 to 255, shifted above the fixed orange.
  const uint32_t argb = OpacityByte(0.6f + 0.4f * draw::R()) << 24 | 0xC85032u;
  const D3DXVECTOR3 foot = OnRing(at, d, theta);
  a_primitive(lifetime, ItemParams(foot, width, length, argb), 5)
      .texture("effect06")
      .stand_on(kUp)
      .move_to(EaseLinear, [&] { return foot + D3DXVECTOR3(0.0f, (1.5f * draw::R() + 3.0f) * s, 0.0f); })
      .envelope(0.2f, 0.8f)
      .delay([] { return 0.8 * draw::T(); });
}

}  // namespace pillar_blow_parts

uint32_t OpacityByte(float a) {
  const float byte = std::round(a * 255.0f);
  // Written as a negated test so that NaN, which fails every ordered comparison, also returns 0.
  // Both bounds are settled before the cast, since converting an out-of-range float is undefined.
  // For example, 0.5 gives 127.5, rounded to 128.
  if (!(byte > 0.0f)) return 0;
  return byte >= 255.0f ? 255u : static_cast<uint32_t>(byte);
}

void SpawnRotateBlowPillars(const D3DXVECTOR3& position, float s) {
  using namespace pillar_blow_parts;
  SpawnBlowFlashes(position, 0x64C86432u, 3.75f * s, nullptr);
  // The blow registers itself; the table owns it.
  new (std::nothrow) efEffect::CRotateBlow(position, 0, 0.9, s / 3.0f, s);
  for (int i = 0; i < 40; ++i) SpawnRedStreak(position, s);
  for (int i = 0; i < 40; ++i) SpawnOrangeFlame(position, s);
  PlayWhirlSounds();
  PlaySoundEffect("ef931", 100, 0);
  PlaySoundEffect("ef077", 100, 0);
}
