// The curse rain: 700 dark slanted drops falling over a disc about a point,
// 350 a second, over a long sound bed; and the charge burst, a one-shot
// gathering of lights, rings, ring meshes and wind swirls above a point.
// Random values come from the program-wide engine.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16; only spawns. The constructor queues the whole sound
// bed (to 2.75 s). Each update lets fall one drop per tick of 1/350 s it
// passed, each a dark slash impact at a point of the disc of radius 22, and
// ends in the update that lets the 700th fall.
class CCurseRain : public CEffect {
 public:
  static constexpr int32_t kDrops = 700;
  static constexpr double kDropInterval = 1.0 / 350.0;
  static constexpr float kRadius = 22.0f;

  CCurseRain(const D3DXVECTOR3& position, float size);
  bool Update(double step) override;

  D3DXVECTOR3 position;
  float size;
  int32_t count = 0;
};

}  // namespace efEffect

// The charge burst at `position` raised by `height`: two gathering lights,
// five flat rings, three ring meshes, two counter-turning flared rings on the
// ground and ten wind swirls; five sounds.
void SpawnChargeBurst(const D3DXVECTOR3& position, float size, float height);
