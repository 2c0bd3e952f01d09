// Ground-breaking blows: rubble flung along curved paths, a ring of rising
// green streaks, and the uppercuts and whirlwind built on them. Random
// values come from the program-wide engine (r a fresh fraction in [0, 1)).
#pragma once

#include <cstdint>

#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

class CEffectModel;
class CPrimitive;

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

// A "wind_00" quad lying flat, facing up, at `at`, turned at random and
// spinning either way at 0.5 … 1 radians a second while it grows from half
// size `q` to 4q (square root) over 0.5 s, after `delay`. Draws: the turn,
// then (when taken) the rate and its sign word.
CPrimitive* SpinningWindQuad(const D3DXVECTOR3& at, float q, uint32_t colour, int32_t pass, double delay);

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

// The dark slash impact at `point`: a black streak shooting into it from
// `approach` away along `angle` (radians, in the x–y plane) over
// `streak_life` seconds after `delay`, then six dark wind puffs, four black
// sparks and four hopping dark ring meshes for size `size`. The last ring
// mesh made, or null.
CEffectModel* SpawnDarkSlashImpact(const D3DXVECTOR3& point, float approach, float size, float angle,
                                   double streak_life, double delay);
