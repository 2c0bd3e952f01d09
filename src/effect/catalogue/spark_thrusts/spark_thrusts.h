// Thrust hits along a direction: two cones fired backward from the point of
// impact, rings travelling forward along the thrust and short spikes with
// circles at the point, in a red or a blue scheme; the spawners add circle
// flashes facing along the thrust and the spark star, a burst of thin spark
// streaks that several skills share.
#pragma once

#include <cstdint>

#include "effect/shapes/milestone_effect.h"
#include "effect/resources/effect_assets.h"
#include "platform/d3dx9/d3dx9math.h"

// Twenty-four white (colour 0) or coloured "spark_ball" streaks darting out
// of p in all screen directions, each with an alpha of 160 … 239 (only the
// RGB of `colour` is kept) and a start delay of up to 0.2 s. Draws per
// streak: the length, the width, the rotation, the pivot end, the lifetime,
// the alpha word, then (when its manager took it) the delay.
void SpawnSparkStar(const D3DXVECTOR3& p, uint32_t colour, float s);
