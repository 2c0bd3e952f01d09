// A ball of lightning: short volts shot from a centre in random directions,
// reaching further as the ball grows, with blinking sparks thrown out.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CThunderBall : public CEffect {
 public:
  // Registered in pass 16 (it only spawns).
  CThunderBall(const D3DXVECTOR3& centre, uint8_t alternate_look, double lifetime, float radius,
               float width_factor);
  // A volt (and two sparks) every 0.015 s; ends after trunc(lifetime × 35)
  // volts.
  bool Update(double step) override;

  double lifetime;
  D3DXVECTOR3 centre;
  float radius;
  float width_factor;
  float scale;
  int32_t bolts_emitted = 0;
  int32_t sparks_on = 1;
  uint8_t alternate_look;
};

// Plays "ef153" and starts a ball in the alternate look at `position`.
CThunderBall* SpawnThunderBall(const D3DXVECTOR3& position);
