// The burning smoke puff many effects share: one "smoke_00" billboard that
// drifts outward, rises, doubles and more while it fades, optionally pushed
// along a direction. Random values come from the program-wide engine.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

class CBillboard;

// One puff at p in `pass`, of half-size (0.4 + 0.2 r) z growing to 2.4 times
// that, turned by 2π r, living `lifetime` and starting `start_elapsed` into
// it. Over its life it moves out (d r) z (1 − (1.3 … 1.6) / 2) in a random
// ground direction, up z (1 + (5 … 8) / 2) and 1.6 × `push` further (none
// when null). Its time and draw masks are 1 whatever the spawn group.
// Draws: the size, the rotation, then (when its manager took it) the
// drift, its angle, the brake and the rise. Null when it was refused, or
// for a lifetime that is not a positive finite number (no draws then).
CBillboard* SpawnBurnSmoke(const D3DXVECTOR3* push, bool depth_test, float drift, int32_t pass,
                           double lifetime, double start_elapsed, const D3DXVECTOR3& p, uint32_t colour,
                           float size);

// The puff with no push, drawn over everything (depth test off).
CBillboard* SpawnMolotovSmoke(float drift, int32_t pass, double lifetime, double start_elapsed,
                              const D3DXVECTOR3& p, uint32_t colour, float size);
