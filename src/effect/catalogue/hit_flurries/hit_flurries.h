// Short compositions of hit flashes for skills that strike many times: a
// spray of red streaks, hit trios (sparks, shards and a circle flash) at a
// point, on a ring, along a line or in expanding waves, a rotating hit ring
// and a heart flash. Nothing stays in the effect table but the gatherings
// and rotating hits they start.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

// After `delay`: two pairs of "circle_04" glows 0.08 s apart, a blue and a
// white gathering burst (lengths 7 S and 9 S) and sixteen blue "hit2" streaks
// standing along directions over a half turn in the x-y plane, each flying
// back against its direction (toward −x) by up to 1.8 × 2.1 S. Draws per
// streak: the angle, the reach, the width, then (when taken) the flight and
// the delay.
void SpawnStreakSpray(const D3DXVECTOR3& p, float s, double delay);

// A "heart_01" that swells to three times its size (0.4 … 0.6 S) while it
// fades, and a pink shine ball of 1.5 S. Draws: the size, the rotation.
void SpawnHeartFlash(const D3DXVECTOR3& p, float s);

// A hit trio: hit sparks in a random turn, four shards and a circle flash,
// all of size 0.5 S, then "ef014". Draws: the turn, then the shards'.
void SpawnHitFlurry(const D3DXVECTOR3& p, float s);
// A rotating hit (0.3 s) and eight hit trios of size 0.5 S around P, raised
// 0.25 S, at (±5, 0 / ±5) and (0, ±5); "ef810", "ef061", "ef014".
void SpawnHitFlurryRing(const D3DXVECTOR3& p, float s);
// A rotating hit (0.3 s); "ef810", "ef061".
void SpawnRotatingHitRing(const D3DXVECTOR3& p, float s);
// Five hit flurries of size 0.5 S along z (0, 5, −5, 10, −10) raised 0.25 S,
// then a rotating hit (0.3 s); "ef810", "ef061".
void SpawnHitFlurryLine(const D3DXVECTOR3& p, float s);
// Twelve orange hit trios of size S in three waves 0.1 s apart, 5 and 10
// away from P along the axes and the diagonals; "ef044", "sb001", "sb022",
// "ef703". Draws: the shards'.
void SpawnHitSparkWave(const D3DXVECTOR3& p, float s);
