// The god power: a charged thrust along a direction. White cone-shaped rings
// gather along the direction while the power charges, then the blow lands
// with a thrust hit and a spark star, a fan of motes in twelve colours shoots
// out along the direction and three rings rush back to the origin while
// widening.
#pragma once

#include <cstdint>

#include "effect/shapes/milestone_effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered at construction, which makes the charge rings (0.15 s apart,
// the odd ones with "ef109" and "ef70z"); the blow lands when the elapsed
// time reaches 0.15 s per charge ring. Then one mote per 0.02 s (24) and one
// return ring per 0.1 s (3); it ends when all are made. Draws: the blow's
// spark star and thrust hit, nothing for motes and rings.
class CGodPower : public CMilestoneEffect {
 public:
  static constexpr double kChargeInterval = 0.15;
  static constexpr double kMoteInterval = 0.02;
  static constexpr double kRingInterval = 0.1;
  static constexpr int32_t kMotes = 24;
  static constexpr int32_t kRings = 3;
  // Charge rings beyond this are not made (the count comes from callers).
  static constexpr int32_t kMostChargeRings = 64;

  // `direction` is normalised; a zero or non-finite one points along +z.
  CGodPower(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, int32_t charge_rings, float size);

  double charge_time;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float size;
  int32_t motes_made = 0;
  int32_t rings_made = 0;

 protected:
  bool Run(double step) override;

 private:
  void Blow() const;
  void Mote();
  void ReturnRing();
};

}  // namespace efEffect

// A god power along (sin a, 0, cos a) with two charge rings at p, size s.
void SpawnGodPowerToward(const D3DXVECTOR3& p, float s, float a);

// A slow blue "ball_03" swell lying flat at p for 1 s under a god power
// straight up with six charge rings, size s.
void SpawnGodPowerFlash(const D3DXVECTOR3& p, float s);
