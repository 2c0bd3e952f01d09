// The particle burst: a handful of billboards scattered around a centre and
// thrown outward and upward on a ballistic path, the debris and sparks that
// bombs, meteors and bursts leave behind.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

// How many particles one burst makes at most: counts come from callers'
// data.
inline constexpr int32_t kMaxBurstParticles = 256;

// One burst's look.
struct particle_burst_t {
  const char* texture;
  float spread;         // the particles start 0.2 to 1 times this from the centre
  float lift;           // upward speed 1 to 2 times this, gravity twice it
  float particle_size;  // half-size 0.3 to 1.5 times this
  uint32_t colour;      // its alpha scaled by 0.7 to 1.3 (at most 255)
  int32_t pass;
};

// The life of every burst particle.
inline constexpr double kBurstParticleLifetime = 1.0;

// `count` particles (none for a count below 1, at most kMaxBurstParticles),
// each after `delay`, envelope rise 0, fall from 0.7, depth test as given.
// Draws per particle: the direction (two), the reach, the size, the alpha
// factor, the rotation, then (when its manager took it) the upward speed.
void SpawnParticleBurst(const particle_burst_t& burst, const D3DXVECTOR3& centre, int32_t count,
                        bool depth_test, double delay);
