/*
 * Makes a cure out of pairs of small particles that rise and spin around a unit. The constructor
 * registers the effect, asks for its textures and starts the sound; each update then spawns a
 * cross and a ball per tick until the elapsed time runs out. Random values are drawn in a set
 * order, so moving one draw changes all that follow it. The cure fall sets sixty streaks going and
 * starts a cure behind them by giving it a negative elapsed time.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/cures/cures.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/afterimage.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace cures_local {

namespace draw = efEffect::smoke_random;

constexpr double kSpeed = efEffect::CCureBadStatus::kSpeed;
constexpr float kSixPi = 18.849556f;

}  // namespace cures_local

namespace efEffect {

CCureBadStatus::CCureBadStatus(const D3DXVECTOR3& p, uint32_t argb, float radius, float size)
    : CEffect(16),
      position(p),
      unit(size * 0.25f),
      spread(radius),
      colour(argb),
      tinted((argb & 0x00FFFFFFu) != 0) {
  Register(kRegisterFreeSlot);
  for (const char* name : {"ball_03", "cross_00"}) assets.AddTexture(name);
  PlaySoundEffect("ef109", 100, 0.0);
}

CCureBadStatus::~CCureBadStatus() = default;

bool CCureBadStatus::Update(double step) {
  using namespace cures_local;
  const bool flat = spread > 1.0f;
  // The flat layout triples the count before the cap, so a long step still makes at most
  // kMaxTicksPerUpdate pairs. The interval is 0.04 / 1.7, about 0.024 s.
  const unsigned ticks =
      std::min(CountTicks(0.04 / kSpeed, elapsed, step) * (flat ? 3u : 1u), kMaxTicksPerUpdate);
  const float s = unit;
  for (unsigned i = 0; i < ticks; ++i) {
    const double lifetime = (0.4 + 0.2 * draw::T()) / kSpeed;
    const float particle = (0.19999999f * draw::R() + 0.5f) * s;
    for (int k = 0; k < 2; ++k) {
      D3DXVECTOR3 q;
      if (flat) {
        const float d = std::sqrt(draw::R()) * spread;
        const float a = draw::kTwoPi * draw::R();
        // Drawn in a statement of its own, since C++ leaves the order of two draws within one
        // expression open.
        const float root = std::sqrt(draw::R());
        q = D3DXVECTOR3(position.x + d * std::cos(a), position.y + root * 4.0f * s * draw::R(),
                        position.z + d * std::sin(a));
      } else {
        const float d = std::sqrt(draw::R()) * 4.0f * s;
        const float a = draw::kTwoPi * draw::R();
        const float b = draw::kTwoPi * draw::R();
        q = D3DXVECTOR3(position.x + d * std::cos(b) * std::cos(a), position.y + d * std::sin(a),
                        position.z + d * std::sin(b) * std::cos(a));
      }
      // With unit a quarter of the size, this lifts the point by 0.7 sizes in both layouts.
      q.y += 0.7f * 4.0f * s;
      const float half = k == 0 ? 2.0f * particle : 0.5f * particle;
      an_item<CBBAfter>(lifetime, ItemParams(q, half, half, colour), tinted ? 5 : 2)
          .texture(k == 0 ? "cross_00" : "ball_03")
          .move_to(EaseSquare, [&] { return q + D3DXVECTOR3(0.0f, (2.0f * draw::R() + 4.0f) * s, 0.0f); })
          .rotate_to(EaseSquare, kSixPi)
          .envelope(0.2f, 0.7f)
          .depth(false)
          .then([&](CBBAfter& after) {
            after.interval = 0.1 / kSpeed;
            after.afterimage_lifetime = lifetime;
          });
    }
  }
  return elapsed < 0.7 / kSpeed;
}

}  // namespace efEffect

efEffect::CCureBadStatus* SpawnCureBadStatusWhite(const D3DXVECTOR3& p, float size) {
  // A spread of exactly 1 is not above 1, so this cure takes the ball layout.
  return new (std::nothrow) efEffect::CCureBadStatus(p, 0x78FFFFFFu, 1.0f, size);
}

void SpawnCureFall(const D3DXVECTOR3& p, float size) {
  using namespace cures_local;
  for (int i = 0; i < 60; ++i) {
    const float d = std::sqrt(draw::R()) * size;
    const float a = draw::kTwoPi * draw::R();
    const float h = (0.29999995f * draw::R() + 1.2f) * size;
    const float w = (0.02f * draw::R() + 0.02f) * size;
    const D3DXVECTOR3 ground(p.x + d * std::cos(a), p.y, p.z + d * std::sin(a));
    a_primitive(0.7, ItemParams(ground + D3DXVECTOR3(0.0f, h, 0.0f), w, 2.0f * w, 0x786464C8u), 5)
        .texture("ball_02")
        .move_to(EaseSquare, ground)
        .size_to(EaseLinear, 3.0f * w, 12.0f * w)
        .colour_to(EaseLinear, 0xC86464C8u)
        .envelope(0.1f, 0.7f)
        .stand_on(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
        .depth(true)
        .delay(0.01 * i);
  }
  // The last streak starts at 0.59 s, just ahead of the cure at 0.6 s. A size of 8 gives a spread
  // of 8 and a cure size of 2; at a size of 1 or less the spread no longer counts as flat.
  if (auto* cure =
          new (std::nothrow) efEffect::CCureBadStatus(p, 0x78FFFFFFu, size, std::max(1.0f, size / 4.0f)))
    cure->elapsed = -0.6;
}
