// Earth attacks: a point bursting open (a rising flare, two flat rings and
// eight clods thrown up under gravity), the same on diamond-shaped grids, and
// rock spikes breaking out of the ground alone or on grids; and the ring
// waves. None of these returns an effect.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

// One burst at P: every item gets the depth-test flag z and starts at
// elapsed time E (negative delays it). The flare lives T and rises to H,
// the rings 1.2 T and 1.1 T growing to 1.7 S and 1.2 S. Draws per clod:
// size, alpha word, lifetime, then (when its manager took it) five for its
// flight. Always true.
bool SpawnEarthBurst(const D3DXVECTOR3& p, uint8_t z, float s, float h, double lifetime, double start);

// Bursts (4 c, 8 c, 0.3 s; c = S / 10) on the cells (i, j) with
// |i| + |j| ≤ n − 1 at P + (5 c j, 0, 5 c i), rows i ascending, row i
// starting at elapsed time −0.02 i − D. A grid size below 1 makes nothing;
// one is bounded to kMaxDiamond.
void SpawnEarthBurstDiamond(const D3DXVECTOR3& p, int n, float s, double delay);
inline constexpr int kMaxDiamond = 64;

// A burst grid of size 3, a rotating hit of 1.2 S (0.3 s), four sounds.
void SpawnEarthBurstField(const D3DXVECTOR3& p, float s);

// A burst and one rock spike of half-height 1.25 S / 12 at P.
void SpawnRockSpike(const D3DXVECTOR3& p, float s);
// A burst and a spike on each cell of the diamond of radius 1 (c = S / 10),
// the spikes shrinking from 1.5 S / 12 at the centre to S / 12, all delayed D.
void SpawnRockSpikeCross(const D3DXVECTOR3& p, float s, double delay);
// The cross with its four sounds.
void SpawnRequestRockSpikeCross(const D3DXVECTOR3& p, float s);
// Spikes only on the diamond of radius 2 (c = S / 10, half-height
// (1.5 − 0.5 d) c) or 3 (c = S / 12, (2 − 0.5 d) c), d = |i| + |j|.
void SpawnRockSpikeDiamond2(const D3DXVECTOR3& p, float s);
void SpawnRockSpikeDiamond3(const D3DXVECTOR3& p, float s);

// Eight facing rings of 3 S, 0.07 s apart, and two sounds.
void SpawnRingWaves(const D3DXVECTOR3& p, float s);
