// The lightning column: a scrolling beam between four volts with glows at
// its foot, then for 0.4 s widening rings with ground circles and bolts
// radiating from the centre in the plane facing the camera, with flickering
// sparks; and the ring of orange pillars round a larger one.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16. On construction its beam, glows, volts, three
// flashes and seven sounds. Per 0.08 s up to 0.4 s a ring and a ground circle (draws:
// the ring's angle); per 0.02 s (draws: radius, angle, the two bolts'
// widths, then per spark its size and distance) two bolts and six sparks.
// Ends in the update of its twentieth 0.02 s tick.
class CHoumeizan : public CEffect {
 public:
  static constexpr int32_t kTicks = 20;

  CHoumeizan(const D3DXVECTOR3& position, float size);
  bool Update(double step) override;

  double piece_lifetime = 1.0;
  D3DXVECTOR3 position;
  float size;
  int32_t ticks_done = 0;

 private:
  void Ring();
  void Discharge(const D3DXMATRIX& facing);
};

}  // namespace efEffect

// A size of 0 becomes 6.
float ColumnSize(float size);

// The spawners below take a size that is not finite as 0, so as 6.

// Two "circle_11" flashes 0.08 s apart and a "circle_04" flash, then a
// lightning column (size 0 becomes 6).
void SpawnHoumeizan(const D3DXVECTOR3& position, float size);

// The same flashes in orange, five orange pillars on a circle of radius s
// about the position starting after 0.2 s, and one of 1.5 s at it (size 0
// becomes 6).
void SpawnHoumeizanRing(const D3DXVECTOR3& position, float size);
