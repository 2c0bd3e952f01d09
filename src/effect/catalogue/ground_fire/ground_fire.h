// A patch of ground that burns (rising flames) or smoulders (grey smoke) for
// as long as its owner wants, and the bubble that wobbles up out of water.
#pragma once

#include <cstdint>

#include "effect/render/billboard.h"
#include "effect/render/sprite_sheet.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/tween/easing.h"
#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

// Position tween: with f = elapsed / lifetime, base + e(f) × (A − base) +
// sin(3πf) × (0.2 + 0.8 f) × B: a straight move to A wobbling along B, the
// wobble growing from 0.2 B to B. Always goes on.
bool TweenSway(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
               const float* a, const float* b);

namespace efEffect {

// Pass 5, never registered and never ending by itself: its owner steps it
// (elapsed += dt, then Update) and switches it off with SetColor (alpha 0) or
// SetVisible(0); the update after that returns false. Emits one rising
// "smoke_00" particle per tick of 0.06 s: a flame of 0.6 s in pass 5, or a
// smoke puff of 3 s in pass 2.
class CGroundFire : public CTickEmitter {
 public:
  static constexpr double kEmitInterval = 0.06;
  static constexpr double kFlameLifetime = 0.6;
  static constexpr double kSmokeLifetime = 3.0;

  CGroundFire(const float position[3], uint32_t colour, bool flames, float size, float spread);

  void SetColor(uint32_t colour) override;
  void SetVisible(int32_t visible) override;

  // The elapsed time each new particle starts with (the pre-warm sets it).
  float pre_run_age = 0.0f;
  D3DXVECTOR3 position;
  float size;
  float spread;
  uint32_t colour;
  bool flames;
  bool ended = false;

 protected:
  void Emit(unsigned tick, double step) override;
  bool Going() const override;
};

}  // namespace efEffect

// The one-particle flame of a ground fire. (Not the request's row of ground
// flames, SpawnGroundFlame: a different effect that shares its original
// name.) Half size (0.6 + 0.3 u) s, scattered within s around q, rising
// s + (0.75 + 0.5 u) × spread / 2 over its life while it grows 2.4 times and
// fades in and out; its elapsed time starts at `age`. Pass 5. Draws five
// fractions (the last only when the billboard was made). The billboard, or
// null.
CBillboard* SpawnGroundFireFlame(const D3DXVECTOR3& q, uint32_t colour, float s, float spread,
                                 double lifetime, double age);
// The same particle in pass 2, for smoke.
CBillboard* SpawnGroundSmokePuff(const D3DXVECTOR3& q, uint32_t colour, float s, float spread,
                                 double lifetime, double age);

// A burning patch (0xA0C85032, spread 4 s), pre-warmed for 0.6 s; null when
// it cannot be made. The caller owns it.
efEffect::CGroundFire* SpawnGroundFire(const D3DXVECTOR3& p, float s);
// A smouldering patch (0xA0A0A0A0, spread 12 s + 15), pre-warmed for 3 s.
efEffect::CGroundFire* SpawnGroundSmoke(const D3DXVECTOR3& p, float s);

// The bubble's sheet: 2 × 2 cells played once over its 1.8 s, t³-eased.
inline constexpr SpriteAnim kRisingBubbleSheet{kSpriteHold, 1.8, 0.5f, 0.5f, 2, 2, 4, 0, EaseCube};

// One "bubble_00" sprite rising 4 s from p over 1.8 s while it sways to one
// side (at random) and grows to (0.4 + 0.2 u) s. The sprite, or null.
CBBSprite* SpawnBubble(const D3DXVECTOR3& p, float s);
