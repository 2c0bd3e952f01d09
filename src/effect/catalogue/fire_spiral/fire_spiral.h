// Spells composed of other effects: two lines of fire columns spiralling into
// a target where a big fire rises (at any speed, and with three rings of fire
// after it), thirty white-tiger strikes raining onto the ground around a
// target, and bursts of turning wind swirls facing the camera or lying on the
// floor.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

class CBillboard;

// The spin of a flat wind ring: a rotation tween at ±(0.5 u + 0.5) radians a
// second, + when the next word is odd. Draws u, then the word.
void SpinAtRandomRate(CBillboard& ring);

// Fifty pairs of fire columns 0.04 / speed s apart along a double spiral of
// radius 23 × size closing on P, the big fire at P at 2 / speed s, twenty
// floor swirls, three rings and two gathering streak bursts around it; the
// lifetimes do not change with the speed. A speed that is not a positive
// number counts as 1. Draws: per floor swirl its delay, height, size and
// rotation, then (when taken) its spin.
void SpawnFireSpiral(const D3DXVECTOR3& p, float size, double speed);
// The fire spiral at speed 2, then three rings of eight fire columns at
// radii 6, 12 and 18 × size from 1.35 s.
void SpawnFireSpiralRings(const D3DXVECTOR3& p, float size);

// The white-tiger rain's strike points lie within this many world units of
// the target, whatever the size.
constexpr float kByakoRainRadius = 20.0f;
// Thirty strikes 0.075 s apart, each at a random point Q of the disc of
// radius 20 around P: a floor flash at Q, two white tigers falling onto it
// from Q + (5, 20, 0) a second later and an explosion there. Draws per
// strike: the radius fraction, then the angle.
void SpawnByakoRain(const D3DXVECTOR3& p, float size);

// `count` wind swirls of half size `size` at P 0.05 s apart, facing the
// camera in pass 5: each turns by 0.9 π and doubles within the first fifth of
// its 0.6 s, followed 0.12 s later by a fainter after-swirl and, for a flash
// factor above 0, a white flash growing to 2 × size × flash.
void SpawnWindBurst(const D3DXVECTOR3& p, uint32_t colour, float size, int32_t count, float flash);
// The same three swirls lying on the floor in fixed orange colours.
void SpawnFloorWindBurst(const D3DXVECTOR3& p, float size, float flash);

// The factory's bursts: three orange swirls facing the camera; two flashes,
// gathering light and five swirls; three swirls on the floor. Each with its
// sounds.
void SpawnWindBurstHit(const D3DXVECTOR3& p, float size);
void SpawnWindBurstFlash(const D3DXVECTOR3& p, float size);
void SpawnFloorWindBurstHit(const D3DXVECTOR3& p, float size);
