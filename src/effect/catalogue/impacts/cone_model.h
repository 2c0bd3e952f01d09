// The rushing cone of the impact effects: a 32-segment "effect06" ring
// model in pass 5 whose up axis points along a direction, 1.2 wide at its
// far end and `last_radius` at its base, coloured from 0xFFE6B4 at the far
// row to 0xC83232 at the base (alphas 0 and 150 under an envelope
// (0.1, 0.7)), moving and scaling by the square root of time.
#pragma once

#include "platform/d3dx9/d3dx9math.h"

class CEffectModel;

struct cone_motion_t {
  D3DXVECTOR3 position;
  D3DXVECTOR3 scale;
  D3DXVECTOR3 end_position;
  D3DXVECTOR3 end_scale;
};

// The cone, registered; null (nothing left behind) when its mesh cannot be
// built. No draws.
CEffectModel* SpawnImpactCone(double lifetime, float last_radius, const cone_motion_t& motion,
                              const D3DXVECTOR3& axis);
