// The machine-gun shot: the muzzle flash, sparks and glow, a ball flying
// along the shot, and the bar effect its owner steps (it is never put in the
// effect table) that grows along the shot and reports the half of it next to
// the muzzle as its bounds.
#pragma once

#include <vector>

#include "effect/base/effect.h"
#include "effect/shapes/held_item.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {

class CMachineGun : public CEffect {
 public:
  // Elapsed time starts at `start_time`; not registered.
  CMachineGun(const D3DXVECTOR3& position, float length, double duration, double start_time, float direction,
              float thickness);

  void SetPosition(const float*) override {}
  void SetScale(float) override {}
  void SetColor(uint32_t) override {}
  void SetVisible(int32_t) override {}
  void SetSwitch(int32_t, int32_t) override {}
  void SetOption(int32_t, int32_t) override {}
  // False without a bar, once the duration is reached or when the bar ends.
  bool Update(double step) override;
  // The bar's rectangle less a fifth of its height at top and bottom, the
  // half at the muzzle end: its right half for a negative direction, else
  // its left half. Nothing without a bar.
  void AddBounds(std::vector<EffectBounds>& bounds) override;

  double duration;
  float direction;  // sign of the shot along world x
  held_item_t bar;
};

// The visible pieces at the request's position and the bar effect (length
// parameter 2, direction the x of the third vector, the request's start
// time); null when the bar effect cannot be made.
CMachineGun* SpawnMachineGunShot(const EffectRequest& request);

}  // namespace efEffect
