// The ice needle row: crystals that shoot up one after another along a line
// on the ground, each pair with its glows, wind rings and flash, and that
// shatter when their life is over.
#pragma once

#include <cstdint>

#include "effect/resources/effect_assets.h"
#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// One crystal pair every 0.05 s, 1.5 L apart along the direction, until the
// count is made; "ef095" and "ef376" in every step from 0.5 s on. Registered
// in pass 5; ends when the last crystal's life is over.
class CIceNeedle2 : public CTickEmitter {
 public:
  static constexpr double kPieceLifetime = 0.5;
  static constexpr double kInterval = 0.05;
  // The most crystals a row makes: each is a dozen pieces, and battle data
  // may ask for a row of any length.
  static constexpr int32_t kMaxCrystals = 20;

  // A count outside 0..kMaxCrystals is taken as its nearest end.
  CIceNeedle2(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, int32_t count, float size);

  bool Update(double step) override;

  EffectAssets assets;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float size;  // L
  int32_t count;

 protected:
  // Crystal `emitted`, its flashes staggered by 0.08 s per tick of the step.
  void Emit(unsigned tick, double step) override;
  bool Going() const override;
};

}  // namespace efEffect

// √(4t) below t = 0.25, then 1: the row's crystals reach their height in the
// first quarter of their life.
float EaseRootQuarter(double t);

// A row from `position` along (sin θ, 0, cos θ): one crystal per five units of
// the size (at least one, at most the row's cap), of size 0.5 n + 3.
void SpawnIceNeedles(const D3DXVECTOR3& position, float size, float theta);
