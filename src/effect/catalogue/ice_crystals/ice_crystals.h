// Crystal groups: nine blade-like ice crystals in a plus-and-diagonal
// pattern, the outer ones leaning outwards, each with its glows, gusts and a
// glint, shattering when they have stood their time; and the tower, ring
// and glaciation arrangements of them. Names of their own, apart from the
// glaciation and ice pillar spawners of the same words.
#pragma once

#include "platform/d3dx9/d3dx9math.h"

namespace ice_crystals {

// The group at p: crystals of width 4 S (±10 %) rising to 24 S, their axes
// (λ o.x, 14 + λ o.y, λ o.z) for offset o at spread W, turned by `angle`
// about the vertical; living 0.8 − 0.01 i s for crystal i; gusts of 7 Q when
// Q > 0; everything after `delay`. Returns 0.8, when its sounds mark the
// shattering. Draws per crystal: width, segment word and texture drift (when
// the crystal was made), the gusts' (lifetime, size, and their rings'), the
// two glows' heights, then the glint's lifetime, height and size.
double SpawnIceCrystals(const D3DXVECTOR3& p, float size, float wind, float angle, float lean, float spread,
                        double delay);

// A glaciation of 0.6 s and size 1 at p, with no delay.
void SpawnGlaciation(const D3DXVECTOR3& p);

// Five groups stacked 4 apart, 0.1 s after one another, turned by 45°, the
// lowest wider and leaning harder, with gusts of 11.9 T each; "ef806" and
// "ef803" when the lowest shatters.
void SpawnIceCrystalTower(const D3DXVECTOR3& p, float size, double delay);

// A group of size 0.6 at p and eight of size 0.3 on a circle of radius 10
// about it, with their sounds.
void SpawnIceCrystalRing(const D3DXVECTOR3& p);

}  // namespace ice_crystals
