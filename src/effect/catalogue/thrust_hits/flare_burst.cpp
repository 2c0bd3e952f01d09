#include "effect/catalogue/thrust_hits/thrust_hits.h"

namespace efEffect {

CFlareBurst::CFlareBurst(const D3DXVECTOR3& p, double lifetime, double start_time, float d, float s)
    : CBoundsQuadEffect(16, start_time) {
  const float at[3] = {p.x, p.y, p.z};
  bounds_quad.reset(MakeBoundsQuad(lifetime, at, 1.4f * s, 1.2f * s, -0.6f * d, 0.0f));
}

// The frame hands a step of 0 while the effect's time group is held.
bool CFlareBurst::Update(double step) { return bounds_quad.advance(step); }

}  // namespace efEffect
