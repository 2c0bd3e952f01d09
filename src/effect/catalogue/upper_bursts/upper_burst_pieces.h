// The pieces the upper-hit bursts share: the request's point, their smoke,
// their pairs of rings and their sounds.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/d3dx9/d3dx9math.h"

class CEffectModel;
struct EffectRequest;

namespace upper_burst_pieces {

D3DXVECTOR3 RequestPoint(const EffectRequest& request);

// A CSmoke at `at` (scale 1, 0xA0F0F0F0, no drift, one puff per 0.012 s, from
// radius 0 to `end_radius`), started 0.2 s into its life.
void SpawnBurstSmoke(const D3DXVECTOR3& at, float end_radius);

// Two rings of `spawn` (v repeat 1, 0.4 s) at `at`, the first starting after
// `delay`, the second 0.07 s later.
using ring_spawner_t = CEffectModel* (*)(const float position[3], uint32_t first_colour, float size,
                                         uint32_t last_colour, float v_repeat, double lifetime);
void SpawnRingPair(ring_spawner_t spawn, const D3DXVECTOR3& at, uint32_t first, float size, uint32_t last,
                   double delay);

// Each at volume 100, at once.
void PlayBurstSounds(std::initializer_list<const char*> names);

}  // namespace upper_burst_pieces
