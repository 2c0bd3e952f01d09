// Ground-breaking blows: rubble flung along curved paths, a ring of rising
// green streaks, and the uppercuts and whirlwind built on them. Random
// values come from the program-wide engine (r a fresh fraction in [0, 1)).
#pragma once

#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

namespace debris_bursts {

// A position channel: with u = easing(elapsed / lifetime), base + 2 (A −
// base) u + (B − 2 A + base) u², the quadratic curve from base through the
// control point A to B. True.
bool TweenBezier(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                 const float* a, const float* b);

// Thirty "kyper0" pieces (its second row of cells) of half size about
// `piece` thrown up from above `position` and arcing out to `spread` × 1.3
// … 1.7, living 0.8 … 1.2 × `time_scale` seconds after a start of up to
// 0.6 s plus `delay`.
void SpawnDebrisBurst(const D3DXVECTOR3& position, float piece, float spread, float height, double time_scale,
                      double delay);

}  // namespace debris_bursts

// Thirty green "ball_03" streaks rising from a ring of radius `radius`
// around `position`, scaled by `scale`, after a start of up to 0.6 s plus
// `delay`.
void SpawnRisingStreakRing(const D3DXVECTOR3& position, float scale, float radius, double delay);

// Rows of white wind quads lying flat up a column `height` tall, two to a
// row, a row every 0.05 s.
void SpawnWhirlwindColumn(const D3DXVECTOR3& position, float height);

// The factory's spawners (position, size).
void SpawnDebrisUppercut(const D3DXVECTOR3& position, float size);
void SpawnDebrisUppercutTriple(const D3DXVECTOR3& position, float size);
void SpawnDebrisWhirlwind(const D3DXVECTOR3& position, float size);
