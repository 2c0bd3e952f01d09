// The resonance: a short flash, then seven ring pulses running through a
// rainbow, each a flat ring that widens and turns to the next colour and a
// thin ring band that spreads and flattens; and the shock hit, a hit flash
// with two facing rings, a burst of streaks and running lightning.
#pragma once

#include <cstdint>

#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16; it draws nothing itself. A pulse every 0.09 s of
// its life (every one a step passed), the seventh ending it at once.
class CResonance : public CTickEmitter {
 public:
  static constexpr uint32_t kPulses = 7;
  static constexpr uint32_t kColours[kPulses] = {0xC8C83232u, 0xC8C86432u, 0xC8969632u, 0xC832C832u,
                                                 0xC86464C8u, 0xC83232C8u, 0xC8643296u};

  // Starts the two "circle_11" flashes (the second 0.08 s later) and
  // registers.
  CResonance(const D3DXVECTOR3& position, float size);

  // Pulses spawned so far, 0 to 7.
  uint32_t pulses() const { return emitted; }

  D3DXVECTOR3 position;
  float size;

 protected:
  void Emit(unsigned tick, double step) override;
};

}  // namespace efEffect

// The resonance at `position` with its six sounds.
void SpawnResonance(const D3DXVECTOR3& position, float size);

// The shock hit at p: everything starts d + 0.1 s from now but the running
// lightning, whose bolts start at d.
void SpawnShockHit(const D3DXVECTOR3& p, float size, double delay);
