// The motion the aura and flame particles share: a spread Q = (m c cos φ, 0,
// m c sin φ) with m = 5 r and φ = 2π r, braked back by k = −(1.3 + 0.3 r)
// while it rises by up = (base + spread r) × c, all over one life L.
#pragma once

#include <cmath>

#include "effect/tween/random_points.h"
#include "platform/d3dx9/d3dx9math.h"

namespace particles {

inline constexpr float kTurn = 6.2831855f;  // 2π

struct particle_rise_t {
  D3DXVECTOR3 q{0.0f, 0.0f, 0.0f};
  float brake = 0.0f;
  float up = 0.0f;

  // Draws m, φ, k and the rise, in that order.
  static particle_rise_t Draw(float c, float up_base, float up_spread) {
    particle_rise_t rise;
    const float m = 5.0f * RandomFraction();
    const float phi = kTurn * RandomFraction();
    rise.q = D3DXVECTOR3(m * c * std::cos(phi), 0.0f, m * c * std::sin(phi));
    rise.brake = -(1.3f + 0.3f * RandomFraction());
    rise.up = (up_base + up_spread * RandomFraction()) * c;
    return rise;
  }
  // (k Q.x / L², up / L², k Q.z / L²).
  D3DXVECTOR3 acceleration(float life) const {
    const float l2 = life * life;
    return D3DXVECTOR3(brake * q.x / l2, up / l2, brake * q.z / l2);
  }
};

// A particle's half-size (base + 0.2 r) × c, after one draw it does not use.
inline float ParticleSize(float base, float c) {
  RandomFraction();
  return (base + 0.2f * RandomFraction()) * c;
}

}  // namespace particles
