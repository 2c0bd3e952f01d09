// The billowing smoke cloud the factory makes for ids without a row of their
// own (and 106, 108, 109). It never ends by itself and is handed back
// unregistered: its holder registers, moves, scales, colours, fades and
// deletes it; a caller that keeps nothing of it has it deleted (endless).
#pragma once

#include <cstdint>

#include "effect/resources/effect_assets.h"
#include "effect/shapes/resident_effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Pass 16, opacity (visible) 255, colour 0x80808080, left unregistered.
class CSmokeTest : public CResident<CEffect> {
 public:
  static constexpr double kInterval = 0.06;

  CSmokeTest(const D3DXVECTOR3& position, double density, float size);
  ~CSmokeTest() override;

  // While the opacity is not 0: one smoke cloud per 0.06 / density s the
  // step passed (step 0 while the time group is idle), around the position
  // at a spread from 3 × size toward 1. Draws per cloud: spread, two angles,
  // size, rise, then the cloud's. A density that is not a positive finite
  // number emits nothing. Always true.
  bool Update(double step) override;

  EffectAssets assets;  // "smoke_00"
  double density;
};

}  // namespace efEffect

// A CSmokeTest of density 1 at p (a size that is not finite counts as 0),
// or null.
efEffect::CSmokeTest* SpawnSmokeTest(const D3DXVECTOR3& p, float size);
