// The spark, smoke-cloud and smoke-puff spawners many effects share. Each
// makes billboards only, handed to the managers of their passes; the random
// values come from the program-wide engine in the order the comments give,
// and an item its manager refuses takes none of the draws of its set-up.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
class CPrimitive;

// A "spark_ball" in pass 5 at p, the left quarter of the image, rotated by
// `rotation`: it grows from 0.7 of (width, height) to the full size while its
// pivot slides to (0, pivot_y), so it darts outward along its axis.
// No draws. The billboard, or null.
CBillboard* SpawnSparkBalls(const D3DXVECTOR3& p, uint32_t colour, float height, float width, float rotation,
                            float pivot_y, double lifetime);

// The same spark flipped, running inward: from (width, height) at pivot
// (0, pivot_y) it shrinks to 0.4 of that while its pivot closes to (0, 0.4).
CBillboard* SpawnSparkBallInward(const D3DXVECTOR3& p, uint32_t colour, float height, float width,
                                 float rotation, float start_pivot_y, double lifetime);

// A "ball_03" streak in pass 2: a primitive along `direction` turned about it
// toward the viewer, growing from 0.7 of (width, height) to the full size
// while it flies `distance` along the direction. No draws. The primitive, or
// null.
CPrimitive* SpawnBall03Streak(const D3DXVECTOR3& start, const D3DXVECTOR3& direction, float distance,
                              uint32_t colour, float width, float height, double lifetime);

// Three "smoke_00" clouds in pass 2 at p, 120° apart around a random start
// angle, spreading outward (plus `drift` when given) and rising while they
// grow, turn and fade. Each starts `start_time` into its life and lives
// (0.8 + 0.4 t) / time_divisor. Draws: the start angle; per cloud the size,
// the rotation and the lifetime, then (when its manager took it) the speed,
// the rise and the turn. A divisor that is not a positive finite number
// makes nothing. Always true.
bool SpawnSmokeCloud(const D3DXVECTOR3& p, uint32_t colour, float scale, const D3DXVECTOR3* drift,
                     double start_time, double time_divisor);

// One "smoke" puff in pass 2 at p: (0.4 + 0.2 r) × size, living 0.7 + 0.2 t,
// doubling while it fades, drifting with `drift` when given. Draws: the size,
// the lifetime. The billboard, or null.
CBillboard* SpawnSmokeBillboard(const D3DXVECTOR3& p, uint32_t colour, float size, const D3DXVECTOR3* drift);
